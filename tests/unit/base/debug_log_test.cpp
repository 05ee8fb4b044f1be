// Tests of the debug log: where it goes and what each message writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/debug_log.h"
#include "base/rc.h"

namespace {

// Sets the two configuration strings the log path is built from, and puts
// the previous values back afterwards.
struct LogConfig {
    char* saved_dir = config_str[CFG_LOG_DIR];
    char* saved_file = config_str[CFG_DEBUG_LOG_FILE];
    LogConfig(const char* dir, const char* file) {
        config_str[CFG_LOG_DIR] = const_cast<char*>(dir);
        config_str[CFG_DEBUG_LOG_FILE] = const_cast<char*>(file);
    }
    ~LogConfig() {
        config_str[CFG_LOG_DIR] = saved_dir;
        config_str[CFG_DEBUG_LOG_FILE] = saved_file;
    }
};

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(DriverDebugLog, PathFromTheConfiguration) {
    struct Case { const char* dir; const char* file; const char* path; };
    const Case cases[] = {
        {"/log", "debug.log", "log/debug.log"},
        {"/log", "", "log/debug.log"},
        {"/log", "/logs/run.log", "log//logs/run.log"},   // only the leading slashes go
        {"///deep/log", "x", "deep/log/x"},
        {"", "run.log", "run.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogConfig config(c.dir, c.file);
        char buf[256];
        EXPECT_STREQ(debug_log_path(buf, sizeof buf), c.path);
    }
}

TEST(DriverDebugLog, WritesLogAndStandardErrorUnchanged) {
    char dir[] = "/tmp/driver_log_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/debug.log";
    {
        std::ofstream old(path);
        old << "previous run\n";
    }
    close_debug_log();
    LogConfig config(dir, "");
    // The log path is relative to the working directory.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    ::testing::internal::CaptureStderr();
    debug_message("first %d", 1);
    debug_message(" and second\n");
    std::string err = ::testing::internal::GetCapturedStderr();
    close_debug_log();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(err, "first 1 and second\n");
    EXPECT_EQ(read_all(path), "first 1 and second\n");   // the old log is replaced
    unlink(path.c_str());
    rmdir(dir);
}

TEST(DriverDebugLogDeathTest, UnopenableLogAborts) {
    LogConfig config("/nonexistent_dir_for_log", "debug.log");
    close_debug_log();
    EXPECT_DEATH(debug_message("x\n"), "nonexistent_dir_for_log/debug.log: No such file or directory");
}
