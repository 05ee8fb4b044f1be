// world/save_object.cpp - the value text, save files and their efuns.
//
// The writer measures a value's text exactly before writing it, which is
// also where the nesting limit is enforced (a value holding itself stops
// there).  The reader works in place on a private, zero-terminated copy
// of the text: a pre-scan of each composite at the top of a value counts
// the positions of every composite inside it (in the order they are met,
// into `sizes`), so each array, mapping and class value is allocated once
// at its final size and then filled.  Values are built straight into
// slots that own them, so an error raised half-way leaves nothing behind.
#include "world/save_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/program.h"
#include "base/debug_log.h"
#include "base/rc.h"
#include "base/limits.h"
#include "vm/efun_table.h"
#include "values/array.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"

int save_svalue_depth = 0;

namespace {

// ---------------------------------------------------------------------------
// Writer.

// The "%f" text of a real (as the C library's printf writes it: to_chars
// with a precision is specified to give the same digits, and is faster).
// Returns its length; buf must hold 64 bytes, longer texts use `big`.
size_t real_text(float r, char* buf, std::string* big) {
    auto res = std::to_chars(buf, buf + 64, (double)r, std::chars_format::fixed, 6);
    if (res.ec == std::errc()) return (size_t)(res.ptr - buf);
    int n = std::snprintf(nullptr, 0, "%f", (double)r);
    if (n <= 0) return 0;
    big->assign((size_t)n + 1, '\0');
    std::snprintf(big->data(), big->size(), "%f", (double)r);
    big->resize((size_t)n);
    return (size_t)n;
}

size_t real_text_size(float r) {
    char buf[64];
    std::string big;
    return real_text(r, buf, &big);
}

size_t string_text_size(const char* s, size_t len) {
    size_t n = len + 2;
    for (size_t i = 0; i < len; i++)
        if (s[i] == '"' || s[i] == '\\') n++;
    return n;
}

size_t number_text_size(int32_t n) {
    uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    size_t d = 1;
    while (u >= 10) {
        u /= 10;
        d++;
    }
    return d + (n < 0);
}

// Length of the value text (without the extra 1).
size_t text_size(const svalue* v);

void enter_composite() {
    if (++save_svalue_depth > MAX_SAVE_SVALUE_DEPTH) {
        save_svalue_depth = 0;
        error("Mappings and/or arrays nested too deep (%d) for save_object\n", MAX_SAVE_SVALUE_DEPTH);
    }
}

size_t add_size(size_t total, size_t more) {
    total += more;
    if (total > MAX_SAVE_TEXT) {
        save_svalue_depth = 0;
        error("Value too large for save_object\n");
    }
    return total;
}

size_t text_size(const svalue* v) {
    switch (v->type) {
    case T_NUMBER:
        return number_text_size(v->u.number);
    case T_REAL:
        return real_text_size(v->u.real);
    case T_STRING:
        return string_text_size(v->u.string, svalue_strlen(v));
    case T_ARRAY: {
        enter_composite();
        const array* a = v->u.arr;
        size_t n = 4;
        for (int i = 0; i < a->size; i++) n = add_size(n, text_size(&a->item[i]) + 1);
        save_svalue_depth--;
        return n;
    }
    case T_CLASS: {
        enter_composite();
        const class_value* c = v->u.cls;
        size_t n = 4;
        for (int i = 0; i < c->size; i++) n = add_size(n, text_size(&c->item[i]) + 1);
        save_svalue_depth--;
        return n;
    }
    case T_MAPPING: {
        enter_composite();
        const mapping* m = v->u.map;
        size_t n = 4;
        for (int b = (int)m->mask; b >= 0; b--)
            for (const mapping_node* node = m->table[b]; node; node = node->next) {
                n = add_size(n, text_size(&node->key) + 1);
                n = add_size(n, text_size(&node->value) + 1);
            }
        save_svalue_depth--;
        return n;
    }
    default:
        return 0;
    }
}

void write_number(int32_t n, char** pos) {
    char digits[12];
    int k = 0;
    uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    do {
        digits[k++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    char* p = *pos;
    if (n < 0) *p++ = '-';
    while (k) *p++ = digits[--k];
    *pos = p;
}

void write_string(const char* s, size_t len, char** pos) {
    char* p = *pos;
    *p++ = '"';
    for (size_t i = 0; i < len; i++) {
        char c = s[i];
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = c;
        } else if (c == '\n') {
            *p++ = '\r';
        } else {
            *p++ = c;
        }
    }
    *p++ = '"';
    *pos = p;
}

}  // namespace

size_t svalue_save_size(const svalue* v) { return text_size(v) + 1; }

void save_svalue(const svalue* v, char** pos) {
    char* p = *pos;
    switch (v->type) {
    case T_NUMBER:
        write_number(v->u.number, pos);
        return;
    case T_REAL: {
        char buf[64];
        std::string big;
        size_t n = real_text(v->u.real, buf, &big);
        std::memcpy(p, big.empty() ? buf : big.data(), n);
        *pos = p + n;
        return;
    }
    case T_STRING:
        write_string(v->u.string, svalue_strlen(v), pos);
        return;
    case T_ARRAY: {
        const array* a = v->u.arr;
        *p++ = '(';
        *p++ = '{';
        for (int i = 0; i < a->size; i++) {
            save_svalue(&a->item[i], &p);
            *p++ = ',';
        }
        *p++ = '}';
        *p++ = ')';
        *pos = p;
        return;
    }
    case T_CLASS: {
        const class_value* c = v->u.cls;
        *p++ = '(';
        *p++ = '/';
        for (int i = 0; i < c->size; i++) {
            save_svalue(&c->item[i], &p);
            *p++ = ',';
        }
        *p++ = '/';
        *p++ = ')';
        *pos = p;
        return;
    }
    case T_MAPPING: {
        const mapping* m = v->u.map;
        *p++ = '(';
        *p++ = '[';
        for (int b = (int)m->mask; b >= 0; b--)
            for (const mapping_node* node = m->table[b]; node; node = node->next) {
                save_svalue(&node->key, &p);
                *p++ = ':';
                save_svalue(&node->value, &p);
                *p++ = ',';
            }
        *p++ = ']';
        *p++ = ')';
        *pos = p;
        return;
    }
    default:
        return;   // objects, function pointers, buffers: no text
    }
}

char* save_variable(const svalue* v) {
    save_svalue_depth = 0;
    size_t size = svalue_save_size(v);
    char* s = int_new_string(size - 1);
    char* p = s;
    save_svalue(v, &p);
    *p = 0;
    return s;
}

// ---------------------------------------------------------------------------
// Reader.

namespace {

// Positions of the composites found by the pre-scan, in the order met.
std::vector<int> sizes;
size_t next_size;

int kind_of(char open) {
    return open == '{' ? ROB_ARRAY_ERROR : open == '[' ? ROB_MAPPING_ERROR : ROB_CLASS_ERROR;
}

bool opens_composite(const char* p) { return p[0] == '(' && (p[1] == '{' || p[1] == '[' || p[1] == '/'); }

// Counts the positions of the composite at p (p[0] == '(') and of every
// composite inside it.  Returns the text after it, or null with *err set
// to the kind of the innermost composite whose scan failed.
const char* scan_composite(const char* p, int depth, int* err) {
    char open = p[1];
    char close = open == '{' ? '}' : open == '[' ? ']' : '/';
    int kind = kind_of(open);
    if (depth > MAX_RESTORE_SVALUE_DEPTH) {
        *err = kind;
        return nullptr;
    }
    size_t mine = sizes.size();
    sizes.push_back(0);
    int count = 0;
    p += 2;
    for (;;) {
        char c = *p;
        if (c == 0) {
            *err = kind;
            return nullptr;
        }
        if (c == close && p[1] == ')') {
            sizes[mine] = count;
            return p + 2;
        }
        if (c == '"') {
            p++;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1]) p++;
                p++;
            }
            if (!*p) {
                *err = kind;
                return nullptr;
            }
            p++;
            continue;
        }
        if (opens_composite(p)) {
            p = scan_composite(p, depth + 1, err);
            if (!p) return nullptr;
            continue;
        }
        if (c == ',' || (c == ':' && open == '[')) count++;
        p++;
    }
}

