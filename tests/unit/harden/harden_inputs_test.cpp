// Time-boxed, fixed-seed mutation runs of the readers of saved objects,
// sprintf formats and the configuration file (see harden_inputs.h for the
// exploratory mode).  An LPC error or a refused file is a normal outcome;
// a crash, a hang or a sanitizer report is a finding.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/rc.h"
#include "efuns/sprintf.h"
#include "harden/harden_fuzz.h"
#include "harden/harden_inputs.h"
#include "values/svalue.h"
#include "vm/regexp.h"
#include "world/save_object.h"

namespace {

// The object whose variables restore_object fills, kept for the run.
object* save_holder = nullptr;

const char* const holder_source =
    "int num; float real; string str; mixed *arr; mapping map; mixed any;\n"
    "static int hidden; object ob; function fp;\n"
    "class pair { int a; string b; }\nclass pair cls;\n";

template <typename F>
void under_error_context(F f) {
    error_context econ;
    if (!save_context(&econ)) std::abort();
    try {
        f();
    } catch (const lpc_unwind&) {
        restore_context(&econ);
    }
    pop_context(&econ);
}

void run_restore_object(const std::string& input) {
    {
        std::ofstream out("fuzzsave.o", std::ios::binary | std::ios::trunc);
        out << input;
    }
    set_eval(max_cost);
    under_error_context([&] { restore_object(save_holder, "fuzzsave", input.size() & 1); });
    // Whatever was read must be writable again.
    under_error_context([&] { save_object(save_holder, "fuzzsave_out", 0); });
}

const std::vector<std::string> restore_seeds = {
    "#/holder.c\nnum 42\nreal 1.500000\nstr \"a\\\"b\\\\c\rd\"\narr ({1,\"x\",({}),([]),})\n"
    "map ([\"k\":({1,2,}),3:([\"n\":-1,]),])\nany (/1,\"two\",/)\ncls (/7,\"b\",/)\n",
    "#/holder.c\nnum -2147483648\nany ({({({({1,}),}),}),})\n",
    "#/holder.c\nmap ([([]):({}),\"a\":([\"b\":(/1,2,/),]),])\nstr \"\"\n",
    "num 1\nnosuchvar 2\nhidden 5\nob 3\nfp 4\n",
    "#/holder.c\r\nnum 1\r\nstr \"x\"\r\n",
    "",
};

// sprintf's arguments: a fixed pool of values, built from value text.
std::vector<svalue>* sprintf_pool = nullptr;

void build_sprintf_pool() {
    static const char* texts[] = {"42", "-7", "0", "\"abc\"", "\"\"", "\"a longer string, with\rnewline\"",
                                  "3.250000", "-0.500000", "({1,\"two\",3.000000,({}),})",
                                  "([\"k\":1,2:({\"x\",}),])", "({\"a\",\"bb\",\"ccc\",})", "2147483647"};
    sprintf_pool = new std::vector<svalue>;
    for (const char* t : texts) {
        std::string copy = t;
        svalue v = const0;
        under_error_context([&] { restore_variable(&v, copy.data()); });
        sprintf_pool->push_back(v);
    }
}

void run_sprintf(const std::string& input) {
    std::string fmt(input.c_str());   // up to the first zero, as an LPC string
    size_t pool = sprintf_pool->size();
    int nargs = static_cast<int>(input.size() % 7);
    size_t first = (input.size() / 7) % pool;
    std::vector<svalue> args;
    for (int i = 0; i < nargs; i++) args.push_back((*sprintf_pool)[(first + i * 5) % pool]);
    set_eval(max_cost);
    under_error_context([&] {
        char* s = string_print_formatted(fmt.c_str(), nargs, args.data());
        if (s) free_malloced_string(s);
    });
}

const std::vector<std::string> sprintf_seeds = {
    "%-20s|%8d|%10.2f\n", "%*s%-*d", "%|30s", "%=-20s", "%#-40.3s", "%O %O", "%c%c", "%x %X %o",
    "%'*'20s", "%@-5d", "%%%s%%", "%-=*.*s", "%5.5O", "% d %+d", "%$s", "%i %e %g",
};

const std::string config_base =
    "name : fuzz\nmudlib directory : /tmp\nbinary directory : /tmp\nlog directory : /log\n"
    "include directories : /include\nsave binaries directory : /binaries\nmaster file : /secure/master\n"
    "simulated efun file : /secure/simul_efun\nswap file : /swap\ndebug log file : debug.log\n"
    "global include file : <globals.h>\ndefault fail message : What?\nexternal_port_1 : telnet 4000\n"
    "time to clean up : 600\ntime to reset : 1800\ntime to swap : 300\ninherit chain size : 30\n"
    "maximum evaluation cost : 1000000\nmaximum array size : 15000\nmaximum buffer size : 400000\n"
    "maximum mapping size : 15000\nmaximum string length : 200000\nmaximum bits in a bitfield : 1200\n"
    "maximum byte transfer : 10000\nmaximum read file size : 200000\nreserved size : 0\n"
    "hash table size : 7001\nobject table size : 1501\nsync save files : 1\n";

// The configuration reader ends the process on a bad file: each input is
// read in a child, which must end with 0 (read) or 255 (refused).
void run_config(const std::string& input) {
    {
        std::ofstream out("fuzz.cfg", std::ios::binary | std::ios::trunc);
        out << input;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stderr)) _exit(3);
        set_defaults("fuzz.cfg");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    bool sound = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
    if (!sound) {
        std::ofstream("config-finding.cfg", std::ios::binary) << input;
        ADD_FAILURE() << "configuration reader ended with status " << status << " on:\n" << input.substr(0, 2000);
    }
}

