// os/file_store.cpp - whole-or-nothing writes and the containment rule
// for paths with symbolic links.
#include "os/file_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file.h"

static bool resolve(const char* path, std::string* out) {
    char* r = realpath(path, nullptr);
    if (!r)
        return false;
    *out = r;
    std::free(r);
    return true;
}

static bool inside(const std::string& where, const std::string& root) {
    if (where.compare(0, root.size(), root) != 0)
        return false;
    return where.size() == root.size() || where[root.size()] == '/' || root == "/";
}

bool stays_in_mudlib(const char* path) {
    std::string root, where;
    if (!resolve(".", &root))
        return false;
    struct stat st;
    if (lstat(path, &st) == 0)
        return resolve(path, &where) && inside(where, root);
    if (errno != ENOENT)
        return false;
    const char* slash = std::strrchr(path, '/');
    std::string parent(".");
    if (slash && slash != path)
        parent.assign(path, static_cast<size_t>(slash - path));
    return resolve(parent.c_str(), &where) && inside(where, root);
}

bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

int open_temp_beside(const char* path, std::string* temp) {
    std::string dir = path;
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    std::string name = dir;
    name.append(".tmp_XXXXXX");
    int fd = mkstemp(name.data());
    if (fd < 0)
        return -1;
    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    *temp = name;
    return fd;
}

// Closes fd and reports whether both the data and the close succeeded.
static bool finish(int fd, bool ok) {
    int saved = errno;
    if (close_descriptor(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    errno = saved;
    return ok;
}

int store_file(const char* path, const char* data, size_t n, bool append) {
    int fd = append ? open(path, O_WRONLY | O_APPEND) : -1;
    if (fd < 0 && append && errno != ENOENT)
        return errno;
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            int e = errno;
            close_descriptor(fd);
            return e;
        }
        bool ok = write_all(fd, data, n);
        int e = errno;
        // A write that failed half-way: take its part off again.  The
        // failure of the write is what is reported.
        if (!ok && ftruncate(fd, st.st_size) != 0 && !e)
            e = errno;
        if (!finish(fd, ok)) {
            if (ok) {
                e = errno;
                // A failed close may leave the tail unwritten.
                if (truncate(path, st.st_size) != 0 && !e)
                    e = errno;
            }
            return e ? e : EIO;
        }
        return 0;
    }
    // A new or replaced file is written aside and renamed into place.
    std::string temp;
    fd = open_temp_beside(path, &temp);
    if (fd < 0)
        return errno;
    bool ok = write_all(fd, data, n);
    int e = errno;
    if (!finish(fd, ok)) {
        e = ok ? errno : e;
        unlink(temp.c_str());
        return e ? e : EIO;
    }
    // Keep the permissions of the file that is replaced.
    struct stat old;
    if (stat(path, &old) == 0)
        chmod(temp.c_str(), old.st_mode & 07777);
    if (rename(temp.c_str(), path) != 0) {
        e = errno;
        unlink(temp.c_str());
        return e;
    }
    return 0;
}