// Reads a quoted string at *pp (at its opening quote), unescaping it in
// place.  Returns the string's text and length, or null at a missing
// closing quote.  *pp ends after the closing quote.
char* read_string_text(char** pp, size_t* len) {
    char* r = *pp + 1;
    char* start = r;
    char* w = r;
    for (;;) {
        char c = *r;
        if (c == 0) return nullptr;
        if (c == '"') break;
        if (c == '\\') {
            if (!r[1]) return nullptr;
            *w++ = r[1];
            r += 2;
        } else if (c == '\r') {
            *w++ = '\n';
            r++;
        } else {
            *w++ = c;
            r++;
        }
    }
    *pp = r + 1;
    *len = (size_t)(w - start);
    *w = 0;   // w <= r: at most overwrites the closing quote, already passed
    return start;
}

void set_string(svalue* v, const char* text, size_t len, bool shared) {
    if (shared) {
        v->type = T_STRING;
        v->subtype = STRING_SHARED;
        v->u.string = make_shared_string(text);
    } else {
        v->type = T_STRING;
        v->subtype = STRING_MALLOC;
        v->u.string = int_string_copy_n(text, len);
    }
}

// A number or real at *pp ('-' or a digit).  Returns 0 or the numeric
// error; *pp ends after the number.
int read_number(char** pp, svalue* v) {
    char* p = *pp;
    bool neg = false;
    if (*p == '-') {
        p++;
        neg = true;
        if (*p < '0' || *p > '9') return ROB_NUMERIC_ERROR;
    }
    // The integer accumulates unsigned and wraps to 32 bits like every LPC
    // int; a real keeps its whole integer part (%f writes all its digits).
    uint32_t acc = 0;
    double whole = 0;
    while (*p >= '0' && *p <= '9') {
        acc = acc * 10u + (uint32_t)(*p - '0');
        whole = whole * 10 + (*p - '0');
        p++;
    }
    bool is_real = false;
    double r = whole;
    if (*p == '.') {
        is_real = true;
        p++;
        if (*p) {
            if (*p < '0' || *p > '9') return ROB_NUMERIC_ERROR;
            double scale = 10;
            while (*p >= '0' && *p <= '9') {
                r += (*p - '0') / scale;
                scale *= 10;
                p++;
            }
        }
    }
    if (*p == 'e') {
        is_real = true;
        p++;
        bool eneg;
        if (*p == '+')
            eneg = false;
        else if (*p == '-')
            eneg = true;
        else
            return ROB_NUMERIC_ERROR;
        p++;
        int e = 0;
        while (*p >= '0' && *p <= '9') {
            if (e < 100000) e = e * 10 + (*p - '0');
            p++;
        }
        r *= std::pow(10.0, eneg ? -e : e);
    }
    *pp = p;
    if (is_real) {
        v->type = T_REAL;
        v->subtype = 0;
        v->u.ptr = nullptr;
        v->u.real = (float)(neg ? -r : r);
    } else {
        v->type = T_NUMBER;
        v->subtype = 0;
        v->u.ptr = nullptr;
        v->u.number = (int32_t)(neg ? 0u - acc : acc);
    }
    return 0;
}

