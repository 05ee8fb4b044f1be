// Tests of fatal's three stages and of the signal handlers that lead to it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "compiler/compile_file.h"
#include "compiler/lex.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "base/signals.h"
#include "vm/interpret.h"
#include "values/object.h"

namespace {

// In the child of a death test: the log goes to a scratch directory (the
// log path is relative to the working directory, so that becomes "/").
void log_to_scratch() {
    // Static because config_str keeps the pointer after this function has returned.
    static char dir[] = "/tmp/driver_fatal_XXXXXX";
    // Leaving with _exit prints none of the expected text, so a failed setup shows up as a failed
    // death test.
    if (!mkdtemp(dir) || chdir("/") != 0)
        _exit(9);
    // With an empty file name the log falls back to debug.log in the directory above.
    static char empty[] = "";
    config_str[CFG_LOG_DIR] = dir;
    config_str[CFG_DEBUG_LOG_FILE] = empty;
    // A log that is already open would keep its old place; closing it makes the next message open
    // the new path.
    close_debug_log();
}

}  // namespace

// Follows the whole first stage: the message, the compile position, the current object, then the
// crash call in the master. The object is named room/void and is reported with a leading slash.
// The optional group in the pattern allows for further output before the last line.
TEST(DriverFatalDeathTest, ReportsThenCallsCrashThenAborts) {
    EXPECT_DEATH(
        {
            log_to_scratch();
            static char file[] = "obj/thing.c";
            current_file = file;
            current_line = 12;
            static char name[] = "room/void";
            object* ob = get_empty_object(0);
            ob->name = name;
            current_object = ob;
            fatal("broken %d", 7);
        },
        "\\*\\*\\*\\*\\*\\*\\*\\* FATAL ERROR: broken 7\n"
        "Kestrin driver attempting to exit gracefully\\.\n"
        "\\(occured during compilation of obj/thing\\.c at line 12\\)\n"
        "\\(current object was /room/void\\)\n"
        "(.*\n)?"
        "crash\\(\\) in master called successfully\\.  Aborting\\.\n");
}

// in_fatal holds the stage already reached. At 1 the report has been started before, so it is not
// repeated; the ^ in the pattern proves that nothing is printed ahead of the crash line.
TEST(DriverFatalDeathTest, SecondFatalGoesStraightToCrash) {
    EXPECT_DEATH(
        {
            log_to_scratch();
            in_fatal = 1;
            fatal("second");
        },
        "^crash\\(\\) in master called successfully\\.  Aborting\\.\n");
}

// At stage 2 the failure came from the crash call itself. Calling it again could loop, so the
// process ends with this single line, which ^ and $ pin down as the complete output.
TEST(DriverFatalDeathTest, FatalInsideCrashAbortsAtOnce) {
    EXPECT_DEATH(
        {
            log_to_scratch();
            in_fatal = 2;
            fatal("third");
        },
        "^Fatal error while shutting down\\.  Aborting\\.\n$");
}

// The handler only stores the signal number, and check_pending_signal() later turns it into a
// fatal. If the number was not stored, the child leaves through _exit(9) without the expected text
// and the case fails.
TEST(DriverSignalsDeathTest, TerminationWaitsForASafePoint) {
    struct Case { int sig; const char* text; };
    const Case cases[] = {{SIGTERM, "Process terminated"}, {SIGINT, "Process interrupted"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DEATH(
            {
                log_to_scratch();
                install_signal_handlers();
                raise(c.sig);
                // Still running: the handler only recorded the signal.
                if (pending_signal != c.sig)
                    _exit(9);
                check_pending_signal();
            },
            std::string("FATAL ERROR: ") + c.text + "\n");
    }
}

// Unlike the termination signals, these go to fatal from the handler, with no call to
// check_pending_signal(): returning from a real fault would only run the faulting instruction
// again.
TEST(DriverSignalsDeathTest, FaultsGoToFatal) {
    struct Case { int sig; const char* text; };
    const Case cases[] = {{SIGFPE, "Floating point exception"},
                          {SIGSEGV, "Segmentation fault"},
                          {SIGILL, "Illegal instruction"},
                          {SIGABRT, "Aborted"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DEATH(
            {
                log_to_scratch();
                install_signal_handlers();
                raise(c.sig);
            },
            std::string("FATAL ERROR: ") + c.text + "\n.*crash\\(\\) in master called successfully");
    }
}

// The default action of SIGPIPE kills the process, so exit code 0 is reached only if the signal is
// ignored.
TEST(DriverSignalsDeathTest, BrokenPipeIsIgnored) {
    EXPECT_EXIT(
        {
            install_signal_handlers();
            raise(SIGPIPE);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// Recurses until the stack runs out; the array keeps each frame large and
// the sum keeps the calls from being folded into a loop.
volatile bool keep_recursing = true;

__attribute__((noinline)) int exhaust_stack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // The flag is volatile, so the compiler cannot assume that the recursion never ends and drop
    // it.
    if (!keep_recursing)
        return frame[0];
    // Reading frame after the call keeps the frame alive during it, which rules out a tail call
    // that would reuse the stack.
    return exhaust_stack(depth + 1) + frame[0];
}

}  // namespace

// A handler started on the used-up stack would fault again before it could print, so this passes
// only when the SIGSEGV handler has a stack of its own.
TEST(DriverSignalsDeathTest, StackOverflowStillReachesFatal) {
    EXPECT_DEATH(
        {
            log_to_scratch();
            install_signal_handlers();
            exhaust_stack(0);
        },
        "FATAL ERROR: Segmentation fault\n.*crash\\(\\) in master called successfully");
}