const std::vector<std::string> config_seeds = {
    config_base,
    "# comment\n" + config_base + "external_port_2 : MUD 4001\nfd6 kind : mud\nfd6 port : 4002\n",
    config_base + "port number : 4000\naddress server ip : 127.0.0.1\naddress server port : 9999\n",
};

const std::vector<std::string> config_tokens = {
    " : ", "\n", "#", "\r\n", "external_port_1 : ", "external_port_5 : binary 1\n", "external_port_9 : x 1\n",
    "telnet", "MUD", "ascii", " ", "\t", "mudlib directory : ", "global include file : \"x.h\"\n",
    "maximum string length : ", "fd6 kind : ", "%s%n", "\xff", std::string(1, '\0'),
};

// The regular-expression compiler and matcher: the input is a pattern,
// then after the first newline a subject to match and substitute into.
void run_regexp(const std::string& input) {
    std::string pattern = input.substr(0, input.find('\n'));
    std::string subject = pattern.size() < input.size() ? input.substr(pattern.size() + 1) : "subject text";
    pattern = pattern.c_str();   // as an LPC string: up to the first zero
    subject = subject.c_str();
    int saved_user = regexp_user;
    regexp_user = 0;   // errors are only kept, not reported
    regexp* prog = regcomp(pattern.c_str(), static_cast<int>(input.size() & 1));
    regexp_user = saved_user;
    if (!prog) return;
    set_eval(max_cost);
    under_error_context([&] {
        if (regexec(prog, subject.c_str())) {
            char out[256];
            regsub(prog, "<&|\\1|\\9|\\\\>", out, static_cast<int>(sizeof out));
        }
        regexec_here(prog, subject.c_str());
    });
    regfree(prog);
}

const std::vector<std::string> regexp_seeds = {
    "^a.*b$\naxxb", "\\(ab\\)*c\nababc", "(a|b)+[0-9]?\nabba7", "[^a-z]+\nABC", "x\\{2,3\\}\nxxx",
    "\\<word\\>\na word here", "(((((a)))))\na", "[]a]\n]", "a**\naaa", "(a*)*b\naaaaaaaaaaaaaaaaaaaaaaaac",
};

class HardenInputs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        h = new harden::harness;
        save_holder = h->keep("holder", holder_source);
        build_sprintf_pool();
    }
    static void TearDownTestSuite() {
        for (svalue& v : *sprintf_pool) free_svalue(&v);
        delete sprintf_pool;
        sprintf_pool = nullptr;
        save_holder = nullptr;
        delete h;
        h = nullptr;
    }
    static inline harden::harness* h = nullptr;

    // Runs a target with standard error going nowhere: the errors that
    // the inputs raise are reported there, many and long (sanitizer
    // reports still reach descriptor 2).
    static long run_quietly(const harden::input_target& t) {
        FILE* saved = stderr;
        stderr = std::fopen("/dev/null", "w");
        long cases = harden::run_input_target(t).cases;
        std::fclose(stderr);
        stderr = saved;
        return cases;
    }
};

TEST_F(HardenInputs, RestoreObjectReadsOrFailsCleanly) {
    ASSERT_NE(save_holder, nullptr);
    harden::input_target t{"restore_object", restore_seeds,
                           {"\n", " ", "\"", "\\", "\r", "({", "})", "([", "])", "(/", "/)", ",", ":",
                            "#/holder.c\n", "num ", "map ", "cls ", "any ", "1.0e38", "-"},
                           run_restore_object};
    sync_save_files = 0;   // the file system's speed is not under test
    EXPECT_GT(run_quietly(t), 0);
    sync_save_files = 1;
}

TEST_F(HardenInputs, SprintfFormatsFormatOrFailCleanly) {
    harden::input_target t{"sprintf", sprintf_seeds,
                           {"%", "-", "=", "|", "#", "*", ".", "'", "@", "$", "s", "d", "O", "c", "f", "x",
                            "99999", "%*.*s", "%-*s", "''", "\n", "\t"},
                           run_sprintf};
    EXPECT_GT(run_quietly(t), 0);
}

TEST_F(HardenInputs, ConfigurationReaderReadsOrRefuses) {
    harden::input_target t{"config", config_seeds, config_tokens, run_config};
    EXPECT_GT(harden::run_input_target(t).cases, 0);
}

TEST_F(HardenInputs, RegexpPatternsCompileOrFailCleanly) {
    harden::input_target t{"regexp", regexp_seeds,
                           {"(", ")", "\\(", "\\)", "[", "]", "*", "+", "?", "|", "^", "$", ".", "\\",
                            "\\<", "\\>", "\\{", "\\}", "[^", "a*", "(a|b)*", "\n"},
                           run_regexp};
    EXPECT_GT(run_quietly(t), 0);
}

}  // namespace