int read_composite(char** pp, svalue* v, bool shared_strings);

// One position inside a composite of error kind `kind`, ending with the
// separator `sep`, read into *v (the number 0 beforehand).
int read_position(char** pp, svalue* v, int kind, char sep, bool key) {
    char* p = *pp;
    char c = *p;
    if (c == '"') {
        size_t len;
        char* text = read_string_text(&p, &len);
        if (!text) return ROB_STRING_ERROR;
        set_string(v, text, len, key);
        if (*p != sep) return ROB_STRING_ERROR;
        *pp = p + 1;
        return 0;
    }
    if (c == '(') {
        if (!opens_composite(p)) return kind;
        int err = read_composite(&p, v, false);
        if (err) return err;
        if (*p != sep) return kind;
        *pp = p + 1;
        return 0;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        if (read_number(&p, v) || *p != sep) return ROB_NUMERIC_ERROR;
        *pp = p + 1;
        return 0;
    }
    if (c == sep) {
        *pp = p + 1;
        return 0;
    }
    return kind;
}

int read_composite(char** pp, svalue* v, bool) {
    char* p = *pp;
    char open = p[1];
    int kind = kind_of(open);
    if (next_size >= sizes.size()) return kind;
    int count = sizes[next_size++];
    p += 2;
    if (open == '{') {
        array* a = allocate_array(count);
        v->type = T_ARRAY;
        v->subtype = 0;
        v->u.arr = a;
        for (int i = 0; i < count; i++)
            if (int err = read_position(&p, &a->item[i], kind, ',', false)) return err;
        if (p[0] != '}' || p[1] != ')') return kind;
    } else if (open == '/') {
        if (count > 0xffff) return kind;
        class_value* c = allocate_class_by_size(count);
        v->type = T_CLASS;
        v->subtype = 0;
        v->u.cls = c;
        for (int i = 0; i < count; i++)
            if (int err = read_position(&p, &c->item[i], kind, ',', false)) return err;
        if (p[0] != '/' || p[1] != ')') return kind;
    } else {
        mapping* m = allocate_mapping(count / 2);
        v->type = T_MAPPING;
        v->subtype = 0;
        v->u.map = m;
        // The key is held by the value stack while it is inserted, which
        // may raise the mapping size error.
        push_number(0);
        for (int i = 0; i < count / 2; i++) {
            if (int err = read_position(&p, sp, kind, ':', true)) {
                pop_stack();
                return err;
            }
            svalue* slot = find_for_insert(m, sp, 1);
            free_svalue(sp);
            *sp = const0;
            if (int err = read_position(&p, slot, kind, ',', false)) {
                pop_stack();
                return err;
            }
        }
        pop_stack();
        if (p[0] != ']' || p[1] != ')') return kind;
    }
    *pp = p + 2;
    return 0;
}

}  // namespace

