// efuns/terminal_colour.cpp - terminal_colour: colour tokens replaced by
// terminal codes, and the text optionally wrapped and filled to a width.
//
// The result is laid out twice by one routine, lay_out(): first into a
// sink that only counts, then, after one allocation of exactly that size,
// into a sink that writes.  Every decision of the layout depends on the
// input and on the layout's own count of bytes given out, never on the
// sink, so the two walks cannot disagree; the writing sink still checks
// its room and the final lengths are compared, a difference being an
// internal fault.
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/limits.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/interpret.h"

namespace {

// A piece of the input: text as written, or a colour code from the mapping.
struct piece {
    const char* text;
    size_t len;
    bool colour;
};

constexpr size_t MAX_COLOUR_STATE = 198;   // bytes of colour codes kept for a new line

// Where the layout's bytes go: counted only (out null) or written.
struct sink {
    char* out = nullptr;
    size_t room = 0;   // writable bytes at out
    size_t size = 0;   // bytes given so far
    bool overrun = false;

    void put(const char* p, size_t n) {
        if (out) {
            if (size + n > room) {
                overrun = true;
                return;
            }
            std::memcpy(out + size, p, n);
        }
        size += n;
    }
    void spaces(size_t n) {
        if (out) {
            if (size + n > room) {
                overrun = true;
                return;
            }
            std::memset(out + size, ' ', n);
        }
        size += n;
    }
};

struct layout_input {
    std::vector<piece> pieces;
    std::string reset;
    long width = 0;       // 0: no wrapping
    long indent = 0;
    bool fill = false;    // pad broken lines with spaces to the width
    size_t max = 0;       // the result's limit
};

// The layout of one call.  committed counts the bytes given to the sink;
// the pending line is the output not yet given.  The result never passes
// `max`: whatever would pass it is cut there and the rest of the input is
// dropped (full).
struct layout {
    const layout_input& in;
    sink& out;
    size_t committed = 0;
    bool full = false;

    std::string line;          // the pending line
    long col = 0;              // column count
    long break_col = 0;        // column of the break point, 0 for none
    size_t break_pos = 0;      // position of the break point in line
    bool break_kept = false;   // the blank before break_pos was kept
    long skip_upto = -1;       // blanks at columns up to this are dropped
    std::string state;         // colour codes met since the last reset
    std::string saved;         // the state at the break point

    layout(const layout_input& i, sink& o) : in(i), out(o) {}

    void emit(const char* p, size_t n) {
        if (committed + n > in.max) {
            n = in.max - committed;
            full = true;
        }
        out.put(p, n);
        committed += n;
    }
    void emit_spaces(long n) {
        if (n <= 0) return;   // a negative fill writes nothing
        size_t k = (size_t)n;
        if (committed + k > in.max) {
            k = in.max - committed;
            full = true;
        }
        out.spaces(k);
        committed += k;
    }
    void append(const char* p, size_t n) {
        size_t total = committed + line.size();
        if (total + n > in.max) {
            n = in.max - total;
            full = true;
        }
        line.append(p, n);
    }

    // Writes the finished line (the first `finished` bytes of the pending
    // line) and the line end; the pending line keeps the bytes from
    // `carry` on.
    void line_break(size_t finished, size_t carry, long fill, bool last_text) {
        std::string carried = line.substr(carry);
        emit(line.data(), finished);
        emit(in.reset.data(), in.reset.size());
        if (in.fill) emit_spaces(fill);
        emit("\n", 1);
        emit(saved.data(), saved.size());
        // No indent after the last text of the input.
        if (!(last_text && carried.empty())) emit_spaces(in.indent);
        line = std::move(carried);
        if (committed + line.size() > in.max) {
            line.resize(committed < in.max ? in.max - committed : 0);
            full = true;
        }
        break_col = 0;
    }

    void colour(const piece& p) {
        append(p.text, p.len);
        if (p.len == in.reset.size() && std::memcmp(p.text, in.reset.data(), p.len) == 0)
            state.clear();
        else if (state.size() + p.len <= MAX_COLOUR_STATE)
            state.append(p.text, p.len);
    }

