// config_fixture.h - writes a configuration file into a scratch directory
// and reads it with set_defaults(), restoring the limits the reading
// changes and releasing the strings it keeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "base/limits.h"
#include "base/rc.h"

// The required keys with plain values, one per line.
inline std::string required_config_lines() {
    // Tests put their own lines in front of these: the first line that matches a key wins, so a
    // test can override a value here without removing it.
    return "name : Unit World\n"
           "mudlib directory : /tmp\n"
           "binary directory : /bin\n"
           "log directory : /log\n"
           "include directories : /include\n"
           "save binaries directory : /binaries\n"
           "master file : /secure/master\n"
           "swap file : /swap\n"
           "debug log file : debug.log\n"
           "time to clean up : 600\n"
           "time to reset : 1800\n"
           "time to swap : 300\n"
           "inherit chain size : 30\n"
           "maximum evaluation cost : 100000\n"
           "maximum array size : 15000\n"
           "maximum buffer size : 400000\n"
           "maximum mapping size : 15000\n"
           "maximum string length : 200000\n"
           "maximum bits in a bitfield : 1200\n"
           "maximum byte transfer : 10000\n"
           "maximum read file size : 200000\n"
           "hash table size : 7001\n"
           "object table size : 1501\n";
}

class DriverConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_string_length_ = max_string_length;
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/driver_config_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        release_config();
        // set_defaults() lowers this limit, which other tests in the same process depend on.
        max_string_length = saved_string_length_;
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Frees each configuration string, so the slots must hold malloc memory or null here; a test
    // that points a slot at its own text has to put the old pointer back first. Clearing each slot
    // makes a second call harmless.
    static void release_config() {
        for (char*& s : config_str) {
            free(s);
            s = nullptr;
        }
    }
    std::string write_file(const std::string& text, const char* name = "test.cfg") {
        std::string path = dir_ + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return path;
    }
    // Reads text as the configuration.
    void read_config(const std::string& text) {
        std::string path = write_file(text);
        // A test may read several configurations in a row; without this the strings of the
        // previous one would leak when the slots are filled again.
        release_config();
        set_defaults(path.c_str());
    }
    std::string dir_;
    int saved_string_length_ = 0;
};
