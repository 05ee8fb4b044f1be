// editor/ed_commands.cpp - the editor's commands on lines: printing,
// input, delete, join, mark, move, copy, options, files and quitting.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/ed_buffer.h"
#include "net/comm.h"
#include "values/stack.h"
#include "world/master.h"
#include "values/object.h"

void ed_insert_after(int after, const std::string& text) {
    ed_buffer* b = current_ed_buffer;
    ed_line l;
    l.text = text;
    b->lines.insert(b->lines.begin() + after + 1, l);
    for (int& m : b->marks)
        if (m > after)
            m++;
}

// Removes lines from..to, both included; from = to + 1 removes nothing, which lets e clear an
// empty buffer with the range 1..0.
void ed_delete(int from, int to) {
    ed_buffer* b = current_ed_buffer;
    b->lines.erase(b->lines.begin() + from, b->lines.begin() + to + 1);
    int gone = to - from + 1;
    // Marks below the gap close up and marks inside it are unset: deleting 3 to 5 turns a mark on
    // 7 into 4 and one on 4 into 0, and leaves one on 2 alone.
    for (int& m : b->marks) {
        if (m > to)
            m -= gone;
        else if (m >= from)
            m = 0;
    }
}

// One line as shown: tabs expanded, control bytes as ^X, "$" in list form.
// The text grows as needed, so a long line is never cut or garbled.
void ed_print_line(int n, bool list) {
    ed_buffer* b = current_ed_buffer;
    std::string out;
    if (b->flags & ED_NUMBER) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d  ", n);
        out = num;
    }
    // The column counts from the start of the text, not from the number prefix, so tab stops fall
    // in the same places with numbering on or off.
    size_t col = 0;
    for (unsigned char c : b->lines[static_cast<size_t>(n)].text) {
        if (c == '\t' && !list) {
            // The loop runs at least once, so a tab at column 3 gives 5 spaces and one at column 8
            // gives 8.
            do {
                out.push_back(' ');
                col++;
            } while (col % 8);
        } else if (c < 32 || c == 127) {
            out.push_back('^');
            // A control byte is shown as the letter 64 above it: in list form a tab, 9, becomes
            // ^I, since 9 + 64 is 73.
            out.push_back(c == 127 ? '?' : static_cast<char>((c & 31) + 64));
            col += 2;
        } else {
            out.push_back(static_cast<char>(c));
            col++;
        }
    }
    if (list)
        out.push_back('$');
    out.push_back('\n');
    ed_out(out.c_str());
}

// Cuts the range to the lines that exist, so callers such as window may pass ends outside the
// buffer. cur follows the lines printed and stays put when the range is empty.
int ed_print(int from, int to, bool list) {
    ed_buffer* b = current_ed_buffer;
    if (to > last_line(b))
        to = last_line(b);
    if (from < 1)
        from = 1;
    for (int n = from; n <= to; n++) {
        ed_print_line(n, list || (b->flags & ED_LIST));
        b->cur = n;
    }
    return ED_OK;
}

static void skip_blanks(const char** p) {
    while (**p == ' ' || **p == '\t')
        (*p)++;
}

// The rest of the command line must be empty.
static bool at_end(const char** p) {
    skip_blanks(p);
    return **p == '\0';
}

// Puts the session into input mode with new text to go after line `after`; 0 means before the
// first line. The a, i and c commands differ just in the line they pass.
static int start_input(int after, bool invert_autoindent) {
    ed_buffer* b = current_ed_buffer;
    b->cur = after;
    b->appending = true;
    bool ai = (b->flags & ED_AUTOINDENT) != 0;
    b->input_autoindent = invert_autoindent ? !ai : ai;
    b->leading_blanks = 0;
    // The carried indentation starts from the line above the new text. The head entry has no text
    // to copy it from, so input at the top starts at 0.
    if (b->input_autoindent && after > 0)
        b->leading_blanks = ed_blank_width(b->lines[static_cast<size_t>(after)].text);
    set_prompt("");
    return ED_OK;
}

