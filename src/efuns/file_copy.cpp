// efuns/file_copy.cpp - cp, rename and link.
//
// "The same file" means the same device and inode, decided after a target
// that is a directory has been turned into the path inside it.  A copy is
// written to a temporary file beside the target and renamed over it only
// when complete, so a failing copy never truncates the old target; a move
// across devices removes its source only after that.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "efuns/file_paths.h"
#include "os/file.h"
#include "values/stack.h"
#include "vm/error.h"
#include "world/master.h"

static bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The target inside a directory target: dir + "/" + the source's last name.
static std::string into_directory(const std::string& target, const std::string& source) {
    std::string t = target;
    while (t.size() > 1 && t.back() == '/')
        t.pop_back();
    return t + "/" + last_component(source.c_str());
}

// Copies the open source to a temporary beside `to`, then renames it over
// `to`.  0 on success; -2 when the temporary cannot be made; -3 after a
// failed read or write (the old target untouched).
static int copy_descriptor(int in, const char* from, const char* to, size_t piece, const char* op) {
    std::string temp;
    int out = open_temp_beside(to, &temp);
    if (out < 0)
        return -2;
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            debug_perror((std::string(op) + ": read").c_str(), from);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!write_all(out, buf, static_cast<size_t>(n))) {
            debug_perror((std::string(op) + ": write").c_str(), to);
            ok = false;
            break;
        }
    }
    // On disk before it replaces the target (and, for a move, before the
    // source goes).
    if (ok && fsync(out) != 0 && errno != EINVAL) {
        debug_perror((std::string(op) + ": write").c_str(), to);
        ok = false;
    }
    if (close_descriptor(out) != 0 && ok) {
        debug_perror((std::string(op) + ": write").c_str(), to);
        ok = false;
    }
    if (ok && rename(temp.c_str(), to) != 0) {
        debug_perror((std::string(op) + ": write").c_str(), to);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return -3;
    }
    return 0;
}

int copy_file(const char* from, const char* to) {
    std::string source = from, target = to;
    struct stat from_stats, to_stats;
    if (lstat(source.c_str(), &from_stats) != 0)
        error("/%s: lstat failed\n", source.c_str());
    stat(source.c_str(), &from_stats);   // a link is judged by what it names
    if (stat(target.c_str(), &to_stats) == 0 && S_ISDIR(to_stats.st_mode))
        target = into_directory(target, source);
    if (stat(target.c_str(), &to_stats) == 0) {
        if (same_file(from_stats, to_stats))
            error("`/%s' and `/%s' are the same file", source.c_str(), target.c_str());
        if (S_ISDIR(to_stats.st_mode))
            return -2;
    } else if (errno != ENOENT) {
        error("/%s: unknown error\n", target.c_str());
    }
    int in = open(source.c_str(), O_RDONLY);
    if (in < 0)
        return -1;
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close_descriptor(in);
        return -1;
    }
    int r = copy_descriptor(in, source.c_str(), target.c_str(), 128, "copy_file");
    close_descriptor(in);
    return r == 0 ? 1 : r;
}

void f_cp() {
    const char* p = efun_path(&sp[-1], "move_file", 0);
    if (!p) {
        pop_2_elems();
        push_number(-1);
        return;
    }
    std::string source = p;
    p = efun_path(sp, "move_file", 1);
    if (!p) {
        pop_2_elems();
        push_number(-2);
        return;
    }
    std::string target = p;
    int r = copy_file(source.c_str(), target.c_str());
    pop_2_elems();
    push_number(r);
}

// The checks shared by rename and link: the final target (into a
// directory target), the source's existence, identity and directory
// targets.  Sets *target_exists.
static void check_move(std::string& source, std::string& target, bool* target_exists) {
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    struct stat from_stats, to_stats;
    if (stat(target.c_str(), &to_stats) == 0 && S_ISDIR(to_stats.st_mode))
        target = into_directory(target, source);
    if (lstat(source.c_str(), &from_stats) != 0)
        error("/%s: lstat failed\n", source.c_str());
    *target_exists = false;
    if (lstat(target.c_str(), &to_stats) == 0) {
        *target_exists = true;
        if (same_file(from_stats, to_stats))
            error("`/%s' and `/%s' are the same file", source.c_str(), target.c_str());
        if (S_ISDIR(to_stats.st_mode))
            error("/%s: cannot overwrite directory", target.c_str());
    } else if (errno != ENOENT) {
        error("/%s: unknown error\n", target.c_str());
    }
}

// Moves a regular file across devices: the copy is complete and in place
// before the source goes.  0 on success, 1 on failure.
static int move_by_copy(const std::string& source, const std::string& target) {
    struct stat st;
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 1;
    int in = open(source.c_str(), O_RDONLY);
    if (in < 0)
        return 1;
    int r = copy_descriptor(in, source.c_str(), target.c_str(), 8192, "move_file");
    close_descriptor(in);
    if (r != 0)
        return 1;
    if (unlink(source.c_str()) != 0)
        error("cannot remove `/%s'", source.c_str());
    return 0;
}

int do_rename(const char* from, const char* to) {
    std::string source = from, target = to;
    bool exists;
    check_move(source, target, &exists);
    // rename() replaces an existing target atomically.
    if (rename(source.c_str(), target.c_str()) == 0)
        return 0;
    if (errno == EXDEV)
        return move_by_copy(source, target);
    error("cannot move `/%s' to `/%s'\n", source.c_str(), target.c_str());
}

// Both paths checked for writing with the given efun name; false when
// either is refused.
static bool checked_pair(const char* efun, std::string* source, std::string* target) {
    const char* p = efun_path(&sp[-1], efun, 1);
    if (!p)
        return false;
    *source = p;
    p = efun_path(sp, efun, 1);
    if (!p)
        return false;
    *target = p;
    return true;
}

void f_rename() {
    std::string source, target;
    int r = checked_pair("rename", &source, &target) ? do_rename(source.c_str(), target.c_str()) : 1;
    pop_2_elems();
    push_number(r);
}

void f_link() {
    const char* from = sp[-1].u.string;
    const char* to = sp->u.string;
    copy_and_push_string(from);
    copy_and_push_string(to);
    svalue* r = apply_master_ob(APPLY_VALID_LINK, 2);
    if (r != master_absent && (!r || (r->type == T_NUMBER && r->u.number == 0))) {
        pop_2_elems();
        push_number(0);
        return;
    }
    std::string source, target;
    if (!checked_pair("rename", &source, &target)) {
        pop_2_elems();
        push_number(1);
        return;
    }
    bool exists;
    check_move(source, target, &exists);
    error("link() not supported.\n");
}
