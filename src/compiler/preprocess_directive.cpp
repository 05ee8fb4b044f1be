// compiler/preprocess_directive.cpp - directive lines: #define, #undef,
// conditional compilation, #pragma, #echo, #error, #warn, #include.
//
// A directive is read up to (not including) its newline, so that messages
// carry the directive's own line; the lexer then reads the newline.  A false
// condition skips whole lines until the directive that ends the skip, which
// is left in the input to be read as a directive in its turn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/lex_input.h"
#include "compiler/preprocess.h"
#include "compiler/preprocess_internal.h"
#include "base/fatal.h"

namespace {

// Takes a source line after its "#", strips comments and joins continued lines into a buffer, then
// picks the handler by the line's first word. Conditionals share one stack with an entry for each
// open #if, and the top entry decides whether a later #elif or #else is read or skipped. The
// conditions of #if and #elif are computed by pushing their text back into the lexer's input, so
// macro expansion works there as it does in ordinary source. A #define is turned into a coded body
// and handed to the macro table. Problems go through yyerror, which lets lexing continue while few
// errors have been counted, or through lexerror, which ends the token stream.
enum cond_state : uint8_t {
    EXPECT_ELSE,    // the condition was false; its text was skipped
    EXPECT_ENDIF,   // a branch has been taken
    IN_ELSE,        // expecting #endif inside the #else part
};

// The innermost open conditional is at the back. An entry is pushed only after the skip of a false
// branch is over, so the stack already fits the directive that stopped the skip.
std::vector<cond_state> cond_stack;

struct pragma_def {
    const char* name;
    int bit;
};
const pragma_def our_pragmas[] = {
    {"strict_types", PRAGMA_STRICT_TYPES},
    {"warnings", PRAGMA_WARNINGS},
    {"save_types", PRAGMA_SAVE_TYPES},
    {"save_binary", PRAGMA_SAVE_BINARY},
    {"optimize", PRAGMA_OPTIMIZE},
    {"show_error_context", PRAGMA_ERROR_CONTEXT},
};

// Reads the directive line after "#" into buf (blanks after "#" skipped,
// comments outside double quotes removed, backslash-newline joining lines).
// The newline stays unread.  Returns false after "Line too long".
bool read_directive_line(char* buf) {
    // Counts only the characters stored. The buffer must hold MAX_NAME_LEN characters and the
    // closing zero.
    int len = 0;
    while (is_blank(lex_peekc())) lex_getc();
    bool in_quote = false;
    // Set when characters had to be dropped. Reading still goes on to the newline, so the rest of
    // an overlong line is not taken for source text.
    bool too_long = false;
    for (;;) {
        int c = lex_peekc();
        if (c == '\n' || c == LEX_EOF) break;
        lex_getc();
        // A marker that ends an expansion is dropped. When end_macro_expansion() refuses it, the
        // byte is kept as an ordinary character.
        if (c == LEX_MACRO_END && end_macro_expansion()) continue;
        if (c == '\\') {
            int d = lex_peekc();
            if (d == '\n') {
                lex_getc();
                // The joined line still counts, otherwise line numbers after the directive would
                // be too low.
                lex_count_newline();
                continue;
            }
            if (in_quote && d != LEX_EOF) {
                lex_getc();
                if (len + 2 <= MAX_NAME_LEN) {
                    buf[len++] = static_cast<char>(c);
                    buf[len++] = static_cast<char>(d);
                } else {
                    too_long = true;
                }
                continue;
            }
        } else if (c == '"') {
            in_quote = !in_quote;
        } else if (c == '/' && !in_quote) {
            int d = lex_peekc();
            if (d == '*') {
                lex_getc();
                for (;;) {
                    int e = lex_peekc();
                    // The end marker is only peeked at, so it stays in the input for whoever reads
                    // next.
                    if (e == LEX_EOF) {
                        lexerror("End of file in a comment");
                        buf[len] = 0;
                        return false;
                    }
                    lex_getc();
                    if (e == '\n') lex_count_newline();
                    if (e == '*' && lex_peekc() == '/') {
                        lex_getc();
                        break;
                    }
                }
                if (len < MAX_NAME_LEN) buf[len++] = ' ';
                continue;
            }
            // A line comment ends the directive text, and its newline is left unread. A backslash
            // at its end does not join the next line, since the characters are dropped unseen.
            if (d == '/') {
                while (lex_peekc() != '\n' && lex_peekc() != LEX_EOF) lex_getc();
                break;
            }
        }
        if (len < MAX_NAME_LEN) buf[len++] = static_cast<char>(c);
        else too_long = true;
    }
    // The buffer is terminated on the failing path too, so the caller never holds an open-ended
    // string.
    buf[len] = 0;
    if (too_long) {
        lexerror("Line too long");
        return false;
    }
    return true;
}

// Reads through the end of the line; false (after the error) at the end
// of the file.  With `end_macros`, ends of macro expansions met on the way
// are carried out.
bool skip_line_looking_for_endif(bool end_macros) {
    // The newline is consumed and counted here, unlike in read_directive_line(), so the read
    // position ends up at the start of the next line.
    for (;;) {
        int c = lex_getc();
        if (c == '\n') {
            lex_count_newline();
            return true;
        }
        if (c == LEX_EOF) {
            lex_ungetc(c);
            lexerror("Unexpected end of file while looking for #endif");
            return false;
        }
        if (end_macros && c == LEX_MACRO_END) end_macro_expansion();
    }
}

// Skips whole lines until a directive at nesting level 0 that ends the
// skip: #elif always, #else when `want_else`, #endif always.  That line is
// left to be read as a directive.
void skip_to(bool want_else) {
    // Number of conditionals opened inside the skipped text. Their #elif, #else and #endif lines
    // belong to them and must not end the skip.
    int level = 0;
    // Finish the directive line that started the skip.
    if (!skip_line_looking_for_endif(true))
        return;
    for (;;) {
        int c = lex_peekc();
        if (c == LEX_EOF) {
            lexerror("Unexpected end of file while looking for #endif");
            return;
        }
        // Only a "#" in the first column is looked at, since this test runs once at the start of
        // each skipped line.
        if (c == '#') {
            // Keeps what was read, so that it can be pushed back. It holds at most 40 characters
            // of "#" and blanks and 19 of the name, 59 in all, which fits the 64.
            char seen[64];
            int n = 0;
            seen[n++] = static_cast<char>(lex_getc());
            while (is_blank(lex_peekc()) && n < 40) seen[n++] = static_cast<char>(lex_getc());
            char name[20];
            int k = 0;
            while (is_ident_char(lex_peekc()) && k < 19) {
                name[k++] = static_cast<char>(lex_peekc());
                seen[n++] = static_cast<char>(lex_getc());
            }
            name[k] = 0;
            // A longer name is no directive the skip cares about.
            bool cut = is_ident_char(lex_peekc());
            if (!cut) {
                if (!std::strcmp(name, "if") || !std::strcmp(name, "ifdef") ||
                    !std::strcmp(name, "ifndef")) {
                    level++;
                } else if (!std::strcmp(name, "endif")) {
                    if (level == 0) {
                        // With the "#" back at the start of the line, the lexer meets the
                        // directive again and the handler updates cond_stack. The skip itself
                        // leaves the stack alone.
                        lex_push(seen, n);
                        return;
                    }
                    level--;
                } else if (level == 0 && (!std::strcmp(name, "elif") ||
                                          (want_else && !std::strcmp(name, "else")))) {
                    // With want_else false a branch has already been taken, so an #else at this
                    // level is passed over with its text and only #elif or #endif can stop the
                    // skip.
                    lex_push(seen, n);
                    return;
                }
            }
        }
        if (!skip_line_looking_for_endif(false))
            return;
    }
}

// Enters a conditional whose condition has just been computed. For #elif the caller must pop the
// old entry first, so that the chain keeps one entry.
void handle_cond(bool c) {
    if (c) {
        cond_stack.push_back(EXPECT_ENDIF);
    } else {
        skip_to(true);
        cond_stack.push_back(EXPECT_ELSE);
    }
}

// The first word of `arg` (up to the first blank) into `out`.
void first_word(const char* arg, char* out, size_t size) {
    // Stores at most size - 1 characters and cuts a longer word silently. An empty argument gives
    // an empty string, which callers test for.
    size_t n = 0;
    while (arg[n] && !is_blank(static_cast<unsigned char>(arg[n])) && n + 1 < size) {
        out[n] = arg[n];
        n++;
    }
    out[n] = 0;
}

// ---------------------------------------------------------------------------
// #if expressions.  The argument is pushed back behind a zero byte and read
// with exgetc(), which replaces names as it meets them.

bool cond_failed;           // an error ended the evaluation
// Counted by both cond_get_exp() and cond_primary(), so a parenthesis costs two levels and a unary
// operator one. An expression starts at two, which leaves room for 499 nested parentheses.
int cond_depth;             // nesting of operands being evaluated
constexpr int MAX_COND_DEPTH = 1000;
const char* cond_directive; // "if" or "elif", for the messages

// Reports only the first error of a condition, because the callers unwind on cond_failed and would
// add follow-up messages. The %c in the text receives "#", so "%cif" is shown as "#if".
void cond_error(const char* fmt) {
    if (!cond_failed) yyerrorp(fmt);
    cond_failed = true;
}

// Reads `defined(NAME)` / `efun_defined(NAME)` after its keyword.
bool read_defined_name(char* name) {
    while (is_blank(lex_peekc())) lex_getc();
    if (lex_peekc() != '(') {
        cond_error("Missing ( in defined");
        return false;
    }
    lex_getc();
    while (is_blank(lex_peekc())) lex_getc();
    int k = 0;
    // Read with lex_getc() and not exgetc(), because the name itself is wanted and not its
    // expansion. Characters beyond MACRO_NAME_MAX are read but dropped.
    while (is_ident_char(lex_peekc())) {
        int c = lex_getc();
        if (k < MACRO_NAME_MAX) name[k++] = static_cast<char>(c);
    }
    name[k] = 0;
    while (is_blank(lex_peekc())) lex_getc();
    if (lex_peekc() != ')') {
        cond_error("Missing ) in defined");
        return false;
    }
    lex_getc();
    return true;
}

// A name without an identifier entry, or with an entry that lacks the IHE_EFUN bit, counts as not
// defined.
bool is_efun_name(const char* name) {
    ident_entry* e = lookup_ident(name);
    return e && (e->token & IHE_EFUN);
}

// Returns the next character of the condition, but no name: a name is replaced by pushed-back text
// and reading starts again. A macro becomes its expansion, a defined test becomes 1 or 0, and
// other names become 0. The result 0 stands for the end of the argument, and also for a name that
// could not be read.
int exgetc() {
    for (;;) {
        int c = lex_getc();
        if (c == LEX_MACRO_END) {
            if (end_macro_expansion()) continue;
            return c;
        }
        if (!is_ident_start(c)) return c;
        char name[MAX_NAME_LEN + 2];
        if (read_identifier(c, name, MAX_NAME_LEN) < 0) return 0;
        if (!std::strcmp(name, "defined") || !std::strcmp(name, "efun_defined")) {
            char target[MACRO_NAME_MAX + 1];
            bool ok = read_defined_name(target);
            bool yes = false;
            if (ok) yes = name[0] == 'd' ? lookup_define(target) != nullptr : is_efun_name(target);
            lex_push(yes ? " 1" : " 0");
            continue;
        }
        // A macro already being expanded is not expanded again but counts as 0, so a
        // self-referring definition comes to an end.
        if (macro_defn* m = lookup_define(name); m && !macro_in_progress(m)) {
            // An expansion that fails without a fatal error falls through, and the name is read as
            // 0.
            if (expand_define(m)) continue;
            if (lex_fatal) return 0;
        }
        lex_push(" 0");
    }
}

// Skips blanks for good and puts back the first other character. Names have been replaced by then,
// so callers can decide on that character alone.
int ex_peek_nonblank() {
    for (;;) {
        int c = exgetc();
        if (!is_blank(c)) {
            lex_ungetc(c);
            return c;
        }
    }
}

// Letters go on counting up to 35 and other characters give 99. The caller stops at a value not
// below its base, so "g" (16) ends a hexadecimal number.
int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Declared ahead because a parenthesis in an operand leads back to a whole expression.
int32_t cond_get_exp(int min_prio);

int32_t cond_primary_at_depth();

// Operands nest through parentheses and unary operators; macros can make
// the nesting deeper than any line, so it is bounded.
int32_t cond_primary() {
    if (cond_depth >= MAX_COND_DEPTH) {
        cond_error(cond_directive[0] == 'e' ? "Condition too complex in %celif" : "Condition too complex in %cif");
        return 0;
    }
    cond_depth++;
    int32_t v = cond_primary_at_depth();
    cond_depth--;
    return v;
}

// Reads one operand: a parenthesised expression, a unary operator with its operand, or a number.
// On an error it returns a stand-by value that must not be relied on, since cond_failed is set.
int32_t cond_primary_at_depth() {
    int c = ex_peek_nonblank();
    if (cond_failed || lex_fatal) return 0;
    if (c == '(') {
        exgetc();
        // Priority 0 lets the inner expression use any operator, "?:" included. It stops at ")"
        // because that has no priority.
        int32_t v = cond_get_exp(0);
        if (ex_peek_nonblank() != ')') {
            cond_error("bracket not paired in %cif");
            return v;
        }
        exgetc();
        return v;
    }
    if (c == '~' || c == '!' || c == '-' || c == '+') {
        exgetc();
        // The operand is a primary, so unary operators bind tighter than binary ones: -2 + 3 is
        // (-2) + 3 = 1. Unsigned arithmetic makes the negation of the smallest integer wrap
        // instead of overflowing.
        uint32_t v = static_cast<uint32_t>(cond_primary());
        switch (c) {
        case '~': return static_cast<int32_t>(~v);
        case '!': return v == 0;
        case '-': return static_cast<int32_t>(0u - v);
        default: return static_cast<int32_t>(v);
        }
    }
    if (c >= '0' && c <= '9') {
        exgetc();
        int base = 10;
        if (c == '0') {
            base = 8;
            int d = lex_peekc();
            if (d == 'x' || d == 'X') {
                lex_getc();
                base = 16;
            }
        }
        uint32_t v = static_cast<uint32_t>(c - '0');
        for (;;) {
            // Digits are read raw, because exgetc() would take the F of 0x1F for a name. That
            // number starts at 0 in base 16, becomes 1, then 1 * 16 + 15 = 31. In "019" the base
            // is 8, so reading stops before the 9. Values too large wrap modulo 2^32.
            int dv = digit_value(lex_peekc());
            if (dv >= base) break;
            lex_getc();
            v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(dv);
        }
        return static_cast<int32_t>(v);
    }
    // The zero byte has to be handled before the strchr() below, which would find it as the
    // terminator of its string.
    if (c == 0 || c == '\n' || c == LEX_EOF) {
        cond_error("missing expression in %cif");
        return 0;
    }
    if (std::strchr("=*/%&|^<>?:,;.\"'#@[]{}$)", c)) cond_error("illegal unary operator in %cif");
    else cond_error("illegal character in %cif");
    return 0;
}

// Binary operators: priority and a code for the evaluation.
struct binop {
    // Higher numbers bind tighter, from 1 for "?" to 11 for "*", "/" and "%".
    int prio;
    int code;   // the operator's characters packed: '&' * 256 + '&' for "&&"
    // Number of characters the caller has to read to get past the operator.
    int len;
};

// Looks at the next operator without reading it.  prio 0 means none.
binop peek_operator() {
    int c = ex_peek_nonblank();
    // Starts as "no operator". That result stands for ")", ":" and the end of the argument, and
    // also after an error, so the calling loop stops.
    binop op{0, c, 1};
    if (cond_failed || lex_fatal) return op;
    // The second character is needed to tell "<" from "<=" and "<<". The first is put back, so the
    // operator is still unread on return.
    lex_getc();
    int d = lex_peekc();
    lex_ungetc(c);
    switch (c) {
    case '?': op.prio = 1; break;
    case '|': if (d == '|') { op = {2, '|' * 256 + '|', 2}; } else op.prio = 4; break;
    case '&': if (d == '&') { op = {3, '&' * 256 + '&', 2}; } else op.prio = 6; break;
    case '^': op.prio = 5; break;
    case '=':
        if (d == '=') op = {7, '=' * 256 + '=', 2};
        else cond_error("illegal operator use in %cif");
        break;
    case '!':
        if (d == '=') op = {7, '!' * 256 + '=', 2};
        else cond_error("illegal operator use in %cif");
        break;
    case '~': cond_error("illegal operator use in %cif"); break;
    case '<':
        if (d == '=') op = {8, '<' * 256 + '=', 2};
        else if (d == '<') op = {9, '<' * 256 + '<', 2};
        else op.prio = 8;
        break;
    case '>':
        if (d == '=') op = {8, '>' * 256 + '=', 2};
        else if (d == '>') op = {9, '>' * 256 + '>', 2};
        else op.prio = 8;
        break;
    case '+': case '-': op.prio = 10; break;
    case '*': case '/': case '%': op.prio = 11; break;
    default: break;
    }
    return op;
}

// Both operands are already computed, so "&&" and "||" do not shortcut: 0 && 1 / 0 still reports
// the division. Sums and products are formed unsigned so that they wrap, and shift counts are
// reduced modulo 32, so 1 << 33 gives 2.
int32_t apply_binop(int code, int32_t a, int32_t b) {
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (code) {
    case '|' * 256 + '|': return (a != 0) || (b != 0);
    case '&' * 256 + '&': return (a != 0) && (b != 0);
    case '|': return static_cast<int32_t>(ua | ub);
    case '^': return static_cast<int32_t>(ua ^ ub);
    case '&': return static_cast<int32_t>(ua & ub);
    case '=' * 256 + '=': return a == b;
    case '!' * 256 + '=': return a != b;
    case '<': return a < b;
    case '<' * 256 + '=': return a <= b;
    case '>': return a > b;
    case '>' * 256 + '=': return a >= b;
    case '<' * 256 + '<': return static_cast<int32_t>(ua << (ub & 31));
    case '>' * 256 + '>': return a >> (ub & 31);
    case '+': return static_cast<int32_t>(ua + ub);
    case '-': return static_cast<int32_t>(ua - ub);
    case '*': return static_cast<int32_t>(ua * ub);
    case '/':
        // Reported without setting cond_failed: the evaluation goes on with the left operand, so 7
        // / 0 yields 7.
        if (b == 0) {
            yyerrorp("division by 0 in %cif");
            return a;
        }
        if (b == -1) return static_cast<int32_t>(0u - ua);   // INT_MIN / -1 is INT_MIN
        return a / b;
    case '%':
        if (b == 0) {
            yyerrorp("modulo by 0 in %cif");
            return a;
        }
        // The remainder is 0 for any left operand, and the division instruction would overflow for
        // the smallest integer.
        if (b == -1) return 0;
        return a % b;
    default: return 0;
    }
}

int32_t cond_get_exp_at_depth(int min_prio);

int32_t cond_get_exp(int min_prio) {
    if (cond_depth >= MAX_COND_DEPTH) {
        cond_error(cond_directive[0] == 'e' ? "Condition too complex in %celif" : "Condition too complex in %cif");
        return 0;
    }
    cond_depth++;
    int32_t v = cond_get_exp_at_depth(min_prio);
    cond_depth--;
    return v;
}

// Precedence climbing: reads an operand, then takes operators as long as their priority is at
// least min_prio. In 1 + 2 * 3 the "+" (10) asks for a right side of at least 11, which takes in
// the "*" (11) and returns 6, giving 7.
int32_t cond_get_exp_at_depth(int min_prio) {
    int32_t value = cond_primary();
    for (;;) {
        if (cond_failed || lex_fatal) return value;
        binop op = peek_operator();
        // Priority 0 needs its own test, because it would pass a min_prio of 0.
        if (op.prio == 0 || op.prio < min_prio) return value;
        for (int i = 0; i < op.len; i++) exgetc();
        if (op.prio == 1) {
            // Both branches are read and computed whatever the condition is, since the text has to
            // be consumed. An error in the branch not chosen is therefore reported too.
            int32_t then_value = cond_get_exp(1);
            if (ex_peek_nonblank() != ':') {
                cond_error("'?' without ':' in #if");
                return value;
            }
            exgetc();
            int32_t else_value = cond_get_exp(2);
            value = value ? then_value : else_value;
            continue;
        }
        // One more than the operator's own priority makes equal operators group from the left: in
        // 8 - 3 - 2 the first right side stops at 3, giving 5 and then 3.
        int32_t rhs = cond_get_exp(op.prio + 1);
        value = apply_binop(op.code, value, rhs);
    }
}

// Evaluates the argument of #if / #elif.
bool evaluate_condition(const char* arg, bool elif) {
    cond_failed = false;
    cond_depth = 0;
    cond_directive = elif ? "elif" : "if";
    std::vector<char> text(arg, arg + std::strlen(arg));
    // The zero byte separates the argument from the unread rest of the file, so the evaluation has
    // a place to stop.
    text.push_back(0);
    if (!lex_push(text.data(), text.size())) return false;
    int32_t v = cond_get_exp(0);
    // Text left behind a complete expression, as in "1 2", is an error, but the value found so far
    // is still used.
    if (!cond_failed && !lex_fatal && ex_peek_nonblank() != 0)
        yyerror(elif ? "Condition too complex in #elif" : "Condition too complex in #if");
    // Drop what is left of the argument, without expanding it.
    for (;;) {
        int c = lex_getc();
        if (c == 0) break;
        if (c == LEX_EOF) {
            lex_ungetc(c);
            break;
        }
        // Markers are obeyed here as well, otherwise a macro cut short by an error would stay in
        // progress.
        if (c == LEX_MACRO_END) end_macro_expansion();
    }
    return v != 0;
}

// ---------------------------------------------------------------------------
// #define

void handle_define(const char* arg) {
    const char* p = arg;
    if (!is_ident_start(static_cast<unsigned char>(*p))) {
        yyerror("Invalid macro name");
        return;
    }
    char name[MACRO_NAME_MAX + 1];
    int n = 0;
    while (is_ident_char(static_cast<unsigned char>(*p))) {
        if (n >= MACRO_NAME_MAX) {
            yyerror("Name too long");
            return;
        }
        name[n++] = *p++;
    }
    name[n] = 0;
    // Only a "(" directly behind the name opens a parameter list. In "#define A (x)" the
    // parenthesis belongs to the body.
    if (*p != '(') {
        if (*p && !is_blank(static_cast<unsigned char>(*p))) {
            yyerror("Illegal macro symbol");
            return;
        }
        if (std::strlen(p) > 4093) {
            yyerror("Macro text too long");
            return;
        }
        // The count -1 marks a macro without a parameter list, in contrast to 0 for an empty "()".
        // The text is passed on with the blank that follows the name.
        add_define(name, -1, p);
        return;
    }
    // Parameter list.
    p++;
    char params[MACRO_MAX_PARAMS][MACRO_NAME_MAX + 1];
    int nargs = 0;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    if (*p == ')') {
        p++;
    } else {
        for (;;) {
            while (is_blank(static_cast<unsigned char>(*p))) p++;
            if (!is_ident_start(static_cast<unsigned char>(*p))) {
                yyerror("Invalid macro argument");
                return;
            }
            // Tested before the name is stored, as params has no row beyond the last allowed
            // parameter.
            if (nargs >= MACRO_MAX_PARAMS) {
                yyerror("Too many macro arguments");
                return;
            }
            int k = 0;
            while (is_ident_char(static_cast<unsigned char>(*p))) {
                if (k >= MACRO_NAME_MAX) {
                    yyerror("Name too long");
                    return;
                }
                params[nargs][k++] = *p++;
            }
            params[nargs][k] = 0;
            nargs++;
            while (is_blank(static_cast<unsigned char>(*p))) p++;
            if (*p == ')') {
                p++;
                break;
            }
            if (*p != ',') {
                yyerror("Missing ',' in #define parameter list");
                return;
            }
            p++;
        }
    }
    // The body: parameter names become "@A".., a literal "@" is doubled.
    std::vector<char> body;
    // Holds the quote character while inside a string or character constant. Parameter names in
    // there are left as they are.
    char quote = 0;
    while (*p) {
        char c = *p;
        if (quote) {
            body.push_back(c);
            if (c == '@') body.push_back(c);
            // Copies the escaped character at once, so that \" does not end the string.
            if (c == '\\' && p[1]) {
                body.push_back(*++p);
            } else if (c == quote) {
                quote = 0;
            }
            p++;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            body.push_back(c);
            p++;
            continue;
        }
        if (is_ident_start(static_cast<unsigned char>(c))) {
            const char* start = p;
            while (is_ident_char(static_cast<unsigned char>(*p))) p++;
            // Whole words are compared, so a parameter x does not match inside xy.
            size_t len = static_cast<size_t>(p - start);
            int found = -1;
            for (int i = 0; i < nargs; i++)
                if (std::strlen(params[i]) == len && !std::strncmp(params[i], start, len)) {
                    found = i;
                    break;
                }
            if (found >= 0) {
                body.push_back(static_cast<char>(MACRO_CODE));
                // The letter is the parameter's position: "#define ADD(a,b) a+b" is stored as "
                // @A+@B". The limit of 24 parameters keeps the letters within A to X.
                body.push_back(static_cast<char>('A' + found));
            } else {
                body.insert(body.end(), start, p);
            }
            continue;
        }
        if (c >= '0' && c <= '9') {
            // A number's letters (0x1F) are no parameter names.
            while (is_ident_char(static_cast<unsigned char>(*p))) body.push_back(*p++);
            continue;
        }
        body.push_back(c);
        if (c == '@') body.push_back(c);
        p++;
    }
    // The limit applies to the coded text, where a parameter use takes two characters whatever the
    // length of its name.
    if (body.size() > 4092) {
        yyerror("Macro text too long");
        return;
    }
    body.push_back(0);
    add_define(name, nargs, body.data());
}

void handle_pragma(const char* arg) {
    char word[64];
    first_word(arg, word, sizeof word);
    // "no_warnings" clears the bit that "warnings" sets. Words after the first are ignored.
    bool clear = !std::strncmp(word, "no_", 3);
    const char* name = clear ? word + 3 : word;
    for (const pragma_def& p : our_pragmas) {
        if (!std::strcmp(p.name, name)) {
            if (clear) pragmas &= ~p.bit;
            else pragmas |= p.bit;
            return;
        }
    }
    yywarn("Unknown #pragma, ignored.");
}

}  // namespace