// Shared by d and c. It leaves line1 as it was, because c still needs it to place the new text.
static int delete_range(bool print_after) {
    ed_buffer* b = current_ed_buffer;
    int r = ed_default_range(b->cur, b->cur);
    if (r)
        return r;
    if (last_line(b) == 0)
        return ED_BAD_RANGE;
    ed_delete(b->line1, b->line2);
    ed_set_changed();
    // cur becomes the line that moved up into the gap, or the new last line when the tail went:
    // deleting 9 to 10 of 10 lines leaves cur at 8, and deleting everything leaves 0.
    b->cur = b->line1 > last_line(b) ? last_line(b) : b->line1;
    if (print_after && (b->flags & ED_DPRINT) && b->cur > 0)
        ed_print_line(b->cur, (b->flags & ED_LIST) != 0);
    return ED_OK;
}

static int join_lines() {
    ed_buffer* b = current_ed_buffer;
    int r = ed_default_range(b->cur, b->cur + 1);
    if (r)
        return r;
    // The default range ends at cur + 1, so a plain j on the last line is refused here.
    if (b->line2 > last_line(b))
        return ED_BAD_RANGE;
    std::string joined;
    for (int n = b->line1; n <= b->line2; n++)
        joined += b->lines[static_cast<size_t>(n)].text;
    // The length is checked before anything is deleted, so a refused join leaves the lines and
    // marks untouched.
    if (joined.size() > ED_MAXLINE) {
        ed_out("line too long\n");
        return ED_SILENT_FAIL;
    }
    // The first line is kept and given the joined text, so a mark on it survives, while marks on
    // the lines folded into it are unset. With one address the range is empty and nothing is
    // deleted.
    ed_delete(b->line1 + 1, b->line2);
    b->lines[static_cast<size_t>(b->line1)].text = joined;
    b->cur = b->line1;
    ed_set_changed();
    return ED_OK;
}

// m and t: the destination address after the command letter.
static int move_or_copy(const char** p, bool move) {
    ed_buffer* b = current_ed_buffer;
    int r = ed_default_range(b->cur, b->cur);
    if (r)
        return r;
    int l1 = b->line1, l2 = b->line2;
    int dest;
    r = ed_get_destination(p, &dest);
    if (r)
        return r;
    if (dest == -1)
        return ED_BAD_DEST;
    if (!at_end(p))
        return ED_SYNTAX;
    // The destination is not cut to the last line as other addresses are, so one past the end
    // reaches this test and is refused.
    if (dest < 0 || dest > last_line(b))
        return ED_BAD_LINE;
    if (move && dest >= l1 && dest < l2)
        return ED_BAD_RANGE;
    // The block is copied out first, because erasing from or inserting into the vector would
    // invalidate references to its own lines. The g and v marks are cleared on the copies.
    std::vector<ed_line> block(b->lines.begin() + l1, b->lines.begin() + l2 + 1);
    for (ed_line& l : block)
        l.mark = false;
    int count = l2 - l1 + 1;
    if (move) {
        // Destinations from l1 to l2 - 1 were refused above, so this catches a move to just after
        // the block's own last line; the buffer is not set as changed.
        if (dest >= l1 && dest <= l2)
            return ED_OK;   // onto itself
        // Marks follow their lines: replay the move on the line numbers.
        std::vector<int> order(b->lines.size());
        // order lists old line numbers in their new order, and now is its inverse. For 2,3m5 in 6
        // lines, order becomes 0 1 4 5 2 3 6, so a mark on 2 moves to 4 and one on 4 moves to 2.
        for (size_t i = 0; i < order.size(); i++)
            order[i] = static_cast<int>(i);
        std::vector<int> moved(order.begin() + l1, order.begin() + l2 + 1);
        order.erase(order.begin() + l1, order.begin() + l2 + 1);
        b->lines.erase(b->lines.begin() + l1, b->lines.begin() + l2 + 1);
        // The destination was counted with the block still in place, so it drops by the block's
        // length once the block is gone: in 2,3m5 it goes from 5 to 3, and cur ends on 5.
        if (dest > l2)
            dest -= count;
        order.insert(order.begin() + dest + 1, moved.begin(), moved.end());
        std::vector<int> now(order.size());
        for (size_t i = 0; i < order.size(); i++)
            now[static_cast<size_t>(order[i])] = static_cast<int>(i);
        for (int& m : b->marks)
            if (m > 0 && static_cast<size_t>(m) < now.size())
                m = now[static_cast<size_t>(m)];
        b->lines.insert(b->lines.begin() + dest + 1, block.begin(), block.end());
        b->cur = dest + count;
        ed_set_changed();
        return ED_OK;
    }
    b->lines.insert(b->lines.begin() + dest + 1, block.begin(), block.end());
    // Marks stay with the original lines, not the copies: 2,3t0 shifts a mark on 2 to 4, and cur
    // ends on 2, the last copied line.
    for (int& m : b->marks)
        if (m > dest)
            m += count;
    b->cur = dest + count;
    ed_set_changed();
    return ED_OK;
}