    // One byte of a text piece; last_text is set for the last byte of text
    // in the whole input.
    void text_byte(char ch, bool last_text) {
        long w = in.width;
        if (ch == '\n') {
            saved = state;
            long fill = w - col;
            line_break(line.size(), line.size(), fill, last_text);
            col = in.indent;
            skip_upto = -1;
            return;
        }
        bool blank = ch == ' ' || ch == '\t';
        bool kept = !(blank && col <= skip_upto);
        if (kept) {
            append(&ch, 1);
            if (full) return;
            col++;
            if (ch == '\t') col = col - ((col - 1) % 8) + 8;
        }
        if (blank) {
            break_col = col;
            break_pos = line.size();
            break_kept = kept;
            saved = state;
        }
        if (col != w + 1) return;
        if (break_col != 0) {
            // Soft break at the last blank; what followed it starts the
            // new line.
            long b = break_col;
            size_t finished = break_kept ? break_pos - 1 : break_pos;
            line_break(finished, break_pos, w - b, last_text);
            col = col - b + in.indent;
        } else {
            // Hard break: the byte that passed the width starts the new line.
            saved = state;
            line_break(line.size() - 1, line.size() - 1, 0, last_text);
            col = 1 + in.indent;
        }
        skip_upto = in.indent;
    }

    void run() {
        size_t last_text_piece = in.pieces.size();
        for (size_t i = 0; i < in.pieces.size(); i++)
            if (!in.pieces[i].colour && in.pieces[i].len) last_text_piece = i;
        for (size_t i = 0; i < in.pieces.size() && !full; i++) {
            const piece& p = in.pieces[i];
            if (in.width == 0) {
                emit(p.text, p.len);
            } else if (p.colour) {
                colour(p);
            } else {
                for (size_t k = 0; k < p.len && !full; k++)
                    text_byte(p.text[k], i == last_text_piece && k + 1 == p.len);
            }
        }
        emit(line.data(), line.size());
    }
};

size_t lay_out(const layout_input& in, sink& out) {
    layout l(in, out);
    l.run();
    return l.committed;
}

}  // namespace

void f_terminal_colour() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    const char* s = args[0].u.string;
    size_t slen = svalue_strlen(&args[0]);
    mapping* codes = args[1].u.map;
    long wrap = n >= 3 ? args[2].u.number : 0;
    long indent = n >= 4 ? args[3].u.number : 0;

    layout_input in;
    in.max = (size_t)max_string_length;
    in.fill = wrap < 0;
    in.width = wrap < 0 ? -wrap : wrap;
    if (in.width == 1) in.width = 2;
    if (in.width > 0 && (indent < 0 || indent >= in.width - 1)) indent = in.width - 2;
    in.indent = in.width > 0 ? indent : 0;

    // Cut at every "%^" in a work copy, the marks overwritten with zeros so
    // that each piece is a text of its own for the lookup.
    std::string work(s, slen);
    struct span {
        size_t at, len;
    };
    std::vector<span> spans;
    bool marks = false;
    size_t from = 0;
    for (size_t i = 0; i + 1 < work.size(); i++) {
        if (work[i] != '%' || work[i + 1] != '^') continue;
        marks = true;
        if (i > from) spans.push_back({from, i - from});
        work[i] = work[i + 1] = 0;
        from = i + 2;
        i++;
    }
    if (from < work.size()) spans.push_back({from, work.size() - from});
    if (!marks && in.width == 0) {
        pop_n_elems(n - 1);   // the string itself is the result
        return;
    }
    if (spans.empty()) {
        pop_n_elems(n);
        push_constant_string("");
        return;
    }

    const svalue* r = find_string_in_mapping(codes, "RESET");
    if (r->type == T_STRING && svalue_strlen(r) > 0) {
        in.reset.assign(r->u.string, svalue_strlen(r));
    } else {
        in.reset = "\xff\xf9";
        add_mapping_string(codes, "RESET", in.reset.c_str());
    }
    // The mapping is not changed again, so the looked-up texts stay valid.
    for (const span& sp_ : spans) {
        const char* text = work.c_str() + sp_.at;
        const svalue* v = marks ? find_string_in_mapping(codes, text) : &const0u;
        if (v->type == T_STRING)
            in.pieces.push_back({v->u.string, svalue_strlen(v), true});
        else
            in.pieces.push_back({text, sp_.len, false});
    }

    sink counter;
    size_t expected = lay_out(in, counter);
    char* result = int_new_string(expected);
    sink writer;
    writer.out = result;
    writer.room = expected;
    size_t written = lay_out(in, writer);
    if (written != expected || writer.overrun || writer.size != expected)
        fatal("Length miscalculated in terminal_colour()\n    Expected: %i Was: %i\n    String: %s\n    Indent: %i Wrap: %i\n",
              (int)expected, (int)writer.size, s, (int)in.indent, (int)wrap);
    result[expected] = 0;
    pop_n_elems(n);
    push_malloced_string(result);
}