// Drops open conditionals without a report, and asks the vector to give its memory back.
void reset_conditionals() {
    cond_stack.clear();
    cond_stack.shrink_to_fit();
}

// Gives one message, for the innermost conditional, however many are open. Clearing the stack
// keeps them from affecting the next compilation.
void check_open_conditionals() {
    if (cond_stack.empty()) return;
    if (cond_stack.back() == IN_ELSE) {
        yyerror("Missing #endif");
    } else {
        yyerror("Missing #else/#elif");
    }
    cond_stack.clear();
}

void handle_directive() {
    char line[MAX_NAME_LEN + 2];
    if (!read_directive_line(line)) {
        while (lex_peekc() != '\n' && lex_peekc() != LEX_EOF) lex_getc();
        return;
    }
    // As large as the line itself, so the word is never cut and its length leads exactly to the
    // argument.
    char name[MAX_NAME_LEN + 2];
    first_word(line, name, sizeof name);
    const char* arg = line + std::strlen(name);
    while (is_blank(static_cast<unsigned char>(*arg))) arg++;

    if (!std::strcmp(name, "include")) {
        handle_include(arg, false);
    } else if (!std::strcmp(name, "define")) {
        handle_define(arg);
    } else if (!std::strcmp(name, "undef")) {
        char target[MAX_NAME_LEN + 2];
        first_word(arg, target, sizeof target);
        if (!target[0]) {
            lexerror("Illegal # command");
            return;
        }
        // An unknown or already undefined name gives nullptr and passes without a message.
        // Otherwise the record is flagged and stays in the table.
        if (macro_defn* m = lookup_define(target)) {
            if (m->flags & DEF_IS_PREDEF) yyerror("Illegal to #undef a predefined value.");
            else m->flags |= DEF_IS_UNDEFINED;
        }
    } else if (!std::strcmp(name, "if")) {
        handle_cond(evaluate_condition(arg, false));
    } else if (!std::strcmp(name, "ifdef") || !std::strcmp(name, "ifndef")) {
        char target[MAX_NAME_LEN + 2];
        first_word(arg, target, sizeof target);
        if (!target[0]) {
            lexerror("Illegal # command");
            return;
        }
        bool defined = lookup_define(target) != nullptr;
        // The third letter tells the two apart: "d" in ifdef, "n" in ifndef.
        handle_cond(name[2] == 'd' ? defined : !defined);
    } else if (!std::strcmp(name, "elif")) {
        if (cond_stack.empty()) {
            yyerrorp("Unexpected %celif");
        } else if (cond_stack.back() == EXPECT_ELSE) {
            // handle_cond() pushes a new entry, so the old one goes first and one #endif still
            // closes the whole chain.
            cond_stack.pop_back();
            handle_cond(evaluate_condition(arg, true));
        } else {
            // A branch was taken before, so this condition is not evaluated and cannot report
            // errors. The entry on the stack stays as it is.
            skip_to(false);
        }
    } else if (!std::strcmp(name, "else")) {
        if (cond_stack.empty()) {
            yyerrorp("Unexpected %celse");
        } else if (cond_stack.back() == EXPECT_ELSE) {
            // No earlier branch was taken, so the lines that follow are read normally.
            cond_stack.back() = IN_ELSE;
        } else {
            skip_to(false);
        }
    } else if (!std::strcmp(name, "endif")) {
        if (cond_stack.empty()) yyerrorp("Unexpected %cendif");
        else cond_stack.pop_back();
    } else if (!std::strcmp(name, "echo")) {
        // The argument is passed as data and not as the format, so a percent sign in it is printed
        // as it stands.
        debug_message("%s\n", arg);
    } else if (!std::strcmp(name, "error")) {
        std::string msg(arg);
        msg += '\n';
        yyerror(msg.c_str());
    } else if (!std::strcmp(name, "warn")) {
        std::string msg(arg);
        msg += '\n';
        yywarn(msg.c_str());
    } else if (!std::strcmp(name, "pragma")) {
        handle_pragma(arg);
    } else if (!std::strcmp(name, "breakpoint")) {
        // Accepted and ignored.
    } else {
        yyerror("Unrecognised # directive");
    }
}
