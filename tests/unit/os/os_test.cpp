// Tests of the POSIX layer: clocks, texts of errors and times, paths and
// file helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "os/clock.h"
#include "os/dir.h"
#include "os/file.h"

TEST(DriverOsClock, TimeTextsAndClocks) {
    // Only the shape is checked, 24 characters and a newline, because the text itself depends on
    // the time zone.
    const char* text = time_string(0);
    EXPECT_EQ(strlen(text), 25u);
    EXPECT_EQ(text[24], '\n');
    // Starting from 7 shows that the function itself writes the 0 expected below.
    long sec = 0, usec = 7;
    get_usec_clock(&sec, &usec);
    EXPECT_EQ(usec, 0);
    // The two clocks are read one after the other, so a second may begin in between. One second of
    // slack allows for that.
    EXPECT_GE(sec, get_current_time() - 1);
    unsigned long s = 1, u = 1;
    EXPECT_EQ(get_cpu_times(&s, &u), 0);
}

TEST(DriverOsClock, RandomNumbersStayInRange) {
    // The upper bound is excluded: 7 gives 0 to 6, and a range of 1 can only give 0.
    for (int i = 0; i < 1000; i++) {
        int r = random_number(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
    EXPECT_EQ(random_number(1), 0);
}

TEST(DriverOsFile, ErrorTexts) {
    // The result depends on errno as well as on the argument: with errno at 10000 the numeric form
    // comes back, although 5 is an ordinary error number.
    errno = 0;
    EXPECT_STREQ(WinStrError(ENOENT), strerror(ENOENT));
    errno = 10000;
    EXPECT_STREQ(WinStrError(5), "error #5");
    errno = 0;
}

TEST(DriverOsFile, LinkCopiesTheFile) {
    char dir[] = "/tmp/driver_os_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string from = std::string(dir) + "/a", to = std::string(dir) + "/b";
    {
        // The block closes the stream, so the contents are written out before the copy reads them.
        std::ofstream out(from);
        out << "contents\n";
    }
    ASSERT_EQ(dos_style_link(from.c_str(), to.c_str()), 0);
    std::ifstream in(to);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "contents\n");
    EXPECT_EQ(dos_style_link((std::string(dir) + "/none").c_str(), to.c_str()), -1);
    EXPECT_EQ(dos_style_link(dir, to.c_str()), -1);   // a directory is no file to copy
    EXPECT_TRUE(is_directory(dir));
    EXPECT_FALSE(is_directory(from.c_str()));
    // rmdir removes only an empty directory, so both files go first.
    unlink(from.c_str());
    unlink(to.c_str());
    rmdir(dir);
}

TEST(DriverOsFile, CloseOnce) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(close_descriptor(fds[0]), 0);
    EXPECT_EQ(close_descriptor(fds[1]), 0);
    EXPECT_EQ(close_descriptor(fds[1]), -1);   // already gone
}

TEST(DriverOsDir, AbsolutePaths) {
    char cwd[4096];
    ASSERT_NE(get_current_dir(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(get_current_dir(cwd, 1), nullptr);   // does not fit
    // Reads the directory again, since the failed call may have left anything in the buffer.
    ASSERT_NE(get_current_dir(cwd, sizeof cwd), nullptr);
    char* rel = make_absolute_path("conf/x.cfg");
    EXPECT_EQ(std::string(rel), std::string(cwd) + "/conf/x.cfg");
    // The returned path is a heap block that belongs to the caller.
    free(rel);
    char* abs = make_absolute_path("/etc/x");
    EXPECT_STREQ(abs, "/etc/x");
    free(abs);
    char* exe = running_executable_path();
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe[0], '/');
    free(exe);
}