int restore_svalue(char* text, svalue* v) {
    *v = const0;
    char* p = text;
    char c = *p;
    if (c == '"') {
        size_t len;
        char* s = read_string_text(&p, &len);
        if (!s) return ROB_STRING_ERROR;
        set_string(v, s, len, false);
        return *p ? ROB_STRING_ERROR : 0;
    }
    if (c == '(') {
        if (!opens_composite(p)) return ROB_GENERAL_ERROR;
        sizes.clear();
        next_size = 0;
        int err = 0;
        if (!scan_composite(p, 1, &err)) return err;
        return read_composite(&p, v, false);
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        if (read_number(&p, v) || *p) return ROB_NUMERIC_ERROR;
        return 0;
    }
    return 0;
}

void restore_variable(svalue* result, char* text) {
    int err = restore_svalue(text, result);
    if (!err) return;
    free_svalue(result);
    *result = const0;
    if (err & ROB_GENERAL_ERROR) error("restore_object(): Illegal general format.\n");
    if (err & ROB_NUMERIC_ERROR) error("restore_object(): Illegal numeric format.\n");
    if (err & ROB_ARRAY_ERROR) error("restore_object(): Illegal array format.\n");
    if (err & ROB_MAPPING_ERROR) error("restore_object(): Illegal mapping format.\n");
    if (err & ROB_STRING_ERROR) error("restore_object(): Illegal string format.\n");
}

// ---------------------------------------------------------------------------
// Which variables a save file holds.

namespace {

// Calls fn(slot, own variable number, program) for every variable that a
// save file holds, in slot order; returns the number of program levels.
template <typename F>
int for_each_saved_variable(const program* prog, unsigned base, uint16_t mods, F& fn) {
    int levels = 1;
    for (int i = 0; i < prog->num_inherits; i++) {
        const inherit_entry& ie = prog->inherits[i];
        levels += for_each_saved_variable(ie.prog, base + ie.variable_offset,
                                          static_cast<uint16_t>(mods | ie.modifiers), fn);
    }
    if (mods & DECL_NOSAVE) return levels;
    unsigned own = base + prog->num_vars_total - prog->num_own_vars;
    for (int j = 0; j < prog->num_own_vars; j++) {
        if (prog->var_types[j] & DECL_NOSAVE) continue;
        if (!fn(own + (unsigned)j, j, prog)) break;
    }
    return levels;
}

void debug_perror(const char* what, const char* file) {
    if (file)
        debug_message("System Error: %s:%s:%s\n", what, file, std::strerror(errno));
    else
        debug_message("System Error: %s:%s\n", what, std::strerror(errno));
}

// "name" with a final ".c", then a final ".o" removed and ".o" added.
std::string save_file_name(const char* file) {
    std::string name = file;
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, ".c") == 0) name.resize(name.size() - 2);
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, ".o") == 0) name.resize(name.size() - 2);
    return name + ".o";
}

// Syncs the directory holding `path` (its entries: a rename just made).
// A file system that cannot sync a directory (EINVAL) has nothing to do.
bool sync_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = fsync(fd);
    int saved = errno;
    close(fd);
    errno = saved;
    return rc == 0 || saved == EINVAL;
}