// One word of the set command. The new flags are the old ones masked with keep, then joined with
// set, so an "on" entry sets its bit and a "no" entry clears it.
struct option_entry {
    const char* name;
    int keep;   // bits kept
    int set;    // bits set
};

static const option_entry tbl[] = {
    {"number", ~ED_NUMBER, ED_NUMBER},          {"nonumber", ~ED_NUMBER, 0},
    {"list", ~ED_LIST, ED_LIST},                {"nolist", ~ED_LIST, 0},
    {"print", ~ED_PRINT, ED_PRINT},             {"noprint", ~ED_PRINT, 0},
    {"eightbit", ~ED_EIGHTBIT, ED_EIGHTBIT},    {"noeightbit", ~ED_EIGHTBIT, 0},
    {"autoindent", ~ED_AUTOINDENT, ED_AUTOINDENT}, {"noautoindent", ~ED_AUTOINDENT, 0},
    {"excompatible", ~ED_EXCOMPAT, ED_EXCOMPAT}, {"noexcompatible", ~ED_EXCOMPAT, 0},
    {"dprint", ~ED_DPRINT, ED_DPRINT},          {"nodprint", ~ED_DPRINT, 0},
    {"verbose", ~ED_VERBOSE, ED_VERBOSE},       {"noverbose", ~ED_VERBOSE, 0},
};

static int set_command(const char** p) {
    ed_buffer* b = current_ed_buffer;
    skip_blanks(p);
    if (!**p) {
        ed_printf("ed version %d.%d\n", ED_VERSION / 100, ED_VERSION % 100);
        std::string line;
        for (const option_entry& o : tbl) {
            // The "no" entries set no bit, so skipping them lists each option once.
            if (!o.set)
                continue;
            char item[40];
            std::snprintf(item, sizeof item, "%s:%s ", o.name, (b->flags & o.set) ? "on" : "off");
            line += item;
        }
        ed_out(line.c_str());
        ed_printf("\nshiftwidth:%d\n", b->shiftwidth);
        return ED_OK;
    }
    std::string word;
    while (**p && **p != ' ' && **p != '\t')
        word.push_back(*(*p)++);
    if (word.size() > 15) {
        ed_out("Too long argument to 'set'!\n");
        return ED_SILENT_FAIL;
    }
    if (word == "shiftwidth") {
        skip_blanks(p);
        if (!std::isdigit(static_cast<unsigned char>(**p)) || !at_end((++*p, p)))
            return ED_SET_FAILED;
        b->shiftwidth = (*p)[-1] - '0';
        return ED_OK;
    }
    if (word == "save") {
        if (b->restricted)
            return ED_SET_FAILED;
        push_object(current_editor);
        // Options and shiftwidth share one number, the width in the low 4 bits: the starting
        // values, eightbit and width 4, give 0x84.
        push_number((b->flags & ED_OPTION_BITS) | b->shiftwidth);
        svalue* r = safe_apply_master_ob(APPLY_SAVE_ED_SETUP, 2);
        if (!ed_alive())
            return ED_SILENT_FAIL;
        // A master without this apply counts as success, while a null result or the number 0 is
        // reported as a failed set.
        if (r == master_absent)
            return ED_OK;
        if (!r || (r->type == T_NUMBER && r->u.number == 0))
            return ED_SET_FAILED;
        return ED_OK;
    }
    for (const option_entry& o : tbl) {
        if (word == o.name) {
            b->flags = (b->flags & o.keep) | o.set;
            return ED_OK;
        }
    }
    return ED_SET_FAILED;
}

