// base/debug_log.h - the operator's log.
//
// debug_message() writes every text both to the debug log file and to
// standard error, flushing both, and adds nothing (no prefix, time stamp
// or newline).  The file is opened on the first message, replacing any
// previous log; its path is taken from the configuration relative to the
// mudlib directory.
#pragma once

#include <cstddef>
#include <cstdio>

extern FILE* debug_message_fp;   // the log, null until the first message

// Writes the formatted text to the debug log and to standard error.
// When the log cannot be opened, prints the system's error text for its
// path and aborts the process.
void debug_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Fills buf with the path of the debug log: "log directory" + "/" +
// "debug log file" (or + "/debug.log" when that is empty), without any
// leading '/'.  Returns buf.
char* debug_log_path(char* buf, size_t size);

// Closes the log; the next message opens it again (replacing it).
void close_debug_log();
