// editor/ed_address.cpp - the address list before a command: numbers,
// ".", "$", marks, forward and backward searches, relative terms.
#include <cctype>
#include <string>

#include "editor/ed_buffer.h"
#include "vm/regexp.h"

// Turns the text in front of an editor command into line numbers in the session record.
// ed_get_addresses reads addresses through one_address, which takes a base from base_address and
// adds signed offsets; searches go through ed_pattern, which also keeps last_re for later empty
// patterns. The parsers advance the caller's pointer past what they consume, so the command letter
// is next. A command then applies its defaults with ed_default_range, and m and t read a second
// list with ed_get_destination, which leaves the first intact.
constexpr int NO_ADDRESS = -1;

regexp* ed_pattern(const char** p, char delim) {
    ed_buffer* b = current_ed_buffer;
    std::string pat;
    const char* s = *p;
    while (*s && *s != delim) {
        if (*s == '\\' && s[1]) {
            // An escaped delimiter stands for itself; other escapes are
            // the expression's own.
            if (s[1] != delim)
                pat.push_back('\\');
            pat.push_back(s[1]);
            s += 2;
            continue;
        }
        pat.push_back(*s++);
    }
    if (*s == delim)
        s++;
    *p = s;
    if (pat.empty())
        return b->last_re;
    regexp* re = regcomp(pat.c_str(), (b->flags & ED_EXCOMPAT) ? 1 : 0);
    if (!re)
        return nullptr;
    // The old expression is freed only after the new one has compiled, so a bad pattern leaves
    // last_re usable.
    regfree(b->last_re);
    b->last_re = re;
    return re;
}

// Searches from the line after (or before) the current one, wrapping.
static int search(const char** p, char delim, bool forward, int* err) {
    ed_buffer* b = current_ed_buffer;
    regexp* re = ed_pattern(p, delim);
    if (!re) {
        *err = b->last_re ? ED_ERR : ED_BAD_PAT;
        return NO_ADDRESS;
    }
    int n = last_line(b);
    int line = b->cur;
    for (int i = 0; i < n; i++) {
        line = forward ? (line >= n ? 1 : line + 1) : (line <= 1 ? n : line - 1);
        if (regexec(re, b->lines[static_cast<size_t>(line)].text.c_str()))
            return line;
        if (!ed_alive()) {
            *err = ED_SILENT_FAIL;
            return NO_ADDRESS;
        }
    }
    *err = ED_SEARCH_FAILED;
    return NO_ADDRESS;
}

static int number(const char** p) {
    long n = 0;
    while (std::isdigit(static_cast<unsigned char>(**p))) {
        // Further digits of a huge number are consumed but no longer added, and the result is
        // capped at 1000000000.
        if (n < 1000000000)
            n = n * 10 + (**p - '0');
        (*p)++;
    }
    return static_cast<int>(n > 1000000000 ? 1000000000 : n);
}

// One base address, or NO_ADDRESS; *err set on failure.
static int base_address(const char** p, int* err) {
    ed_buffer* b = current_ed_buffer;
    char c = **p;
    if (std::isdigit(static_cast<unsigned char>(c)))
        return number(p);
    switch (c) {
    case '.':
        (*p)++;
        return b->cur;
    case '$':
        (*p)++;
        return last_line(b);
    case '/':
    case '?':
        (*p)++;
        return search(p, c, c == '/', err);
    case '\'': {
        char m = (*p)[1];
        if (m < 'a' || m > 'z') {
            *err = ED_MARK_BAD;
            return NO_ADDRESS;
        }
        *p += 2;
        return b->marks[m - 'a'];
    }
    default:
        return NO_ADDRESS;
    }
}

// Off while a move or copy destination is read: one past the end is
// reported there instead of taken as the last line.
static bool clamp_to_last = true;

static int one_address(const char** p, int* err) {
    ed_buffer* b = current_ed_buffer;
    while (**p == ' ' || **p == '\t')
        (*p)++;
    int n = base_address(p, err);
    if (*err)
        return NO_ADDRESS;
    bool terms = false;
    while (**p == '+' || **p == '-') {
        if (n == NO_ADDRESS)
            n = b->cur;
        int sign = **p == '+' ? 1 : -1;
        (*p)++;
        int k = std::isdigit(static_cast<unsigned char>(**p)) ? number(p) : 1;
        n += sign * k;
        terms = true;
    }
    if (n == NO_ADDRESS)
        return n;
    if (terms && n < 1)
        n = 1;
    if (n > last_line(b) && clamp_to_last)
        n = last_line(b);
    return n;
}

int ed_get_addresses(const char** p) {
    ed_buffer* b = current_ed_buffer;
    int saved = b->cur;
    b->nlines = 0;
    b->line1 = b->line2 = b->cur;
    for (;;) {
        int err = ED_OK;
        int n = one_address(p, &err);
        if (err) {
            b->cur = saved;
            return err;
        }
        if (n == NO_ADDRESS)
            break;
        // Later addresses push earlier ones out: "1,5,9" ends with line1 5 and line2 9, and the
        // count is cut to 2 below.
        b->line1 = b->line2;
        b->line2 = n;
        b->nlines++;
        if (**p == ',' || **p == ';') {
            // After ';' the next address counts from this one, so "5;+2" means 5 to 7. A later
            // failure puts cur back; success leaves it moved.
            if (**p == ';')
                b->cur = n;
            (*p)++;
            continue;
        }
        break;
    }
    if (b->nlines > 2)
        b->nlines = 2;
    // With one address line1 still holds the old current line, so it is set to make a range of one
    // line.
    if (b->nlines == 1)
        b->line1 = b->line2;
    return ED_OK;
}

int ed_default_range(int def1, int def2) {
    ed_buffer* b = current_ed_buffer;
    if (b->nlines == 0) {
        b->line1 = def1;
        b->line2 = def2;
    }
    // The upper end is not tested here; a caller whose default can pass the last line, such as
    // join_lines, tests it itself.
    if (b->line1 > b->line2 || b->line1 <= 0)
        return ED_BAD_RANGE;
    return ED_OK;
}

int ed_get_destination(const char** p, int* dest) {
    ed_buffer* b = current_ed_buffer;
    int l1 = b->line1, l2 = b->line2, given = b->nlines;
    clamp_to_last = false;
    int r = ed_get_addresses(p);
    clamp_to_last = true;
    *dest = b->nlines ? b->line2 : -1;
    b->line1 = l1;
    b->line2 = l2;
    b->nlines = given;
    return r;
}