// z and Z: a window around the addressed line.
static int window(const char** p, int size) {
    ed_buffer* b = current_ed_buffer;
    int at = b->nlines ? b->line2 : b->cur;
    int from, to;
    char how = **p;
    if (how == '-') {
        from = at - size;
        to = at;
        (*p)++;
    } else if (how == '.') {
        from = at - (size / 2 + 1);
        to = at + size / 2;
        (*p)++;
    } else {
        if (how == '+')
            (*p)++;
        from = at;
        to = at + size;
    }
    if (!at_end(p))
        return ED_SYNTAX;
    if (last_line(b) == 0)
        return ED_EOF;
    return ed_print(from < 1 ? 1 : from, to, false);
}

// Just returns a code. Unsaved changes give ED_CHANGED unless forced, and ED_QUIT asks the caller
// to end the session.
static int quit(bool force) {
    ed_buffer* b = current_ed_buffer;
    if (b->changed && !force)
        return ED_CHANGED;
    return ED_QUIT;
}

// e, E, f, r, w, W, x: the file commands.
static int file_command(char c, const char** p) {
    ed_buffer* b = current_ed_buffer;
    std::string name;
    bool named = false;
    int r;
    switch (c) {
    case 'e':
    case 'E':
        if (b->nlines)
            return ED_NO_ADDR;
        if (b->restricted)
            return ED_RESTRICTED;
        if (c == 'e' && b->changed)
            return ED_CHANGED;
        r = ed_file_name(p, false, &name, &named);
        if (r)
            return r;
        // The old text goes only after the name has passed its checks, so a refused name costs
        // nothing. The result of the read is not tested: an unreadable file leaves an empty buffer
        // under the new name.
        ed_delete(1, last_line(b));
        for (int& m : b->marks)
            m = 0;
        b->fname = name;
        ed_read_file(name.c_str(), 0);
        if (!ed_alive())
            return ED_SILENT_FAIL;
        b->changed = false;
        b->cur = last_line(b) > 0 ? 1 : 0;
        return ED_OK;
    case 'f':
        if (b->nlines)
            return ED_NO_ADDR;
        skip_blanks(p);
        if (!**p) {
            ed_printf("/%s\n", b->fname.c_str());
            return ED_OK;
        }
        if (b->restricted)
            return ED_RESTRICTED;
        r = ed_file_name(p, false, &name, &named);
        if (r)
            return r;
        b->fname = name;
        return ED_OK;
    case 'r':
        if (b->restricted)
            return ED_RESTRICTED;
        if (b->nlines == 0)
            b->line2 = last_line(b);
        r = ed_file_name(p, false, &name, &named);
        if (r)
            return r;
        {
            int at = b->line2;
            int before = last_line(b);
            ed_read_file(name.c_str(), at);
            if (!ed_alive())
                return ED_SILENT_FAIL;
            if (last_line(b) != before) {
                b->cur = at + (last_line(b) - before);
                ed_set_changed();
            }
        }
        return ED_OK;
    case 'w':
    case 'W':
    case 'x': {
        if (c == 'x' && b->nlines)
            return ED_NO_ADDR;
        if (c == 'x' && b->in_global)
            return ED_ERR;
        if (c != 'x') {
            // For an empty buffer the default range is 1 to 0, which ed_default_range refuses;
            // that refusal is ignored so an empty file can still be written.
            r = ed_default_range(1, last_line(b));
            if (r && last_line(b) > 0)
                return r;
        } else {
            b->line1 = 1;
            b->line2 = last_line(b);
        }
        skip_blanks(p);
        if (**p && (b->restricted || c == 'x'))
            return c == 'x' ? ED_SYNTAX : ED_RESTRICTED;
        r = ed_file_name(p, true, &name, &named);
        if (r)
            return r;
        // Writing under another name does not rename the buffer; the name is adopted only when
        // there was none.
        if (b->fname.empty())
            b->fname = name;
        r = ed_write_file(b->line1, b->line2, name.c_str(), c == 'W');
        if (!ed_alive())
            return ED_SILENT_FAIL;
        if (r)
            return r;
        b->changed = false;
        // Reached only after a successful write has cleared the changed flag, so x quits here,
        // while a failed write has already returned and keeps the session open.
        return c == 'x' ? quit(false) : ED_OK;
    }
    }
    return ED_UNKNOWN;
}

