// os/file.cpp - small file and descriptor helpers over POSIX.
#include "os/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Gathers small descriptor and file helpers that report failure through return values and errno.
// The longest, dos_style_link, copies contents through a fixed buffer and takes care that its
// cleanup does not overwrite the errno of the step that failed.
const char* WinStrError(int code) {
    static char text[256];
    if (errno > 9999) {
        snprintf(text, sizeof text, "error #%d", code);
        return text;
    }
    // The GNU strerror_r may return a static string instead of filling text.
    const char* msg = strerror_r(code, text, sizeof text);
    return msg;
}

int dos_style_link(const char* from, const char* to) {
    int in = open(from, O_RDONLY);
    if (in < 0)
        return -1;
    struct stat st;
    if (fstat(in, &st) < 0 || S_ISDIR(st.st_mode)) {
        int saved = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(in);
        errno = saved;
        return -1;
    }
    // Only the permission bits of the source are passed on, and the process's umask still applies
    // when the file is created.
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 0777);
    if (out < 0) {
        int saved = errno;
        close(in);
        errno = saved;
        return -1;
    }
    char buf[8192];
    int result = 0;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                result = -1;
            break;
        }
        // write may accept fewer bytes than asked, so the rest is offered again from done onwards
        // until the block is out.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                result = -1;
                break;
            }
            done += w;
        }
        if (result < 0)
            break;
    }
    // Closing may change errno, so the copy's own value is kept. A failed close of the output
    // still turns a good copy into -1, with the errno of that close.
    int saved = errno;
    close(in);
    if (close(out) < 0 && result == 0)
        return -1;
    errno = saved;
    return result;
}

void* sbrkx(long increment) {
    (void)increment;
    return nullptr;
}

int close_descriptor(int fd) {
    int r = close(fd);
    if (r < 0 && errno == EINTR)
        return 0;   // the descriptor is gone all the same
    return r;
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
