// efuns/sprintf.cpp - the format engine and the sprintf/printf efuns.
//
// Every call gets a state on the stack of states; an error-handler value on
// the value stack releases it whichever way the call ends, so a state and
// everything it owns (output, pending columns and tables, the %O text) is
// freed by the unwinding of an error as well.  Column and table entries
// keep private copies of their text and pad: the %O text they may come from
// is released after each conversion.
#include "efuns/sprintf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/efun_table.h"
#include "values/outbuf.h"
#include "values/svalue_to_string.h"
#include "values/array.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/simulate.h"

namespace {

// Conversion (low four bits) and modifiers of one % directive.
constexpr int CONV_MASK    = 0xf;
constexpr int CONV_INVALID = 1;
constexpr int CONV_O       = 3;
constexpr int CONV_S       = 4;
constexpr int CONV_D       = 8;
constexpr int CONV_C       = 9;
constexpr int CONV_OCT     = 10;
constexpr int CONV_X       = 11;
constexpr int CONV_XX      = 12;
constexpr int CONV_F       = 13;
constexpr int FL_CENTRE    = 0x10;
constexpr int FL_LEFT      = 0x20;
constexpr int FL_SPACE     = 0x40;
constexpr int FL_PLUS      = 0x80;
constexpr int FL_ARRAY     = 0x100;
constexpr int FL_COLUMN    = 0x200;
constexpr int FL_TABLE     = 0x400;

// Error codes of sprintf_error.
constexpr int ERR_BUFF_SIZE   = 1;
constexpr int ERR_TO_FEW_ARGS = 2;
constexpr int ERR_INVALID_STAR = 3;
constexpr int ERR_PRES_EXPECTED = 4;
constexpr int ERR_INVALID_FORMAT_STR = 5;
constexpr int ERR_INCORRECT_ARG_S = 6;
constexpr int ERR_CST_REQUIRES_FS = 7;
constexpr int ERR_UNEXPECTED_EOS = 11;
constexpr int ERR_NULL_PS = 12;
constexpr int ERR_ARRAY_EXPECTED = 13;

struct table_line {
    int start;   // offset in the entry's text
    int len;
};

// One pending column (=) or table (#) of the current output line.
struct layout_entry {
    bool is_table;
    char* text;            // private copy of the whole text
    const char* pos;       // column: the rest still to be printed
    table_line* lines;     // table: every line of the text
    int* col_next;         // table: per column, its next line
    int* col_end;          // table: per column, one past its last line
    int ncols;             // table: number of columns
    char* pad;             // private copy of the pad, or null (spaces)
    int padlen;
    int start;             // output column where the entry began
    int size;              // column: field size; table: width of one column
    int remainder;         // table: width left after the columns
    int prec;              // column: wrap width
    int flags;
    layout_entry* next;
};

struct sprintf_state_t {
    outbuffer_t out;
    layout_entry* layout;   // pending entries in the order they were started
    int cur_arg;            // value in use, from 0; -1 before the first
    outbuffer_t otext;      // the %O text of the conversion in progress
    sprintf_state_t* prev;  // the state this one interrupted
};

sprintf_state_t* sprintf_state = nullptr;
// A released state kept for the next call, so that most calls allocate
// nothing but their output.
sprintf_state_t* spare_state = nullptr;

void free_entry(layout_entry* e) {
    std::free(e->text);
    std::free(e->lines);
    std::free(e->col_next);
    std::free(e->col_end);
    std::free(e->pad);
    std::free(e);
}

// The routine of the error-handler value: releases the innermost state.
void pop_sprintf_state(svalue*) {
    sprintf_state_t* st = sprintf_state;
    if (!st) return;
    sprintf_state = st->prev;
    outbuf_free(&st->out);
    outbuf_free(&st->otext);
    while (st->layout) {
        layout_entry* e = st->layout;
        st->layout = e->next;
        free_entry(e);
    }
    if (!spare_state)
        spare_state = st;
    else
        std::free(st);
}

void* xmalloc(size_t n) {
    void* p = std::calloc(1, n ? n : 1);
    if (!p) error("Out of memory\n");
    return p;
}

[[noreturn]] void sprintf_error(int code) {
    const char* msg;
    switch (code) {
    case ERR_BUFF_SIZE: msg = "BUFF_SIZE overflowed..."; break;
    case ERR_TO_FEW_ARGS: msg = "More arguments specified than passed."; break;
    case ERR_INVALID_STAR: msg = "Incorrect argument type to *."; break;
    case ERR_PRES_EXPECTED: msg = "Expected precision not found."; break;
    case ERR_INVALID_FORMAT_STR: msg = "Error in format string."; break;
    case ERR_INCORRECT_ARG_S: msg = "Incorrect argument to type %%s."; break;
    case ERR_CST_REQUIRES_FS: msg = "Column/table mode requires a field size."; break;
    case ERR_UNEXPECTED_EOS: msg = "Unexpected end of format string."; break;
    case ERR_NULL_PS: msg = "Null pad string specified."; break;
    case ERR_ARRAY_EXPECTED: msg = "Array expected."; break;
    default: msg = "undefined error in (s)printf!"; break;
    }
    // The message is itself an error format: "%%" in it prints as "%".
    char text[160];
    int at = 0;
    for (const char* p = msg; *p; p++) {
        if (p[0] == '%' && p[1] == '%') p++;
        text[at++] = *p;
    }
    text[at] = 0;
    error("(s)printf(): %s (arg: %d)\n", text, sprintf_state ? sprintf_state->cur_arg : -1);
}

// ---------------------------------------------------------------------------
// Output with the size limit.

void put(sprintf_state_t* st, const char* text, long n) {
    if (n <= 0) return;
    if (st->out.used + n > SPRINTF_MAX_OUTPUT) sprintf_error(ERR_BUFF_SIZE);
    outbuf_addn(&st->out, text, (int)n);
}

void put_char(sprintf_state_t* st, char c) { put(st, &c, 1); }

void put_spaces(sprintf_state_t* st, long n) {
    static const char spaces[] = "                                ";
    if (n <= 0) return;
    if (st->out.used + n > SPRINTF_MAX_OUTPUT) sprintf_error(ERR_BUFF_SIZE);
    while (n > 0) {
        long k = n < (long)sizeof spaces - 1 ? n : (long)sizeof spaces - 1;
        outbuf_addn(&st->out, spaces, (int)k);
        n -= k;
    }
}

// `count` pad bytes: spaces without a pad, else the pad's bytes over and
// over, a backslash standing for the byte after it.
void add_pad(sprintf_state_t* st, const char* pad, int padlen, long count) {
    if (count <= 0) return;
    if (!pad || padlen <= 0) {
        put_spaces(st, count);
        return;
    }
    if (st->out.used + count > SPRINTF_MAX_OUTPUT) sprintf_error(ERR_BUFF_SIZE);
    int i = 0;
    while (count > 0) {
        if (i >= padlen) i = 0;
        char c = pad[i];
        if (c == '\\' && i + 1 < padlen) c = pad[++i];
        i++;
        outbuf_addchar(&st->out, c);
        count--;
    }
}

// The text of length n justified in a field of width w.
void add_justified(sprintf_state_t* st, const char* text, long n, long w, int flags, const char* pad,
                   int padlen, bool trailing) {
    if (n >= w) {
        put(st, text, n);
        return;
    }
    long p = w - n;
    if ((flags & FL_LEFT) && (flags & FL_CENTRE)) {
        add_pad(st, pad, padlen, p / 2);
        put(st, text, n);
        if (trailing) add_pad(st, pad, padlen, p - p / 2);
    } else if (flags & FL_LEFT) {
        put(st, text, n);
        if (trailing) add_pad(st, pad, padlen, p);
    } else if (flags & FL_CENTRE) {
        add_pad(st, pad, padlen, (p + 1) / 2);
        put(st, text, n);
        if (trailing) add_pad(st, pad, padlen, p / 2);
    } else {
        add_pad(st, pad, padlen, p);
        put(st, text, n);
    }
}

// Bytes after the last newline of the output so far.
int get_curpos(const sprintf_state_t* st) {
    const char* b = st->out.buffer;
    int n = st->out.used;
    if (!b) return 0;
    const void* nl = memrchr(b, '\n', (size_t)n);
    return nl ? n - (int)((const char*)nl - b) - 1 : n;
}

// ---------------------------------------------------------------------------
// Columns and tables.

// One line of a column entry.  Returns 0 while text remains, 1 when done,
// 2 when done and the last line ended with a newline.
int add_column(sprintf_state_t* st, layout_entry* e, bool trailing) {
    const char* p = e->pos;
    int n = 0;
    while (p[n] && p[n] != '\n' && n < e->prec) n++;
    if (n == e->prec && p[n] && p[n] != '\n' && p[n] != ' ') {
        // The width ends inside a word: break before its last space, unless
        // that space opens the line (an empty line would make no progress).
        int j = n - 1;
        while (j > 0 && p[j] != ' ') j--;
        if (j > 0) n = j;
    }
    add_justified(st, p, n, e->size, e->flags, e->pad, e->padlen, trailing || e->next);
    p += n;
    bool newline = false;
    if (*p == '\n') {
        p++;
        newline = true;
    }
    e->pos = p;
    if (*p) return 0;
    return newline ? 2 : 1;
}

// One row of a table entry.  Returns 1 when the table is done.
int add_table(sprintf_state_t* st, layout_entry* e, bool another) {
    int col = 0;
    for (; col < e->ncols; col++) {
        if (e->col_next[col] >= e->col_end[col]) break;
        const table_line& l = e->lines[e->col_next[col]++];
        long n = l.len < e->size ? l.len : e->size;
        bool trailing = e->pad || col != e->ncols - 1 || another;
        add_justified(st, e->text + l.start, n, e->size, e->flags, e->pad, e->padlen, trailing);
    }
    if (e->pad) add_pad(st, e->pad, e->padlen, (long)(e->ncols - col) * e->size + e->remainder);
    return e->col_next[0] >= e->col_end[0];
}

layout_entry* new_entry(sprintf_state_t* st, const char* text, int len, const char* pad, int padlen,
                        int flags) {
    layout_entry* e = static_cast<layout_entry*>(xmalloc(sizeof(layout_entry)));
    // Linked first, so that an error from here on frees it with the state.
    layout_entry** link = &st->layout;
    while (*link) link = &(*link)->next;
    *link = e;
    e->text = static_cast<char*>(xmalloc((size_t)len + 1));
    std::memcpy(e->text, text, (size_t)len);
    e->text[len] = 0;
    e->pos = e->text;
    if (pad && padlen > 0) {
        e->pad = static_cast<char*>(xmalloc((size_t)padlen));
        std::memcpy(e->pad, pad, (size_t)padlen);
        e->padlen = padlen;
    }
    e->flags = flags;
    e->start = get_curpos(st);
    return e;
}

void unlink_entry(sprintf_state_t* st, layout_entry* e) {
    for (layout_entry** link = &st->layout; *link; link = &(*link)->next)
        if (*link == e) {
            *link = e->next;
            free_entry(e);
            return;
        }
}

void start_column(sprintf_state_t* st, const char* text, int len, int fs, int prec, const char* pad,
                  int padlen, int flags, bool trailing, bool format_ends) {
    layout_entry* e = new_entry(st, text, len, pad, padlen, flags);
    e->size = fs;
    e->prec = (prec <= 0 || prec > fs) ? fs : prec;
    int r = add_column(st, e, trailing);
    if (r) {
        unlink_entry(st, e);
        if (r == 2 && format_ends) put_char(st, '\n');
    }
}

void start_table(sprintf_state_t* st, const char* text, int len, int fs, int prec, const char* pad,
                 int padlen, int flags) {
    // Lines separated by newlines; a final newline starts no line.
    int count = 0;
    for (int i = 0; i < len; i++)
        if (text[i] == '\n' && i + 1 < len) count++;
    if (len == 0) return;   // no lines: nothing to lay out
    int nlines = count + 1;
    layout_entry* e = new_entry(st, text, len, pad, padlen, flags);
    e->is_table = true;
    e->lines = static_cast<table_line*>(xmalloc(sizeof(table_line) * (size_t)nlines));
    int maxlen = 0, at = 0;
    for (int l = 0; l < nlines; l++) {
        int s = at;
        while (at < len && text[at] != '\n') at++;
        e->lines[l] = {s, at - s};
        if (at - s > maxlen) maxlen = at - s;
        at++;
    }
    long c;
    if (prec > 0) {
        c = prec;
    } else {
        c = fs / (maxlen + 2);
        if (c < 1) c = 1;
        if (c < nlines && nlines % c) {
            long r = (nlines - 1) / c + 1;
            c -= (c - nlines % c) / r;
        }
    }
    long rows = (nlines - 1) / c + 1;
    long width = fs / c, remainder = fs % c;
    if (c > nlines) {
        remainder += (c - nlines) * width;
        c = nlines;
    }
    e->ncols = (int)c;
    e->size = (int)width;
    e->remainder = (int)remainder;
    e->col_next = static_cast<int*>(xmalloc(sizeof(int) * (size_t)c));
    e->col_end = static_cast<int*>(xmalloc(sizeof(int) * (size_t)c));
    for (long k = 0; k < c; k++) {
        long first = k * rows, last = first + rows;
        if (first > nlines) first = nlines;
        if (last > nlines) last = nlines;
        if (c == 1) last = nlines;
        e->col_next[k] = (int)first;
        e->col_end[k] = (int)last;
    }
    if (add_table(st, e, false)) unlink_entry(st, e);
}

// The end of a format line with entries pending: their further lines, one
// pass per output line, until every entry has printed everything.
void flush_layout(sprintf_state_t* st, bool newline_byte) {
    put_char(st, '\n');
    int last_column = 0;
    while (st->layout) {
        layout_entry** link = &st->layout;
        while (*link) {
            layout_entry* e = *link;
            if (!e->is_table && e->pos > e->text && e->pos[-1] != '\n')
                while (*e->pos == ' ') e->pos++;
            int cur = get_curpos(st);
            if (cur < e->start) put_spaces(st, e->start - cur);
            int r;
            if (e->is_table) {
                r = add_table(st, e, e->next != nullptr);
            } else {
                r = add_column(st, e, e->next != nullptr);
                last_column = r;
            }
            if (r) {
                *link = e->next;
                free_entry(e);
            } else {
                link = &e->next;
            }
        }
        if (st->layout || newline_byte) put_char(st, '\n');
    }
    if (last_column == 2) put_char(st, '\n');
}

// ---------------------------------------------------------------------------
// One % directive.

struct spec_t {
    int fs;
    int prec;
    const char* pad;
    int padlen;
    int flags;
};

// Converts one value.  `more`: array mode has further elements; `next`:
// the format after the directive.
void convert(sprintf_state_t* st, const svalue* v, const spec_t& sp_, bool more, const char* next) {
    int conv = sp_.flags & CONV_MASK;
    bool ends_line = *next == '\n' || *next == 0;
    if (conv == CONV_O) {
        outbuf_free(&st->otext);
        svalue_to_string(v, &st->otext, 0, 0, 0);
        conv = CONV_S;
    }
    if (conv == CONV_S) {
        const char* text;
        long len;
        if ((sp_.flags & CONV_MASK) == CONV_O) {
            text = outbuf_text(&st->otext);
            len = st->otext.used;
        } else if (v->type == T_STRING) {
            text = v->u.string;
            len = (long)svalue_strlen(v);
        } else if (v->type == T_NUMBER && v->u.number == 0) {
            text = "0";
            len = 1;
        } else {
            sprintf_error(ERR_INCORRECT_ARG_S);
        }
        if (sp_.flags & (FL_COLUMN | FL_TABLE)) {
            if (sp_.fs == 0) sprintf_error(ERR_CST_REQUIRES_FS);
            if (sp_.flags & FL_COLUMN)
                start_column(st, text, (int)len, sp_.fs, sp_.prec, sp_.pad, sp_.padlen, sp_.flags,
                             !ends_line || more, *next == 0);
            else
                start_table(st, text, (int)len, sp_.fs, sp_.prec, sp_.pad, sp_.padlen, sp_.flags);
        } else {
            if (sp_.prec > 0 && sp_.prec < len) len = sp_.prec;
            bool trailing = !ends_line || more || len == 0 || text[len - 1] != '\n';
            add_justified(st, text, len, sp_.fs, sp_.flags, sp_.pad, sp_.padlen, trailing);
        }
        outbuf_free(&st->otext);
        return;
    }
    // Numeric conversions through the C library's printf rules.
    char fmt[16];
    int at = 0;
    fmt[at++] = '%';
    int sign = sp_.flags & (FL_SPACE | FL_PLUS);
    if (sign == FL_SPACE) fmt[at++] = ' ';
    if (sign == FL_PLUS) fmt[at++] = '+';
    if (sp_.prec > 0 && conv != CONV_C) {
        int p = sp_.prec > 99 ? 99 : sp_.prec;
        at += std::snprintf(fmt + at, sizeof fmt - (size_t)at, ".%d", p);
    }
    char letter;
    switch (conv) {
    case CONV_D: letter = 'd'; break;
    case CONV_C: letter = 'c'; break;
    case CONV_OCT: letter = 'o'; break;
    case CONV_X: letter = 'x'; break;
    case CONV_XX: letter = 'X'; break;
    default: letter = 'f'; break;
    }
    if (conv == CONV_D) fmt[at++] = 'l';
    fmt[at++] = letter;
    fmt[at] = 0;
    if (conv == CONV_F ? v->type != T_REAL : v->type != T_NUMBER)
        error("ERROR: (s)printf(): Incorrect argument type to %%%c.\n", letter);
    char buf[512];
    int n;
    if (conv == CONV_D && at == 3) {
        // Plain "%ld": the common case, without the C library's parser.
        int32_t v32 = v->u.number;
        uint32_t u = v32 < 0 ? 0u - (uint32_t)v32 : (uint32_t)v32;
        char digits[12];
        int k = 0;
        do {
            digits[k++] = (char)('0' + u % 10);
            u /= 10;
        } while (u);
        n = 0;
        if (v32 < 0) buf[n++] = '-';
        while (k) buf[n++] = digits[--k];
    } else if (conv == CONV_F) {
        n = std::snprintf(buf, sizeof buf, fmt, (double)v->u.real);
    } else if (conv == CONV_D) {
        n = std::snprintf(buf, sizeof buf, fmt, (long)v->u.number);
    } else if (conv == CONV_C) {
        n = v->u.number == 0 ? 0 : std::snprintf(buf, sizeof buf, fmt, (int)v->u.number);
    } else {
        n = std::snprintf(buf, sizeof buf, fmt, (unsigned)v->u.number);
    }
    if (n < 0) n = 0;
    if (n >= (int)sizeof buf) n = (int)sizeof buf - 1;
    add_justified(st, buf, n, sp_.fs, sp_.flags, sp_.pad, sp_.padlen, !ends_line || more);
}

// Parses the directive after a '%' and converts its value(s).
// Returns the format position after it.
const char* do_spec(sprintf_state_t* st, const char* f, int num_arg, const svalue* argv) {
    if (++st->cur_arg >= num_arg) sprintf_error(ERR_TO_FEW_ARGS);
    spec_t s{0, 0, nullptr, 0, 0};
    enum { PREC_NONE, PREC_DOT, PREC_COLON } want = PREC_NONE;
    static const char zero_pad[] = "0";
    for (;;) {
        char c = *f;
        switch (c) {
        case ' ': s.flags |= FL_SPACE; f++; continue;
        case '+': s.flags |= FL_PLUS; f++; continue;
        case '-': s.flags |= FL_LEFT; f++; continue;
        case '|': s.flags |= FL_CENTRE; f++; continue;
        case '=': s.flags |= FL_COLUMN; f++; continue;
        case '#': s.flags |= FL_TABLE; f++; continue;
        case '@': s.flags |= FL_ARRAY; f++; continue;
        case '\'': {
            const char* p = ++f;
            while (*f && *f != '\'') {
                if (*f == '\\' && f[1]) f++;
                f++;
            }
            if (!*f) sprintf_error(ERR_UNEXPECTED_EOS);
            if (f == p) sprintf_error(ERR_NULL_PS);
            s.pad = p;
            s.padlen = (int)(f - p);
            f++;
            continue;
        }
        case '.': want = PREC_DOT; f++; continue;
        case ':': want = PREC_COLON; f++; continue;
        case '*': {
            const svalue* v = &argv[st->cur_arg];
            if (v->type != T_NUMBER) sprintf_error(ERR_INVALID_STAR);
            int n = v->u.number;
            if (want == PREC_DOT) {
                s.prec = n < 0 ? 0 : n;   // a negative precision means none
            } else {
                s.fs = n < 0 ? 0 : n;
                if (want == PREC_COLON) s.prec = s.fs;
            }
            want = PREC_NONE;
            if (++st->cur_arg >= num_arg) sprintf_error(ERR_TO_FEW_ARGS);
            f++;
            continue;
        }
        default:
            break;
        }
        if (c == '0' && (f[1] == '*' || (f[1] >= '1' && f[1] <= '9'))) {
            s.pad = zero_pad;
            s.padlen = 1;
            f++;
            continue;
        }
        if (c >= '0' && c <= '9') {
            int64_t n = 0;
            bool overflow = false;
            while (*f >= '0' && *f <= '9') {
                n = n * 10 + (*f - '0');
                if (n > INT32_MAX) {
                    overflow = true;
                    n = INT32_MAX;
                }
                f++;
            }
            int value = overflow ? 0 : (int)n;
            if (want == PREC_DOT) {
                s.prec = value;
            } else {
                s.fs = value;
                if (want == PREC_COLON) s.prec = value;
            }
            want = PREC_NONE;
            continue;
        }
        int conv = 0;
        switch (c) {
        case 's': conv = CONV_S; break;
        case 'O': conv = CONV_O; break;
        case 'd': case 'i': conv = CONV_D; break;
        case 'c': conv = CONV_C; break;
        case 'o': conv = CONV_OCT; break;
        case 'x': conv = CONV_X; break;
        case 'X': conv = CONV_XX; break;
        case 'f': conv = CONV_F; break;
        default: sprintf_error(ERR_INVALID_FORMAT_STR);
        }
        s.flags |= conv;
        f++;
        break;
    }
    if (want != PREC_NONE) sprintf_error(ERR_PRES_EXPECTED);
    const svalue* v = &argv[st->cur_arg];
    if (s.flags & FL_ARRAY) {
        if (v->type != T_ARRAY) sprintf_error(ERR_ARRAY_EXPECTED);
        const array* a = v->u.arr;
        for (int i = 0; i < a->size; i++) convert(st, &a->item[i], s, i < a->size - 1, f);
        return f;
    }
    convert(st, v, s, false, f);
    return f;
}

}  // namespace