int ed_command(const char** p, bool global) {
    ed_buffer* b = current_ed_buffer;
    b->in_global = global;
    skip_blanks(p);
    char c = **p;
    // The terminator is not stepped over, so an empty command leaves the pointer on it.
    if (c)
        (*p)++;
    int r;
    switch (c) {
    case '\0':
        // An empty command steps to the next line and prints it, or reports the end. One address
        // goes to that line and prints it, and two print the range.
        if (b->nlines == 0) {
            if (b->cur + 1 > last_line(b))
                return ED_EOF;
            b->cur++;
            ed_print_line(b->cur, (b->flags & ED_LIST) != 0);
            return ED_OK;
        }
        if (b->line2 < 1 || b->line2 > last_line(b))
            return ED_BAD_LINE;
        if (b->nlines == 1) {
            b->cur = b->line2;
            ed_print_line(b->cur, (b->flags & ED_LIST) != 0);
            return ED_OK;
        }
        if ((r = ed_default_range(b->cur, b->cur)))
            return r;
        return ed_print(b->line1, b->line2, false);
    case '=':
        if (!at_end(p))
            return ED_SYNTAX;
        ed_printf("%d\n", b->nlines ? b->line2 : b->cur);
        return ED_OK;
    case 'a':
    case 'o':
    case 'A':
        if (!at_end(p))
            return ED_SYNTAX;
        return start_input(b->nlines ? b->line2 : b->cur, c == 'A');
    case 'i':
    case 'O': {
        if (!at_end(p))
            return ED_SYNTAX;
        int at = b->nlines ? b->line2 : b->cur;
        return start_input(at == 0 ? last_line(b) : at - 1, false);
    }
    case 'c':
        if (!at_end(p))
            return ED_SYNTAX;
        if ((r = delete_range(false)))
            return r;
        return start_input(b->line1 - 1, false);
    case 'd':
        if (!at_end(p))
            return ED_SYNTAX;
        return delete_range(true);
    case 'e':
    case 'E':
    case 'f':
    case 'r':
    case 'w':
    case 'W':
    case 'x':
        return file_command(c, p);
    case 'h':
        if (b->nlines)
            return ED_NO_ADDR;
        skip_blanks(p);
        ed_help(*p);
        return ED_OK;
    case 'I':
        if (b->nlines)
            return ED_NO_ADDR;
        if (!at_end(p))
            return ED_SYNTAX;
        return ed_indent();
    case 'j':
        if (!at_end(p))
            return ED_SYNTAX;
        return join_lines();
    case 'k': {
        if (b->nlines > 1)
            return ED_ONE_ADDR;
        skip_blanks(p);
        char m = **p;
        if (m < 'a' || m > 'z')
            return ED_MARK_BAD;
        (*p)++;
        if (!at_end(p))
            return ED_SYNTAX;
        b->marks[m - 'a'] = b->nlines ? b->line2 : b->cur;
        return ED_OK;
    }
    case 'l':
    case 'p':
    case 'P':
        if (!at_end(p))
            return ED_SYNTAX;
        if ((r = ed_default_range(b->cur, b->cur)))
            return r;
        if (last_line(b) == 0)
            return ED_BAD_RANGE;
        return ed_print(b->line1, b->line2, c == 'l');
    case 'm':
    case 't':
        return move_or_copy(p, c == 'm');
    case 'n':
        if (!at_end(p))
            return ED_SYNTAX;
        b->flags ^= ED_NUMBER;
        ed_printf("number %s, list %s\n", (b->flags & ED_NUMBER) ? "on" : "off",
                  (b->flags & ED_LIST) ? "on" : "off");
        return ED_OK;
    case 'q':
    case 'Q':
        if (b->nlines)
            return ED_NO_ADDR;
        if (!at_end(p))
            return ED_SYNTAX;
        return quit(c == 'Q');
    case 's':
        // The word "set" counts only when a blank or the end follows; anything else after the s is
        // left to ed_substitute.
        if (!std::strncmp(*p, "et", 2) && ((*p)[2] == '\0' || (*p)[2] == ' ' || (*p)[2] == '\t')) {
            if (b->nlines)
                return ED_NO_ADDR;
            *p += 2;
            return set_command(p);
        }
        return ed_substitute(p);
    case 'z':
        return window(p, 21);
    case 'Z':
        return window(p, 41);
    default:
        return ED_UNKNOWN;
    }
}
