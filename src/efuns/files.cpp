// efuns/files.cpp - the file efuns over whole files and byte ranges:
// read_file, write_file, read_bytes, write_bytes, read_buffer and
// write_buffer on files (and buffers), file_size, rm, mkdir, rmdir and
// dump_file_descriptors.
//
// Files are opened first and then asked their status through the open
// descriptor, so a file removed or replaced meanwhile is never mistaken
// for another.  Writes land completely or leave the old file as it was.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/rc.h"
#include "vm/efun_table.h"
#include "efuns/file_paths.h"
#include "os/file.h"
#include "values/buffer.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/error.h"
#include "vm/interpret.h"

static void return_number(int n, int args) {
    pop_n_elems(args);
    push_number(n);
}

static void return_bytes(const char* data, size_t n, int args) {
    char* s = int_string_copy_n(data, n);
    pop_n_elems(args);
    push_malloced_string(s);
}

// Reads up to n bytes at the descriptor's position; the count read, or -1.
static ssize_t read_some(int fd, char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// read_file's text: the lines from `start` (1 = first), `count` of them
// (0 = all).  False for a start past the last line or a text too long;
// raises the zero-byte error.
static bool read_lines(int fd, size_t piece, int start, int count, size_t limit, std::string* out) {
    std::vector<char> buf(piece ? piece : 1);
    int line = 1;
    bool pending_cr = false;
    int newlines = 0;
    for (;;) {
        ssize_t n = read_some(fd, buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; i++) {
            char c = buf[static_cast<size_t>(i)];
            if (line < start) {
                if (c == '\n')
                    line++;
                continue;
            }
            if (pending_cr) {
                pending_cr = false;
                if (c != '\n')
                    out->push_back('\r');
            }
            if (c == '\0')
                error("Attempted to read '\\0' into string!\n");
            if (c == '\r') {
                pending_cr = true;
                continue;
            }
            out->push_back(c);
            if (out->size() > limit)
                return false;
            if (c == '\n' && count > 0 && ++newlines == count)
                return true;
        }
    }
    if (pending_cr)
        out->push_back('\r');
    if (line < start)
        return false;
    if (out->empty() && start > 1)
        return false;   // the start line is the empty remainder after the last newline
    return out->size() <= limit;
}

// Opens a permitted file that is not a directory; its status from the
// open descriptor.  -1 when refused, missing or not a file to read.
static int open_to_read(const svalue* given, const char* efun, struct stat* st) {
    const char* path = efun_path(given, efun, 0);
    int fd = path ? open(path, O_RDONLY) : -1;
    if (fd >= 0 && (fstat(fd, st) != 0 || S_ISDIR(st->st_mode))) {
        close_descriptor(fd);
        fd = -1;
    }
    return fd;
}

void f_read_file() {
    int args = st_num_arg;
    svalue* arg = sp - args + 1;
    int start = args > 1 ? arg[1].u.number : 0;
    int count = args > 2 ? arg[2].u.number : 0;
    struct stat st;
    int fd = count < 0 ? -1 : open_to_read(&arg[0], "read_file", &st);
    if (fd < 0) {
        return_number(0, args);
        return;
    }
    size_t limit = static_cast<size_t>(config_int[CFG_MAX_READ_FILE_SIZE]);
    if (st.st_size == 0) {
        close_descriptor(fd);
        pop_n_elems(args);
        push_constant_string("");
        return;
    }
    size_t piece = static_cast<size_t>(st.st_size) < limit ? static_cast<size_t>(st.st_size) : limit;
    if (piece < 512)
        piece = 512;
    std::string text;
    bool ok;
    try {
        ok = read_lines(fd, piece, start < 1 ? 1 : start, count, limit, &text);
    } catch (...) {
        close_descriptor(fd);
        throw;
    }
    close_descriptor(fd);
    if (!ok) {
        return_number(0, args);
        return;
    }
    return_bytes(text.data(), text.size(), args);
}

void f_write_file() {
    int args = st_num_arg;
    svalue* arg = sp - args + 1;
    int flags = args > 2 ? arg[2].u.number : 0;
    const char* path = efun_path(&arg[0], "write_file", 1);
    if (!path) {
        return_number(0, args);
        return;
    }
    std::string name = path;
    const char* text = arg[1].u.string;
    bool append = !(flags & 1);
    int e = store_file(name.c_str(), text, svalue_strlen(&arg[1]), append);
    if (e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO) {
        // The data did not fit: nothing was written.
        return_number(0, args);
        return;
    }
    if (e)
        error("Wrong permissions for opening file /%s for %s.\n\"%s\"\n", name.c_str(),
              append ? "append" : "overwrite", std::strerror(e));
    return_number(1, args);
}

// The bytes of a file range for read_bytes and read_buffer; false gives 0.
// A negative start counts from the end, length 0 means the whole file.
static bool read_range(const svalue* given, const char* efun, int start, int length,
                       std::vector<char>* out) {
    struct stat st;
    int fd = length < 0 ? -1 : open_to_read(given, efun, &st);
    if (fd < 0)
        return false;
    long long size = st.st_size;
    long long from = start < 0 ? size + start : start;
    long long want = length == 0 ? size : length;
    if (want > config_int[CFG_MAX_BYTE_TRANSFER]) {
        close_descriptor(fd);
        error("Transfer exceeded maximum allowed number of bytes.\n");
    }
    if (from < 0 || from >= size) {
        close_descriptor(fd);
        return false;
    }
    if (from + want > size)
        want = size - from;
    out->resize(static_cast<size_t>(want));
    ssize_t got = lseek(fd, from, SEEK_SET) < 0 ? -1 : read_some(fd, out->data(), out->size());
    close_descriptor(fd);
    if (got <= 0)
        return false;
    out->resize(static_cast<size_t>(got));
    return true;
}

void f_read_bytes() {
    int args = st_num_arg;
    svalue* arg = sp - args + 1;
    std::vector<char> bytes;
    if (!read_range(&arg[0], "read_bytes", args > 1 ? arg[1].u.number : 0,
                    args > 2 ? arg[2].u.number : 0, &bytes)) {
        return_number(0, args);
        return;
    }
    return_bytes(bytes.data(), bytes.size(), args);
}

// read_buffer (file, start, length): the bytes of a file range as a
// buffer; read_buffer (buffer, start, n): the text in a buffer.
void f_read_buffer() {
    int args = st_num_arg;
    svalue* arg = sp - args + 1;
    int start = args > 1 ? arg[1].u.number : 0;
    int n = args > 2 ? arg[2].u.number : 0;
    if (arg[0].type == T_BUFFER) {
        int len;
        char* text = read_buffer(arg[0].u.buf, start, n, &len);
        pop_n_elems(args);
        if (text)
            push_malloced_string(text);
        else
            push_number(0);
        return;
    }
    std::vector<char> bytes;
    if (!read_range(&arg[0], "read_buffer", start, n, &bytes)) {
        return_number(0, args);
        return;
    }
    buffer* b = allocate_buffer(static_cast<int>(bytes.size()));
    std::memcpy(b->item, bytes.data(), bytes.size());
    pop_n_elems(args);
    push_refed_buffer(b);
}

// pwrite of all n bytes at off.
static bool pwrite_all(int fd, const char* data, size_t n, off_t off) {
    while (n > 0) {
        ssize_t w = pwrite(fd, data, n, off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        off += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The bytes to write: a string's, a buffer's, or a non-zero number's four
// bytes in network order.
static std::string data_bytes(svalue* v, int arg, int code) {
    if (v->type == T_STRING)
        return std::string(v->u.string, svalue_strlen(v));
    if (v->type == T_BUFFER)
        return std::string(reinterpret_cast<const char*>(v->u.buf->item), v->u.buf->size);
    if (v->type != T_NUMBER || v->u.number == 0)
        bad_argument(v, T_STRING | T_BUFFER | T_NUMBER, arg, code);
    uint32_t be = htonl(static_cast<uint32_t>(v->u.number));
    return std::string(reinterpret_cast<const char*>(&be), 4);
}

// Overwrites a file from `start` (negative: from the end) with data,
// creating a missing file; 1 when written, else 0 with the file as it was.
static int write_range(const svalue* given, const char* efun, int start_arg, const std::string& data) {
    const char* path = efun_path(given, efun, 1);
    if (!path || data.size() > static_cast<size_t>(config_int[CFG_MAX_BYTE_TRANSFER]))
        return 0;
    int fd = open(path, O_RDWR | O_CREAT, 0666);
    if (fd < 0)
        return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close_descriptor(fd);
        return 0;
    }
    long long size = st.st_size;
    long long start = start_arg;
    if (start < 0)
        start += size;
    if (start < 0 || start > size) {
        close_descriptor(fd);
        return 0;
    }
    // Keep the bytes about to be overwritten, to put them back should the
    // write fail half-way (a full disk while the file grows).
    size_t overlap = static_cast<size_t>(std::min<long long>(size - start, static_cast<long long>(data.size())));
    std::vector<char> old(overlap);
    bool ok = overlap == 0 || pread(fd, old.data(), overlap, start) == static_cast<ssize_t>(overlap);
    ok = ok && !data.empty() && pwrite_all(fd, data.data(), data.size(), start);
    if (!ok) {
        if (overlap && !pwrite_all(fd, old.data(), overlap, start))
            debug_perror("write_bytes: restore", path);
        if (ftruncate(fd, size) != 0)
            debug_perror("write_bytes: truncate", path);
    }
    if (close_descriptor(fd) != 0)
        ok = false;
    return ok ? 1 : 0;
}

void f_write_bytes() {
    svalue* arg = sp - 2;
    std::string data = data_bytes(&arg[2], 3, EFUN_write_bytes);
    return_number(write_range(&arg[0], "write_bytes", arg[1].u.number, data), 3);
}

// write_buffer (file, start, data) writes into a file as write_bytes does;
// write_buffer (buffer, start, data) into the buffer.
void f_write_buffer() {
    svalue* arg = sp - 2;
    std::string data = data_bytes(&arg[2], 3, EFUN_write_buffer);
    int r;
    if (arg[0].type == T_BUFFER)
        r = write_buffer(arg[0].u.buf, arg[1].u.number, data.data(), static_cast<int>(data.size()));
    else
        r = write_range(&arg[0], "write_buffer", arg[1].u.number, data);
    return_number(r, 3);
}

void f_file_size() {
    if (svalue_strlen(sp) != std::strlen(sp->u.string)) {
        return_number(-1, 1);
        return;
    }
    std::string given = sp->u.string;
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    const char* path = efun_path(given.c_str(), "file_size", 0);
    struct stat st;
    int r = -1;
    if (path && stat(path, &st) == 0)
        r = S_ISDIR(st.st_mode) ? -2 : static_cast<int>(st.st_size);
    return_number(r, 1);
}

// rm, mkdir, rmdir: a checked path and one system call.
static void path_call(const char* efun, int (*call)(const char*)) {
    const char* path = efun_path(sp, efun, 1);
    return_number(path && call(path) == 0 ? 1 : 0, 1);
}

static int make_dir(const char* path) { return mkdir(path, 0777); }

void f_rm() { path_call("remove_file", unlink); }
void f_mkdir() { path_call("mkdir", make_dir); }
void f_rmdir() { path_call("rmdir", rmdir); }

void f_dump_file_descriptors() {
    std::string out = "Fd  Device Number  Inode   Mode    Uid    Gid      Size\n"
                      "--  -------------  -----  ------  -----  -----  ----------\n";
    for (int fd = 0; fd < 64; fd++) {
        struct stat st;
        if (fstat(fd, &st) != 0)
            continue;
        char type = S_ISBLK(st.st_mode) ? 'b' : S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f'
                  : S_ISFIFO(st.st_mode) ? 'p' : S_ISCHR(st.st_mode) ? 'c' : '?';
        char line[160];
        std::snprintf(line, sizeof line, "%2d%13x%9d  %c%5o%7d%7d%12d\n", fd,
                      static_cast<unsigned>(st.st_dev), static_cast<int>(st.st_ino), type,
                      static_cast<unsigned>(st.st_mode & 07777), static_cast<int>(st.st_uid),
                      static_cast<int>(st.st_gid), static_cast<int>(st.st_size));
        out += line;
    }
    copy_and_push_string(out.c_str());
}
