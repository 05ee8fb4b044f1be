// base/debug_log.cpp - the operator's log.
#include "base/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "base/rc.h"
#include "os/signals.h"

// Messages reach the log through one shared handle: null means closed, so the next message builds
// the path and opens the file.
FILE* debug_message_fp = nullptr;

char* debug_log_path(char* buf, size_t size) {
    const char* dir = config_str[CFG_LOG_DIR] ? config_str[CFG_LOG_DIR] : "";
    const char* file = config_str[CFG_DEBUG_LOG_FILE] ? config_str[CFG_DEBUG_LOG_FILE] : "";
    if (file[0])
        snprintf(buf, size, "%s/%s", dir, file);
    else
        snprintf(buf, size, "%s/debug.log", dir);
    // Only the leading slashes of the whole path go: it is relative to the
    // mudlib directory.
    size_t skip = 0;
    while (buf[skip] == '/')
        skip++;
    // With both settings empty, "/debug.log" has skip 1 and becomes "debug.log"; the loop copies
    // forward in place and moves the ending zero too.
    if (skip) {
        size_t i = 0;
        do
            buf[i] = buf[i + skip];
        while (buf[i++]);
    }
    return buf;
}

static void open_debug_log() {
    char path[1024];
    debug_log_path(path, sizeof path);
    debug_message_fp = fopen(path, "w");
    // Reported with perror, since debug_message would come straight back here while the handle is
    // null.
    if (!debug_message_fp) {
        perror(path);
        abort_process();
    }
}

void debug_message(const char* fmt, ...) {
    if (!debug_message_fp)
        open_debug_log();
    va_list ap, ap2;
    va_start(ap, fmt);
    // The first vfprintf uses up ap, so standard error needs its own copy.
    va_copy(ap2, ap);
    vfprintf(debug_message_fp, fmt, ap);
    fflush(debug_message_fp);
    vfprintf(stderr, fmt, ap2);
    fflush(stderr);
    va_end(ap2);
    va_end(ap);
}

void close_debug_log() {
    if (debug_message_fp) {
        fclose(debug_message_fp);
        debug_message_fp = nullptr;
    }
}
