// editor/ed_files.cpp - reading and writing files from the editor, and
// the file names it takes, checked by the master like any file efun.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/ed_buffer.h"
#include "os/file_store.h"
#include "os/file.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

// Moves whole files between disk and the session's lines, after the master has had its say on the
// name. ed_file_name turns the typed word, or the session's own name, into a checked path;
// ed_read_file then inserts a file's lines after a given one, and ed_write_file stores a range,
// calling write_callback before and after. The read leaves cur and the changed flag to its caller.
// Both the master's applies and the callback can end the session, so ed_alive is asked before the
// buffer is used again. ED_SILENT_FAIL stops a command whose message is already out or whose
// session is gone.
int ed_file_name(const char** p, bool writing, std::string* out, bool* named) {
    ed_buffer* b = current_ed_buffer;
    const char* s = *p;
    while (*s == ' ' || *s == '\t')
        s++;
    std::string name;
    while (*s && *s != ' ' && *s != '\t')
        name.push_back(*s++);
    *p = s;
    *named = !name.empty();
    if (name.size() > ED_MAXFNAME) {
        ed_out("File name too long.\n");
        return ED_FILE_FAILED;
    }
    if (name.empty()) {
        if (b->fname.empty()) {
            ed_out("Bad file name.\n");
            return ED_FILE_FAILED;
        }
        // The stored name has no leading slash; adding one makes it absolute, so the master is not
        // asked to resolve it again.
        name = "/" + b->fname;
    }
    if (name[0] != '/') {
        copy_and_push_string(name.c_str());
        svalue* r = safe_apply_master_ob(APPLY_MAKE_PATH_ABSOLUTE, 1);
        if (!ed_alive())
            return ED_SILENT_FAIL;
        if (!r || r == master_absent || r->type != T_STRING)
            return ED_FILE_FAILED;
        name = r->u.string;
    }
    const char* path = check_valid_path(name.c_str(), current_editor, "ed_start", writing ? 1 : 0);
    if (!ed_alive())
        return ED_SILENT_FAIL;
    // The path is tested after the master's check, because the master may hand back a different
    // one from the name it was given.
    if (!path || !stays_in_mudlib(path))
        return ED_FILE_FAILED;
    if (!*path) {
        ed_out("no file name\n");
        return ED_FILE_FAILED;
    }
    if (std::strlen(path) > ED_MAXFNAME) {
        ed_out("File name too long.\n");
        return ED_FILE_FAILED;
    }
    *out = path;
    return ED_OK;
}

int ed_read_file(const char* name, int after) {
    ed_buffer* b = current_ed_buffer;
    bool verbose = (b->flags & ED_VERBOSE) != 0;
    if (verbose)
        ed_printf("\"%s\" ", name);
    int fd = open(name, O_RDONLY);
    struct stat st;
    // open succeeds on a directory for reading, so it is turned away here and reported like a
    // missing file.
    if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        close_descriptor(fd);
        fd = -1;
    }
    if (fd < 0) {
        ed_out(" isn't readable.\n");
        return ED_FILE_FAILED;
    }
    b->nonascii = b->nullchar = b->truncated = 0;
    unsigned lines = 0;
    unsigned long bytes = 0;
    std::string line;
    bool cut = false;
    char buf[8192];
    int at = after;
    for (;;) {
        // line and cut live outside this loop, so a line that crosses the end of the 8192-byte
        // buffer continues in the next round.
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(buf[i]);
            bytes++;
            if (c == '\n') {
                ed_insert_after(at++, line);
                lines++;
                line.clear();
                cut = false;
                continue;
            }
            // Nul bytes are dropped and counted, so the text has none from here; they still count
            // in the byte total.
            if (c == 0) {
                b->nullchar++;
                continue;
            }
            if (c >= 128 && !(b->flags & ED_EIGHTBIT)) {
                c &= 0x7f;
                b->nonascii++;
            }
            // A line keeps its first 2048 characters. The next one sends the message and sets cut,
            // which keeps the rest of that line from reporting again until the newline clears it.
            if (line.size() >= ED_MAXLINE) {
                if (!cut) {
                    ed_out("truncating line\n");
                    b->truncated++;
                    cut = true;
                }
                continue;
            }
            line.push_back(static_cast<char>(c));
        }
    }
    close_descriptor(fd);
    // A file that ends in a newline leaves line empty, so no extra blank line is added.
    if (!line.empty() || cut) {
        ed_insert_after(at++, line);
        lines++;
        ed_out("[Incomplete last line]\n");
    }
    if (verbose) {
        ed_printf("%u lines %lu bytes", lines, bytes);
        if (b->nonascii)
            ed_printf(" [%d non-ascii]", b->nonascii);
        if (b->nullchar)
            ed_printf(" [%d nul]", b->nullchar);
        if (b->truncated)
            ed_printf(" [%d lines truncated]", b->truncated);
        ed_out("\n");
    }
    return ED_OK;
}

// The write callback in the exit object: "/"+name and the stage (0
// before, 1 after).  False when it refuses (answers 0).
static bool write_callback(const char* name, int stage) {
    ed_buffer* b = current_ed_buffer;
    if (b->write_fn.empty() || !b->exit_ob || (b->exit_ob->flags & O_DESTRUCTED))
        return true;
    std::string slashed = "/";
    slashed += name;
    copy_and_push_string(slashed.c_str());
    push_number(stage);
    save_command_giver(current_editor);
    svalue* r = safe_apply(b->write_fn.c_str(), b->exit_ob, 2, ORIGIN_INTERNAL);
    restore_command_giver();
    return !(r && r->type == T_NUMBER && r->u.number == 0);
}

int ed_write_file(int from, int to, const char* name_in, bool append) {
    ed_buffer* b = current_ed_buffer;
    std::string name = name_in;
    if (!write_callback(name.c_str(), 0))
        return ed_alive() ? ED_FILE_FAILED : ED_SILENT_FAIL;
    if (!ed_alive())
        return ED_SILENT_FAIL;
    if (!b->restricted)
        ed_printf("\"/%s\" ", name.c_str());
    // The whole text is built first and stored in one call. Each line gets a newline, so "ab" and
    // "c" make 5 bytes.
    std::string data;
    unsigned lines = 0;
    for (int n = from; n <= to && n <= last_line(b); n++) {
        data += b->lines[static_cast<size_t>(n)].text;
        data.push_back('\n');
        lines++;
    }
    int e = store_file(name.c_str(), data.data(), data.size(), append);
    // These errors mean that storing the data failed; others are reported as a failure to open.
    // Both end silently because the message has been sent.
    if (e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO) {
        ed_out("file write error\n");
        return ED_SILENT_FAIL;
    }
    if (e) {
        ed_out(b->restricted ? "Couldn't open file for writing!\n" : " can't be opened for writing!\n");
        return ED_SILENT_FAIL;
    }
    if (!b->restricted)
        ed_printf("%u lines %lu bytes\n", lines, static_cast<unsigned long>(data.size()));
    // The file is already stored, so the answer to stage 1 is ignored, but the call may still have
    // ended the session.
    write_callback(name.c_str(), 1);
    if (!ed_alive())
        return ED_SILENT_FAIL;
    return ED_OK;
}
