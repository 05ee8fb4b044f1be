// editor/ed_subst.cpp - substitution (s) and the global commands g and v.
#include <cstring>
#include <string>

#include "editor/ed_buffer.h"
#include "vm/regexp.h"

// The replacement text up to the delimiter, with the editor's escapes
// turned into bytes and the template escapes ("\&", "\1".."\9", "\\")
// kept for regsub.  False when it is missing or too long.
static bool replacement(const char** p, char delim, std::string* out) {
    // The scan works on a copy of the pointer; *p moves only on success, to just past the closing
    // delimiter.
    const char* s = *p;
    while (*s && *s != delim) {
        if (*s != '\\') {
            out->push_back(*s++);
            continue;
        }
        char c = s[1];
        if (!c)
            return false;
        s += 2;
        if (c == '&' || (c >= '1' && c <= '9') || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (c == '0') {
            int v = 0;
            // Up to three octal digits follow the "\0": "\0101" is 1*64 + 0*8 + 1 = 65, an 'A'.
            for (int i = 0; i < 3 && *s >= '0' && *s <= '7'; i++)
                v = v * 8 + (*s++ - '0');
            if (v == 0)
                return false;   // a zero byte cannot be in a line
            // A character given by its code is meant literally, but a bare '&' would be taken by
            // regsub as the whole match. "\046" is 38, the '&', and is stored with a backslash.
            if (v == '&' || v == '\\')
                out->push_back('\\');
            out->push_back(static_cast<char>(v));
        } else if (c == 'b') {
            out->push_back('\b');
        } else if (c == 'n') {
            out->push_back('\n');
        } else if (c == 'r') {
            out->push_back('\r');
        } else if (c == 't') {
            out->push_back('\t');
        } else {
            if (c == delim || c == '&')
                out->push_back('\\');
            out->push_back(c);
        }
        if (out->size() > ED_MAXLINE)
            return false;
    }
    if (*s != delim)
        return false;
    *p = s + 1;
    return out->size() <= ED_MAXLINE;
}

// Replaces the matches in one line; 1 when it changed, 0 when not, -1
// when the result would be too long or the template failed.
static int substitute_line(regexp* re, const std::string& tmpl, bool every, std::string* line) {
    std::string text = *line, result;
    const char* subject = text.c_str();
    const char* s = subject;
    bool changed = false;
    char piece[ED_MAXLINE + 2];
    // The second condition gives an empty line one try, so a pattern that matches nothing at all
    // can still apply to it.
    while (*s || s == subject) {
        if (!regexec(re, s))
            break;
        if (!ed_alive())
            return -1;
        result.append(s, static_cast<size_t>(re->startp[0] - s));
        char* end = regsub(re, tmpl.c_str(), piece, sizeof piece);
        if (!end)
            return -1;
        result.append(piece, static_cast<size_t>(end - piece));
        changed = true;
        if (result.size() > ED_MAXLINE)
            return -1;
        const char* next = re->endp[0];
        // Without this step the search would find the same empty match again for ever. Replacing
        // x* by '-' with 'g' in "ab" gives "-a", then "-a-b", and stops at the end of the text.
        if (next == re->startp[0]) {
            // An empty match: keep one character and go on after it.
            if (!*next) {
                s = next;
                break;
            }
            result.push_back(*next++);
        }
        s = next;
        // regexec treats s as the start of a string, so an anchored pattern would match again at
        // each new s. Stopping here turns "aaa" into "baa" for s/^a/b/g.
        if (!every || re->reganch || !*s)
            break;
    }
    if (!changed)
        return 0;
    // s stands just after the last match, so this adds the untouched rest of the line.
    result += s;
    if (result.size() > ED_MAXLINE)
        return -1;
    *line = result;
    return 1;
}

int ed_substitute(const char** p) {
    ed_buffer* b = current_ed_buffer;
    int r = ed_default_range(b->cur, b->cur);
    if (r)
        return r;
    char delim = **p;
    if (!delim || delim == ' ' || delim == '\n')
        return ED_BAD_PAT;
    (*p)++;
    bool had_re = b->last_re != nullptr;
    // An empty pattern, as in s//text/, is accepted only when an earlier pattern is there to stand
    // in for it.
    if (**p == delim && !had_re)
        return ED_BAD_PAT;
    regexp* re = ed_pattern(p, delim);
    if (!re)
        return had_re || !**p ? ED_ERR : ED_BAD_PAT;
    // When the character before *p is not the delimiter, the command ended inside the pattern.
    if ((*p)[-1] != delim)
        return ED_BAD_SUB;   // no replacement part
    std::string tmpl;
    if (!replacement(p, delim, &tmpl))
        return ED_BAD_SUB;
    bool every = false, print = false;
    // The flags may come in either order with blanks between them. They are checked before the
    // first line is changed, so a syntax error leaves the buffer alone.
    for (; **p; (*p)++) {
        if (**p == 'g')
            every = true;
        else if (**p == 'p')
            print = true;
        else if (**p != ' ' && **p != '\t')
            return ED_SYNTAX;
    }
    if (last_line(b) == 0)
        return ED_SUB_FAILED;
    int changed = 0, last_changed = 0;
    for (int n = b->line1; n <= b->line2 && n <= last_line(b); n++) {
        std::string text = b->lines[static_cast<size_t>(n)].text;
        int got = substitute_line(re, tmpl, every, &text);
        // The session must be checked before b is used again. The match ran on a copy of the line,
        // so that text does not depend on the buffer.
        if (!ed_alive())
            return ED_SILENT_FAIL;
        // Lines changed earlier in the range stay changed.
        if (got < 0)
            return ED_SUB_FAILED;
        if (got == 0)
            continue;
        // A "\n" in the replacement splits the line.
        size_t nl;
        b->lines[static_cast<size_t>(n)].text = text.substr(0, text.find('\n'));
        size_t from = text.find('\n');
        while (from != std::string::npos) {
            nl = text.find('\n', from + 1);
            std::string part = text.substr(from + 1, nl == std::string::npos ? std::string::npos : nl - from - 1);
            ed_insert_after(n, part);
            n++;
            b->line2++;
            from = nl;
        }
        changed++;
        last_changed = n;
        b->cur = n;
        ed_set_changed();
        if (print)
            ed_print_line(n, (b->flags & ED_LIST) != 0);
    }
    // No match in the whole range is a failure, and under g or v this result also stops the
    // remaining lines.
    if (!changed)
        return ED_SUB_FAILED;
    if (changed == 1 && (b->flags & ED_PRINT) && !print)
        ed_print_line(last_changed, (b->flags & ED_LIST) != 0);
    return ED_OK;
}

int ed_global(const char** p, bool keep_matching) {
    ed_buffer* b = current_ed_buffer;
    if (b->in_global)
        return ED_ERR;
    int r = ed_default_range(1, last_line(b));
    if (r)
        return r;
    char delim = **p;
    if (!delim || delim == ' ')
        return ED_BAD_PAT;
    (*p)++;
    regexp* re = ed_pattern(p, delim);
    if (!re)
        return ED_BAD_PAT;
    // Lines are chosen before a command runs, because commands shift line numbers while a mark
    // stays with its line. Lines outside the range are written too, which clears old marks.
    for (int n = 1; n <= last_line(b); n++) {
        bool in_range = n >= b->line1 && n <= b->line2;
        bool match = in_range && regexec(re, b->lines[static_cast<size_t>(n)].text.c_str());
        if (!ed_alive())
            return ED_SILENT_FAIL;
        // in_range is needed again for v: a line outside the range has match false, which would
        // equal keep_matching.
        b->lines[static_cast<size_t>(n)].mark = in_range && match == keep_matching;
    }
    std::string command = *p;
    r = ED_OK;
    for (int n = 1; n <= last_line(b);) {
        if (!b->lines[static_cast<size_t>(n)].mark) {
            n++;
            continue;
        }
        b->lines[static_cast<size_t>(n)].mark = false;
        b->cur = n;
        // Parsing starts afresh from the copy for each line, so relative addresses are worked out
        // from the new current line.
        const char* c = command.c_str();
        r = ed_get_addresses(&c);
        if (r == ED_OK)
            r = ed_command(&c, true);
        if (!ed_alive())
            return ED_SILENT_FAIL;
        b->in_global = false;
        if (r != ED_OK)
            break;
        // The command may have moved or removed lines: look again from the top.
        n = 1;
    }
    // After an error some lines can still be marked; they are cleared here.
    for (ed_line& l : b->lines)
        l.mark = false;
    return r;
}