char* string_print_formatted(const char* format, int num_arg, const svalue* argv) {
    sprintf_state_t* st = spare_state;
    if (st)
        spare_state = nullptr;
    else
        st = static_cast<sprintf_state_t*>(xmalloc(sizeof(sprintf_state_t)));
    st->layout = nullptr;
    outbuf_zero(&st->out);
    outbuf_zero(&st->otext);
    st->cur_arg = -1;
    st->prev = sprintf_state;
    sprintf_state = st;
    if (sp + 1 >= end_of_stack) {
        pop_sprintf_state(nullptr);
        stack_overflow();
    }
    ++sp;
    sp->type = T_ERROR_HANDLER;
    sp->subtype = 0;
    sp->u.error_handler = pop_sprintf_state;

    const char* f = format;
    for (;;) {
        const char* run = f;
        while (*f && *f != '\n' && *f != '%') f++;
        put(st, run, f - run);
        if (*f == '%') {
            if (f[1] == '%') {
                put_char(st, '%');
                f += 2;
                continue;
            }
            f = do_spec(st, f + 1, num_arg, argv);
            continue;
        }
        bool at_end = *f == 0;
        if (st->layout)
            flush_layout(st, !at_end);
        else if (!at_end)
            put_char(st, '\n');
        if (at_end) break;
        f++;
    }

    char* result = nullptr;
    if (st->out.used > 0) result = int_string_copy_n(st->out.buffer, (size_t)st->out.used);
    pop_stack();   // the handler releases the state
    return result;
}

void f_sprintf() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    char* s = string_print_formatted(args[0].u.string, n - 1, args + 1);
    pop_n_elems(n);
    if (s)
        push_malloced_string(s);
    else
        push_constant_string("");
}

void f_printf() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    // Without a command giver nothing is formatted: the arguments are not
    // even examined.
    if (command_giver && !(command_giver->flags & O_DESTRUCTED)) {
        char* s = string_print_formatted(args[0].u.string, n - 1, args + 1);
        if (s) {
            // Held by the stack while the text is delivered, which may run
            // LPC code (catch_tell) and raise.
            push_malloced_string(s);
            tell_object(command_giver, s, (int)counted_strlen(s));
            pop_stack();
        }
    }
    pop_n_elems(n);
}