// The temporary file of a save in progress: closed and removed unless the
// save completed (an error raised while writing leaves the old file).
struct temp_file {
    FILE* f = nullptr;
    std::string name;
    bool keep = false;
    ~temp_file() {
        if (f) std::fclose(f);
        if (!keep && !name.empty()) std::remove(name.c_str());
    }
};

// The current object during a restore, put back however the restore ends.
struct current_object_guard {
    object* saved;
    explicit current_object_guard(object* ob) : saved(current_object) { current_object = ob; }
    ~current_object_guard() { current_object = saved; }
};

struct object_ref_guard {
    object* ob;
    explicit object_ref_guard(object* o) : ob(o) { add_ref(ob, "restore_object"); }
    ~object_ref_guard() { free_object(ob, "restore_object"); }
};

struct malloc_guard {
    char* p;
    ~malloc_guard() { std::free(p); }
};

}  // namespace

int find_global_variable(const program* prog, const char* shared_name, uint16_t* type, int skip_nosave) {
    for (unsigned n = 0; n < prog->num_vars_total; n++) {
        if (variable_name(prog, n) != shared_name) continue;
        uint16_t t = variable_type(prog, n);
        if (skip_nosave && (t & DECL_NOSAVE)) continue;
        if (type) *type = t;
        return (int)n;
    }
    return -1;
}

int save_object(object* ob, const char* file, int save_zeros) {
    if (!ob || (ob->flags & O_DESTRUCTED)) return 0;
    std::string name = save_file_name(file);
    const char* checked = check_valid_path(name.c_str(), ob, "save_object", 1);
    if (!checked) error("Denied write permission in save_object().\n");
    std::string path = checked;

    // The full checked path plus ".tmp": never cut, so it cannot land on a
    // path that was not checked; a name the system refuses fails the open.
    temp_file tmp;
    tmp.name = path + ".tmp";
    tmp.f = std::fopen(tmp.name.c_str(), "w");
    std::string first = ob->name ? ob->name : "";
    size_t hash = first.rfind('#');
    if (hash != std::string::npos) first.resize(hash);
    if (first.size() < 2 || first.compare(first.size() - 2, 2, ".c") != 0) first += ".c";
    if (!tmp.f || std::fprintf(tmp.f, "#/%s\n", first.c_str()) < 0) {
        if (!tmp.f) tmp.name.clear();   // nothing was created
        error("Could not open /%s for a save.\n", (path + ".tmp").c_str());
    }

    int64_t result = 0;
    bool ok = true;
    std::string line;
    auto write_variable = [&](unsigned slot, int own, const program* p) {
        if (!ok) return false;
        const svalue* v = &ob->variables[slot];
        save_svalue_depth = 0;
        size_t size = svalue_save_size(v);
        const char* vname = p->var_names[own];
        size_t nlen = std::strlen(vname);
        line.resize(nlen + 1 + size);
        std::memcpy(line.data(), vname, nlen);
        line[nlen] = ' ';
        char* at = line.data() + nlen + 1;
        save_svalue(v, &at);
        size_t text = (size_t)(at - (line.data() + nlen + 1));
        if (!save_zeros && text == 1 && line[nlen + 1] == '0') return true;
        *at++ = '\n';
        size_t total = (size_t)(at - line.data());
        if (std::fwrite(line.data(), 1, total, tmp.f) != total) {
            debug_perror("save_object: fprintf", nullptr);
            ok = false;
            return false;
        }
        result += (int64_t)total;
        return true;
    };
    int levels = for_each_saved_variable(ob->prog, 0, 0, write_variable);
    result += levels;

    FILE* f = tmp.f;
    tmp.f = nullptr;
    // The new text reaches the disk before the rename makes it the save
    // file: a crash or power loss after the rename finds it whole.
    if (ok && sync_save_files && (std::fflush(f) != 0 || fsync(fileno(f)) != 0)) {
        debug_perror("save_object", path.c_str());
        ok = false;
    }
    if (std::fclose(f) != 0) {
        debug_perror("save_object", path.c_str());
        ok = false;
    }
    if (!ok) {
        debug_message("Failed to completely save file. Disk could be full.\n");
        return 0;   // the temporary file goes; the old save file stays
    }
    // rename() replaces the old file in one step: at every moment either
    // the old or the new save file is in place.
    if (std::rename(tmp.name.c_str(), path.c_str()) != 0) {
        debug_perror("save_object", path.c_str());
        debug_message("Failed to rename /%s to /%s\n", tmp.name.c_str(), path.c_str());
        debug_message("Failed to save object!\n");
        return 0;
    }
    tmp.keep = true;
    // The rename itself is an entry of the directory: synced too, or the
    // old file can come back after a power loss.
    if (sync_save_files && !sync_directory_of(path)) {
        debug_perror("save_object", path.c_str());
        debug_message("Failed to save object!\n");
        return 0;
    }
    return result > 0x7fffffff ? 0x7fffffff : (int)result;
}

