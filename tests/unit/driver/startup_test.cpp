// Tests of the two flag passes of the command line.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/debug_log.h"
#include "base/limits.h"
#include "base/rc.h"
#include "driver/startup.h"
#include "compiler/preprocess.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "world/simulate.h"

namespace {

// An argument vector whose strings live as long as the object.
struct Args {
    std::vector<std::string> text;
    std::vector<char*> argv;
    // All strings must be in place before their addresses are taken: a later insert could move
    // them and leave argv dangling. For the same reason an Args must not be copied, since the
    // copy's argv would point into the original's strings.
    explicit Args(std::vector<std::string> words) : text(std::move(words)) {
        text.insert(text.begin(), "driver");
        for (std::string& s : text)
            argv.push_back(s.data());
        // As with main's own argv, a null pointer ends the vector; argc does not count it.
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
};

// In the child of a death test: the log goes to a scratch directory.
void log_to_scratch() {
    // Static, because config_str still points here after the function has returned.
    static char dir[] = "/tmp/driver_flags_XXXXXX";
    if (!mkdtemp(dir) || chdir("/") != 0)
        _exit(9);
    config_str[CFG_LOG_DIR] = dir;
    close_debug_log();
}

}  // namespace

TEST(DriverFlags, SecondPassSetsTheFlags) {
    Args args({"-c", "-e", "-t", "-p4000", "-y", "-DX", "-N", "-mlib", "config.cfg", "other"});
    int saved_port = external_port[0].port;
    second_flag_pass(args.argc(), args.argv.data());
    EXPECT_EQ(comp_flag, 1);
    EXPECT_EQ(e_flag, 1);
    EXPECT_EQ(t_flag, 1);
    EXPECT_EQ(external_port[0].port, saved_port);   // -p is read by the first pass
    EXPECT_EQ(no_ip_demon, 0);       // a first-pass flag: passed over here
    EXPECT_EQ(lpc_predefs, nullptr);
    comp_flag = e_flag = t_flag = 0;
    external_port[0].port = saved_port;
}

TEST(DriverFlags, FirstPassCollectsDefinitionsNewestFirst) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char* saved_mud_lib = mud_lib;
    int saved_port = external_port[0].port;
    Args args({"-DFIRST", "-DSECOND=2", "-N", "-m/", "-x", "-p1", "config.cfg"});
    EXPECT_TRUE(first_flag_pass(args.argc(), args.argv.data()));
    // The port is read here, so that it is bound before the world loads.
    EXPECT_EQ(external_port[0].port, 1);
    external_port[0].port = saved_port;
    ASSERT_NE(lpc_predefs, nullptr);
    EXPECT_STREQ(lpc_predefs->flag, "SECOND=2");
    ASSERT_NE(lpc_predefs->next, nullptr);
    EXPECT_STREQ(lpc_predefs->next->flag, "FIRST");
    EXPECT_EQ(lpc_predefs->next->next, nullptr);
    EXPECT_EQ(no_ip_demon, 1);
    EXPECT_STREQ(mud_lib, "/");
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, "/");

    ASSERT_EQ(chdir(cwd), 0);
    while (lpc_predefs) {
        lpc_predef* next = lpc_predefs->next;
        free(lpc_predefs);
        lpc_predefs = next;
    }
    no_ip_demon = 0;
    mud_lib = saved_mud_lib;
    Args none({"config.cfg"});
    EXPECT_FALSE(first_flag_pass(none.argc(), none.argv.data()));
}

TEST(DriverFlagsDeathTest, BadFlags) {
    // The bad flag stands after a plain word, so this also shows that the scan does not stop at
    // the first word that is no flag.
    Args unknown({"config.cfg", "-x"});
    EXPECT_EXIT(
        {
            log_to_scratch();
            second_flag_pass(unknown.argc(), unknown.argv.data());
        },
        ::testing::ExitedWithCode(255), "^Unknown flag: -x\n$");
    // -d only prints a message. The exit code 0 comes from the _exit after the call, which proves
    // that the pass returned.
    Args debug({"-d"});
    EXPECT_EXIT(
        {
            log_to_scratch();
            second_flag_pass(debug.argc(), debug.argv.data());
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^Driver must be compiled with DEBUG_MACRO on to use -d\\.\n$");
    // -D needs its definition in the same word; with nothing after it the first pass ends the
    // process.
    Args bare({"-D"});
    EXPECT_EXIT(first_flag_pass(bare.argc(), bare.argv.data()), ::testing::ExitedWithCode(255),
                "^Illegal flag syntax: -D\n$");
    Args missing({"-m/nonexistent/dir"});
    EXPECT_EXIT(first_flag_pass(missing.argc(), missing.argv.data()), ::testing::ExitedWithCode(255),
                "^Bad mudlib directory: /nonexistent/dir\n$");
}
