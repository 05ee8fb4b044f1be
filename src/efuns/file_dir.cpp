// efuns/file_dir.cpp - directory listings and file status: get_dir and
// stat, with the name patterns of get_dir.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/limits.h"
#include "efuns/file_paths.h"
#include "values/array.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/simulate.h"

// get_dir cuts a longer path to this many bytes and goes on with the shortened one.
constexpr size_t MAX_DIR_PATH = 1280;

// '*' at the end matches the rest; '*' elsewhere tries the rest of the
// pattern at every later position; '?' one character; '\' quotes.
bool match_string(const char* pattern, const char* name) {
    for (;; pattern++, name++) {
        switch (*pattern) {
        case '\0':
            return *name == '\0';
        case '*':
            if (pattern[1] == '\0')
                return true;
            // Recursion tries the remainder at each position: "*.c" against "a.c" fails with ".c"
            // at "a.c", then succeeds at ".c".
            for (; *name; name++)
                if (match_string(pattern + 1, name))
                    return true;
            return false;
        case '?':
            // '?' needs a character to consume; without this test the loop would step past the end
            // of the name.
            if (!*name)
                return false;
            break;
        case '\\':
            pattern++;
            // After the backslash the next pattern character is compared literally, so "\*"
            // matches only a star. The test on *name also makes a pattern ending in a backslash
            // fail, before the loop can step past both terminators.
            if (*pattern != *name || !*name)
                return false;
            break;
        default:
            if (*pattern != *name)
                return false;
        }
    }
}

static void set_string_item(svalue* slot, const char* text) {
    slot->type = T_STRING;
    slot->subtype = STRING_MALLOC;
    slot->u.string = int_string_copy(text);
}

static void set_number_item(svalue* slot, int n) {
    slot->type = T_NUMBER;
    slot->subtype = 0;
    slot->u.number = n;
}

// One entry of a listing: the name, or ({ name, size or -2, mtime }).
static void encode_stat(svalue* slot, int flag, const char* name, const struct stat* st) {
    // The short form never reads st, which lets get_dir pass status entries it has not filled in
    // unless flag is -1.
    if (flag != -1) {
        set_string_item(slot, name);
        return;
    }
    array* a = allocate_empty_array(3);
    set_string_item(&a->item[0], name);
    set_number_item(&a->item[1], S_ISDIR(st->st_mode) ? -2 : static_cast<int>(st->st_size));
    set_number_item(&a->item[2], static_cast<int>(st->st_mtime));
    slot->type = T_ARRAY;
    slot->subtype = 0;
    slot->u.arr = a;
}

// The listing of an already checked path, or null for 0.
array* get_dir(const char* given, int flag) {
    std::string path = given;
    if (path.size() > MAX_DIR_PATH)
        path.resize(MAX_DIR_PATH);
    // Set when the path asks for a directory's contents: "d/" and "d/." list what is in d, while
    // plain "d" gives a single entry for d itself.
    bool list_it = false;
    if (path.empty()) {
        path.assign(1, '.');
    }
    if (path.size() > 1) {
        if (path.back() == '/') {
            path.pop_back();
            list_it = true;
        } else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
            path.resize(path.size() - 2);
            list_it = true;
        }
        // "/." has just been cut to nothing, so it lists the current directory.
        if (path.empty())
            path.assign(1, '.');
    }
    if (path == ".")
        list_it = true;
    struct stat st;
    std::string dir = path, pattern;
    // A path that exists is taken literally, even with '*' or '?' in its name. Only when stat
    // fails is the last component tried as a pattern.
    if (stat(path.c_str(), &st) == 0) {
        if (!list_it || !S_ISDIR(st.st_mode)) {
            if (list_it)
                return nullptr;   // "file/" names no directory
            array* a = allocate_empty_array(1);
            encode_stat(&a->item[0], flag, last_component(path.c_str()), &st);
            return a;
        }
    } else {
        size_t slash = path.rfind('/');
        pattern = slash == std::string::npos ? path : path.substr(slash + 1);
        dir = slash == std::string::npos ? "." : path.substr(0, slash);
        if (pattern.empty() || list_it)
            return nullptr;
        if (dir.empty())
            dir.assign(1, '.');
    }
    DIR* d = opendir(dir.c_str());
    if (!d)
        return nullptr;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        // "." and ".." are dropped only from a plain listing; with a pattern they are kept when
        // they match, as they do for "*".
        if (pattern.empty() ? (!std::strcmp(n, ".") || !std::strcmp(n, ".."))
                            : !match_string(pattern.c_str(), n))
            continue;
        // The limit applies in readdir's order, before sorting, so a larger directory yields a
        // sorted selection of whichever names came first.
        if (names.size() >= static_cast<size_t>(max_array_size))
            break;
        names.emplace_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    // The long form: an entry that has gone since it was listed is left out.
    std::vector<struct stat> stats(names.size());
    // Names are compacted in place and stay paired with stats by index. kept never exceeds i, so
    // no unread name is overwritten: if b vanishes from a, b, c, then c moves to slot 1 and kept
    // ends at 2.
    size_t kept = 0;
    for (size_t i = 0; i < names.size(); i++) {
        if (flag == -1) {
            std::string full = dir;
            full.append("/").append(names[i]);
            if (stat(full.c_str(), &stats[kept]) != 0)
                continue;
        }
        names[kept++] = names[i];
    }
    // A directory that opens but has no matching names gives an empty array, not the null that
    // becomes 0.
    array* a = allocate_empty_array(static_cast<int>(kept));
    for (size_t i = 0; i < kept; i++)
        encode_stat(&a->item[i], flag, names[i].c_str(), &stats[i]);
    return a;
}

// Both arguments are popped here, after the listing is built, so callers can still read the flag
// from sp while building it.
static void return_listing(array* a) {
    pop_2_elems();
    if (a)
        push_refed_array(a);
    else
        push_number(0);
}

void f_get_dir() {
    // The permission check is made under the name "stat" here too, so get_dir and stat are judged
    // alike.
    const char* path = efun_path(&sp[-1], "stat", 0);
    return_listing(path ? get_dir(path, sp->u.number) : nullptr);
}

void f_stat() {
    const char* path = efun_path(&sp[-1], "stat", 0);
    if (!path) {
        return_listing(nullptr);
        return;
    }
    struct stat st;
    // Only a regular file gives ({ size, mtime, birth time }), where the last is 0 unless a
    // visible object of that name is found. Everything else, including patterns that stat cannot
    // find, goes on to get_dir.
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string name = path;
        // Objects are looked up without the suffix: "obj/x.c" becomes "obj/x". A path that is just
        // ".c" stays whole rather than becoming empty.
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
            name.resize(name.size() - 2);
        object* ob = find_object2(name.c_str());
        array* a = allocate_empty_array(3);
        set_number_item(&a->item[0], static_cast<int>(st.st_size));
        set_number_item(&a->item[1], static_cast<int>(st.st_mtime));
        set_number_item(&a->item[2], ob && object_visible(ob) ? ob->birth_time : 0);
        return_listing(a);
        return;
    }
    std::string copy = path;
    return_listing(get_dir(copy.c_str(), sp->u.number));
}