void restore_object_from_line(object* ob, char* line, int keep) {
    if (*line == '#') return;
    char* space = std::strchr(line, ' ');
    if (!space || space - line >= 100) {
        debug_message("restore_object(): Illegal file format - 1 (%s).\n", line);
        return;
    }
    *space = 0;
    const char* name = line;
    char* value = space + 1;
    char* shared = findstring(name);
    int slot = shared ? find_global_variable(ob->prog, shared, nullptr, 1) : -1;
    int err;
    if (slot < 0) {
        push_number(0);
        err = restore_svalue(value, sp);
        if (!err) {
            share_and_push_string(name);
            apply("restore_lost_variable", ob, 2, ORIGIN_DRIVER);
            return;
        }
    } else if (keep) {
        push_number(0);
        err = restore_svalue(value, sp);
        if (!err) {
            free_svalue(&ob->variables[slot]);
            ob->variables[slot] = *sp--;
            return;
        }
    } else {
        // Cleared by the restore already, unless the file names the
        // variable twice.
        free_svalue(&ob->variables[slot]);
        ob->variables[slot] = const0;
        err = restore_svalue(value, &ob->variables[slot]);
        if (!err) return;
    }
    if (err & ROB_GENERAL_ERROR) error("restore_object(): Illegal general format while restoring %s.\n", name);
    if (err & ROB_NUMERIC_ERROR) error("restore_object(): Illegal numeric format while restoring %s.\n", name);
    if (err & ROB_ARRAY_ERROR) error("restore_object(): Illegal array format while restoring %s.\n", name);
    if (err & ROB_MAPPING_ERROR) error("restore_object(): Illegal mapping format while restoring %s.\n", name);
    if (err & ROB_STRING_ERROR) error("restore_object(): Illegal string format while restoring %s.\n", name);
    error("restore_object(): Illegal class format while restoring %s.\n", name);
}

int restore_object(object* ob, const char* file, int keep) {
    if (!ob || (ob->flags & O_DESTRUCTED)) return 0;
    std::string name = save_file_name(file);
    const char* checked = check_valid_path(name.c_str(), ob, "restore_object", 0);
    if (!checked) error("Denied read permission in restore_object().\n");
    std::string path = checked;

    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return 0;
    }
    // A buffer of this call's own: restore_lost_variable may run LPC code
    // that restores another object while this text is still being read.
    size_t size = (size_t)st.st_size;
    malloc_guard buf{static_cast<char*>(std::malloc(size + 1))};
    if (!buf.p) {
        close(fd);
        error("Out of memory\n");
    }
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buf.p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(fd);
    if (got == 0) return 0;
    buf.p[got] = 0;

    object_ref_guard hold(ob);
    current_object_guard as(ob);
    if (!keep) {
        auto clear = [&](unsigned slot, int, const program*) {
            free_svalue(&ob->variables[slot]);
            ob->variables[slot] = const0;
            return true;
        };
        for_each_saved_variable(ob->prog, 0, 0, clear);
    }
    char* p = buf.p;
    char* end = buf.p + got;
    while (p < end) {
        char* nl = static_cast<char*>(std::memchr(p, '\n', (size_t)(end - p)));
        char* line_end = nl ? nl : end;
        *line_end = 0;
        if (nl && line_end > p && line_end[-1] == '\r') {
            line_end[-1] = 0;
            debug_message("\nFixing return.\n");
        }
        restore_object_from_line(ob, p, keep);
        // LPC code run for a lost variable may have destructed the object.
        if (ob->flags & O_DESTRUCTED) break;
        p = line_end + 1;
    }
    return 1;
}
