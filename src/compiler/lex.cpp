// compiler/lex.cpp - tokens of LPC source text.
//
// yylex() reads characters through lex_getc(), recognising one token per
// call.  Macro expansions and other rewrites are pushed back into the input
// and scanned again, so the main loop simply continues after them.  The
// preprocessor (preprocess*.cpp) is entered for directive lines, macro
// names and "@" blocks.
#include "compiler/lex.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/ident.h"
#include "compiler/lex_input.h"
#include "compiler/compile_file.h"
#include "compiler/preprocess.h"
#include "compiler/preprocess_internal.h"
#include "compiler/scratchpad.h"
#include "compiler/trees.h"
#include "base/rc.h"
#include "vm/opcodes.h"
#include "base/xalloc.h"

// A value that is no terminal of the grammar: the parser reports a syntax
// error when it receives it.
constexpr int LEX_BAD_CHAR = YYUNDEF;

// read_string_constant() sizes its buffer one byte larger for the terminator, so 1023 stored bytes
// still fit and the 1024th ends the token stream.
constexpr int MAX_STRING_LEN = 1023;   // bytes of one string constant after escapes
constexpr int PASTE_MAX = 1024;        // joined text of one token paste

// The parser's lookahead token (grammar.tab.cpp).
extern int yychar;

int pragmas = DEFAULT_PRAGMAS;
int current_line;
int current_line_base;
int current_line_saved;
int total_lines;
bool lex_fatal;
int lex_expansions_this_line;
// Set when the next character is the first of its line, which is what makes yylex() take "#" as a
// directive. Blanks clear it, so an indented "#" is returned as LEX_BAD_CHAR.
bool lex_line_start;

function_context_t* current_function_context;
int function_context_depth;

bool lex_input_exhausted;        // the end of the main file has been reached
// The text joined so far, kept without a terminator, so paste_len must go with it. A paste_len
// above zero tells yylex() that the identifier it has just read is the end of a paste.
static char paste_buf[PASTE_MAX + 1];
static int paste_len;
static bool paste_after_fopen;   // the paste began right after "(:"

// ---------------------------------------------------------------------------
// Function-pointer contexts.

void push_function_context() {
    // Too deep is reported, but the context is still made, so that the
    // parser's pops stay paired with the pushes.
    if (function_context_depth >= MAX_FUNCTION_DEPTH) yyerror("Function pointers nested too deep.");
    function_context_t* ctx = static_cast<function_context_t*>(xalloc(sizeof(function_context_t)));
    ctx->num_parameters = 0;
    ctx->num_locals = 0;
    ctx->values_list = nullptr;
    ctx->parent = current_function_context;
    current_function_context = ctx;
    function_context_depth++;
}

// Popping with no context open does nothing and leaves the depth alone, so function_context_depth
// stays equal to the length of the parent chain.
void pop_function_context() {
    function_context_t* ctx = current_function_context;
    if (!ctx) return;
    current_function_context = ctx->parent;
    function_context_depth--;
    std::free(ctx);
}

// A parse that stops early can leave contexts on the chain. Both the start and the end of a file
// unwind it here, so that a later "$1" is not counted in a context of the previous compilation.
static void free_function_contexts() {
    while (current_function_context) pop_function_context();
    function_context_depth = 0;
}

// ---------------------------------------------------------------------------
// Small readers.

int read_identifier(int c, char* buf, int max) {
    // The first character `c` has already been read, and `buf` needs max + 1 bytes. An overlong
    // name is read to its end but stored only up to `max`: with max 3, "abcd" stores "abc", counts
    // 4, and returns -1 after the fatal error.
    int len = 0;
    buf[len++] = static_cast<char>(c);
    while (is_ident_char(lex_peekc())) {
        c = lex_getc();
        if (len < max) buf[len] = static_cast<char>(c);
        len++;
    }
    if (len > max) {
        buf[max] = 0;
        lexerror("Line too long");
        return -1;
    }
    buf[len] = 0;
    return len;
}

// A token goes on across the end of a macro expansion as if the text had
// been written there: the next character, with the ends of the expansions
// in front of it taken.  Only for tokens that are never macro names.
static int peek_across() {
    int c = lex_peekc();
    while (c == LEX_MACRO_END && end_macro_expansion()) {
        lex_getc();
        c = lex_peekc();
    }
    return c;
}

// An identifier goes on across the end of an expansion when a name
// character follows it; otherwise the ends stay unread, so that a name at
// the very end of its own macro's text is looked up while that macro is
// still in progress and not expanded again.
static bool ident_goes_on_across() {
    if (lex_peekc() != LEX_MACRO_END) return false;
    std::vector<macro_defn*> ended;   // innermost first
    while (lex_peekc() == LEX_MACRO_END) {
        macro_defn* m = pop_macro_expansion();
        if (!m) break;
        lex_getc();
        ended.push_back(m);
    }
    if (is_ident_char(lex_peekc())) return true;
    for (size_t i = ended.size(); i-- > 0;) {
        lex_ungetc(LEX_MACRO_END);
        resume_macro_expansion(ended[i]);
    }
    return false;
}

// Callers use the sign of the result as the test for "is a digit". convert_number() uses it for
// decimal text too and rejects values that reach the base, so 'a' (10) ends a decimal number.
static int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escape after a backslash in a character constant or a string, the
// backslash already read.  Returns the byte value, or -2 for a
// backslash-newline inside a string (nothing is stored).  `in_string`
// selects the wording of the octal range warning.
static int read_escape(bool in_string) {
    int c = lex_getc();
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'b': return '\b';
    case 'a': return '\a';
    case 'e': return 27;
    case '\\': case '\'': case '"': return c;
    // The source line ends here although no newline reaches the string, so it still has to be
    // counted; otherwise later error messages would give too low a line.
    case '\n':
        lex_count_newline();
        return in_string ? -2 : '\n';
    // There is no limit on the number of hex digits: "\x41" is 65, but "\x41b" is 1051, which is
    // above 255 and becomes 'x' with a warning.
    case 'x': {
        if (hex_value(lex_peekc()) < 0) {
            yywarn("\\x must be followed by a valid hex value; interpreting as 'x' instead.");
            return 'x';
        }
        int v = 0;
        while (hex_value(lex_peekc()) >= 0) {
            int d = hex_value(lex_getc());
            // Past 0x10000 the digits are still consumed but no longer added. This keeps v far
            // from overflow while leaving it above 255, so the range check below still rejects the
            // escape.
            if (v < 0x10000) v = v * 16 + d;
        }
        if (v > 255) {
            yywarn("Illegal character constant.");
            return 'x';
        }
        return v;
    }
    default:
        // Octal digits are likewise read to the end of the run: "\101" is 65, while "\1012" is 522
        // and gives 'x' with a warning.
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            while (lex_peekc() >= '0' && lex_peekc() <= '7') {
                int d = lex_getc() - '0';
                if (v < 0x10000) v = v * 8 + d;
            }
            if (v > 255) {
                yywarn(in_string ? "Illegal character constant in string." : "Illegal character constant.");
                return 'x';
            }
            return v;
        }
        // The end marker is put back so that the caller meets it on its next read and reports the
        // unfinished constant itself; the backslash stands for itself.
        if (c == LEX_EOF) {
            lex_ungetc(c);
            return '\\';
        }
        yywarn("Unknown \\ escape.");
        return c;
    }
}

// Reads the rest of a character constant after its opening quote. Errors here go through
// yyerror(), not lexerror(), so the token is delivered as the number 0 and scanning can go on.
static int read_char_constant() {
    int c = lex_getc();
    int value;
    if (c == LEX_EOF) {
        lex_ungetc(c);
        yyerror("Illegal character constant");
        yylval.number = 0;
        return L_NUMBER;
    }
    if (c == '\\') {
        value = read_escape(false);
    } else {
        if (c == '\n') lex_count_newline();
        value = c;
    }
    // The unexpected character has only been peeked at, so it stays in the input and the next
    // token starts with it.
    if (lex_peekc() != '\'') {
        yyerror("Illegal character constant");
        yylval.number = 0;
        return L_NUMBER;
    }
    lex_getc();
    // The byte is taken as signed, so constants from 128 to 255 come out negative: '\xff' is -1
    // and '\x80' is -128.
    yylval.number = static_cast<signed char>(static_cast<unsigned char>(value));
    return L_NUMBER;
}

// Reads the rest of a string after its opening quote. A return of -1 means that lexerror() has
// been called and yylval holds no string.
static int read_string_constant() {
    char buf[MAX_STRING_LEN + 1];
    int len = 0;
    for (;;) {
        int c = lex_getc();
        if (c == '"') break;
        if (c == LEX_EOF) {
            lex_ungetc(c);
            lexerror("End of file in string");
            return -1;
        }
        // A string that runs on past the end of a macro's text.
        if (c == LEX_MACRO_END && end_macro_expansion()) continue;
        if (c == '\\') {
            c = read_escape(true);
            // A backslash at the end of a line joins the two lines: no byte is stored, and
            // read_escape() has already counted the newline.
            if (c == -2) continue;
        } else if (c == '\n') {
            // An unescaped newline is allowed in a string. It is counted as a source line and also
            // stored as a byte of the text.
            lex_count_newline();
        }
        if (len >= MAX_STRING_LEN) {
            lexerror("String too long");
            return -1;
        }
        buf[len++] = static_cast<char>(c);
    }
    buf[len] = 0;
    // The buffer is on this function's stack, so the text must be copied before the token is
    // handed to the parser.
    yylval.string = scratch_copy(buf);
    return L_STRING;
}

// Saturating conversion of a run of digits in `base`: values above the
// largest integer give the largest integer.  The one exception is the
// decimal 2147483648, which wraps to the smallest integer so that the
// literal -2147483648 (its negation, which wraps back) is that integer.
static int32_t convert_number(const char* s, int base) {
    int64_t v = 0;
    for (; *s; s++) {
        int d = hex_value(static_cast<unsigned char>(*s));
        if (d < 0 || d >= base) break;
        v = v * base + d;
        // Returning as soon as the limit is passed keeps v small enough that the next
        // multiplication cannot overflow 64 bits. "2147483648" passes this test and is settled
        // below, while "2147483649" returns the largest integer here.
        if (v > int64_t{INT32_MAX} + 1) return INT32_MAX;
    }
    if (v > INT32_MAX)
        return base == 10 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(v);
}

// Adds a character to a number's text in buf (MAX_NAME_LEN + 2 bytes);
// past MAX_NAME_LEN characters are only counted.
static void keep_number_char(char* buf, int& len, int c) {
    if (len <= MAX_NAME_LEN) buf[len] = static_cast<char>(c);
    len++;
}

// Ends a number's text; false (after the error) when it was too long.
static bool end_number_text(char* buf, int len) {
    if (len > MAX_NAME_LEN) {
        lexerror("Line too long");
        return false;
    }
    buf[len] = 0;
    return true;
}

static int read_number(int c) {
    char buf[MAX_NAME_LEN + 2];
    int len = 0;
    if (c == '0' && (peek_across() == 'x' || peek_across() == 'X')) {
        lex_getc();
        if (hex_value(peek_across()) < 0) {
            // "0x" without digits is the number 0 followed by a name.
            lex_ungetc('x');
            yylval.number = 0;
            return L_NUMBER;
        }
        while (hex_value(peek_across()) >= 0)
            keep_number_char(buf, len, lex_getc());
        if (!end_number_text(buf, len))
            return -1;
        yylval.number = convert_number(buf, 16);
        return L_NUMBER;
    }
    int dot = -1;
    int last = c;   // the character before the next one
    buf[len++] = static_cast<char>(c);
    for (;;) {
        int d = peek_across();
        if (d >= '0' && d <= '9') {
            lex_getc();
        } else if (d == '.') {
            lex_getc();
            if (dot >= 0) {
                // A second ".": the token is the integer before the first
                // one, and scanning resumes one character before this ".".
                lex_ungetc('.');
                lex_ungetc(last);
                if (!end_number_text(buf, dot))
                    return -1;
                yylval.number = convert_number(buf, 10);
                return L_NUMBER;
            }
            dot = len;
        } else {
            break;
        }
        keep_number_char(buf, len, d);
        last = d;
    }
    if (!end_number_text(buf, len))
        return -1;
    if (dot >= 0) {
        yylval.real = static_cast<float>(std::strtod(buf, nullptr));
        return L_REAL;
    }
    yylval.number = convert_number(buf, 10);
    return L_NUMBER;
}

// Skips blanks, newlines and ends of macro expansions in front of the next
// significant character, which is returned without being read.
static int skip_white_lookahead() {
    for (;;) {
        int c = lex_peekc();
        if (c == '\n') {
            lex_getc();
            lex_count_newline();
            // The flag outlives this lookahead. When "(" is followed by a newline and then "#",
            // yylex() returns "(" and its next call still treats the "#" as a directive.
            lex_line_start = true;
        } else if (is_blank(c)) {
            lex_getc();
            lex_line_start = false;
        } else if (c == LEX_MACRO_END) {
            lex_getc();
            // A mark that closes no expansion is put back and returned like a significant
            // character, leaving the decision to the caller.
            if (!end_macro_expansion()) {
                lex_ungetc(c);
                return c;
            }
        } else {
            return c;
        }
    }
}

static void skip_block_comment() {
    for (;;) {
        int c = lex_getc();
        if (c == '*') {
            if (lex_peekc() == '/') {
                lex_getc();
                return;
            }
        } else if (c == '/') {
            if (lex_peekc() == '*') yywarn("/* found in comment.");
        } else if (c == '\n') {
            lex_count_newline();
        } else if (c == LEX_EOF) {
            lex_ungetc(c);
            lexerror("End of file in a comment");
            return;
        }
    }
}

// Stops in front of the newline, so that yylex() reads it, counts the line and marks the start of
// the next one.
static void skip_line_comment() {
    for (;;) {
        int c = lex_peekc();
        if (c == '\n' || c == LEX_EOF) return;
        lex_getc();
    }
}

// Pushes the text of `name` (or its expansion when it is a macro) back and
// the pasting buffer in front of it, so that the joined text is read again
// as one identifier.
static void finish_paste(const char* name, macro_defn* m) {
    // The text pushed last is read first, so the parts go in from right to left. For foo##bar,
    // "bar" is pushed and then "foo", and the next scan reads "foobar", which is looked up as a
    // macro or identifier like any other name.
    if (m) {
        if (!expand_define(m)) lex_push(name);
    } else {
        lex_push(name);
    }
    lex_push(paste_buf, paste_len);
    if (paste_after_fopen) lex_push("(:");
    // The paste must be closed before scanning resumes, or the joined name would itself be taken
    // for the last part of a paste.
    paste_len = 0;
    paste_after_fopen = false;
}

// Appends the identifier (the last identifier of an object-like macro's
// body when it is a macro) to the pasting buffer.
static bool append_paste(const char* name) {
    const char* text = name;
    size_t len = std::strlen(name);
    if (macro_defn* m = lookup_define(name); m && m->nargs < 0 && !macro_in_progress(m)) {
        // The length of the identifier at the end of the body is found by walking back from its
        // last character: the body "a + foo" contributes "foo", and one that ends in ")"
        // contributes nothing.
        const char* body = m->body;
        size_t blen = std::strlen(body);
        size_t start = blen;
        while (start > 0 && is_ident_char(static_cast<unsigned char>(body[start - 1]))) start--;
        text = body + start;
        len = blen - start;
    }
    if (paste_len + len > static_cast<size_t>(PASTE_MAX)) {
        lexerror("Pasted token is too long");
        return false;
    }
    std::memcpy(paste_buf + paste_len, text, len);
    paste_len += static_cast<int>(len);
    return true;
}

// After an identifier: "##" starts or continues a paste (returns 1), a
// single "#" is fatal (returns -1), anything else returns 0.
static int check_paste_marks() {
    // The mark must touch the name. With a blank between the identifier and "##", the next
    // character is the blank and no paste is recognised.
    if (lex_peekc() != '#') return 0;
    lex_getc();
    if (lex_peekc() == '#') {
        lex_getc();
        return 1;
    }
    lexerror("Single '#' in identifier -- use '##' for token pasting");
    return -1;
}

// The token for an identifier that is not (or no longer) a macro.
static int identifier_token(const char* name) {
    ident_entry* e = lookup_ident(name);
    if (e) {
        // Tested first, so a reserved word wins over any other meaning of the name. Its `meanings`
        // field holds the semantic value, and the cast restores a negative one. The mask removes
        // the flag bits: 0x9105 gives token 0x105.
        if (e->token & IHE_RESWORD) {
            yylval.number = static_cast<int16_t>(e->meanings);
            return e->token & TOKEN_MASK;
        }
        yylval.ihe = e;
        return L_DEFINED_NAME;
    }
    yylval.string = scratch_copy(name);
    return L_IDENTIFIER;
}

// "(:" was read.  Returns the token, or 0 to continue scanning (the name
// after it was a macro and has been pushed back with the "(:").
static int function_open() {
    // Chooses between two tokens. L_NEW_FUNCTION_OPEN stands for a complete reference to a known
    // name, packed into yylval, and opens no context. L_FUNCTION_OPEN announces an expression or
    // argument list still to be parsed and comes with a pushed context, so that "$1" is accepted
    // inside it.
    int c = skip_white_lookahead();
    if (!is_ident_start(c)) {
        push_function_context();
        return L_FUNCTION_OPEN;
    }
    char name[MAX_NAME_LEN + 2];
    lex_getc();
    if (read_identifier(c, name, MAX_NAME_LEN) < 0) return -1;
    int paste = check_paste_marks();
    if (paste < 0) return -1;
    if (paste > 0) {
        if (!append_paste(name)) return -1;
        // The "(:" has been consumed, and the joined name is not complete yet. The flag makes the
        // end of the paste push "(:" back in front of it, which leads here again with the full
        // name.
        paste_after_fopen = true;
        return 0;
    }
    if (macro_defn* m = lookup_define(name); m && !macro_in_progress(m)) {
        if (expand_define(m)) {
            // Pushed after the expansion and therefore read before it. With F defined as foo, "(:
            // F" is scanned again as "(:" followed by foo, so the expansion gets the same
            // treatment as a name written there directly.
            lex_push("(:");
            return 0;
        }
    }
    ident_entry* e = lookup_ident(name);
    if (e && (e->token & IHE_RESWORD)) {
        lex_push(name);
        push_function_context();
        return L_FUNCTION_OPEN;
    }
    int next = lex_peekc();
    while (is_blank(next)) {
        lex_getc();
        next = lex_peekc();
    }
    if (e && (next == ':' || next == ',')) {
        int kind = -1, index = 0;
        // A variable is taken only when ":" follows, with a local hiding a global. The functions
        // are considered only for a name that is no variable at all, in the order function of this
        // file, simul_efun, efun; a name that is none of these leaves kind at -1 and is handled as
        // an expression.
        if (e->local >= 0 && next == ':') { kind = 7; index = e->local; }
        else if (e->global >= 0 && next == ':') { kind = 6; index = e->global; }
        else if (e->local < 0 && e->global < 0) {
            if (e->function >= 0) { kind = 2; index = e->function; }
            else if (e->simul_efun >= 0) { kind = 4; index = e->simul_efun; }
            else if (e->efun >= 0) { kind = 3; index = e->efun; }
        }
        if (kind >= 0) {
            // The low byte carries the kind and the rest the index: efun row 5 gives 5 * 256 + 3 =
            // 1283.
            yylval.number = index * 256 + kind;
            return L_NEW_FUNCTION_OPEN;
        }
    }
    lex_push(name);
    lex_push(" ");
    push_function_context();
    return L_FUNCTION_OPEN;
}

// Handles what follows a "$". Where parameters are not allowed, the error is counted and the bare
// "$" returned, leaving any digits in the input.
static int parameter_token() {
    if (!current_function_context) {
        yyerror("$var illegal outside of function pointer.");
        return '$';
    }
    // This test also protects the marker: -2 is lower than any parameter number, so the update at
    // the end would overwrite it with N.
    if (current_function_context->num_parameters == FUNCTION_CONTEXT_ANONYMOUS) {
        yyerror("$var illegal inside anonymous function pointer.");
        return '$';
    }
    int c = lex_peekc();
    if (c < '0' || c > '9') return '$';
    int len = 0;
    int64_t n = 0;
    while (lex_peekc() >= '0' && lex_peekc() <= '9') {
        int d = lex_getc() - '0';
        // Later digits are consumed but not added once n reaches 100000, so it cannot overflow and
        // still fails the limit of 255.
        if (n < 100000) n = n * 10 + d;
        if (++len > MAX_NAME_LEN) {
            lexerror("Line too long");
            return -1;
        }
    }
    if (n < 1) {
        yyerror("In function parameter $num, num must be >= 1.");
        // After an error the number is forced into 1 to 255, so the parser still receives a usable
        // parameter token and can go on to find further errors.
        n = 1;
    } else if (n > 255) {
        yyerror("only 255 parameters allowed.");
        n = 255;
    }
    // Keeps the highest number used, not a count: "$3" alone makes it 3, while yylval receives the
    // zero-based index 2.
    if (current_function_context->num_parameters < n)
        current_function_context->num_parameters = static_cast<int>(n);
    yylval.number = static_cast<int>(n) - 1;
    return L_PARAMETER;
}

// ---------------------------------------------------------------------------

int yylex() {
    if (lex_fatal) return -1;
    for (;;) {
        if (lex_fatal) return -1;
        bool at_line_start = lex_line_start;
        lex_line_start = false;
        int c = lex_getc();
        switch (c) {
        case LEX_EOF:
            lex_ungetc(c);
            if (lex_input_exhausted) return -1;
            if (end_include()) {
                lex_line_start = true;
                continue;
            }
            lex_input_exhausted = true;
            check_open_conditionals();
            return -1;
        case '\n':
            lex_count_newline();
            lex_line_start = true;
            continue;
        case ' ': case '\t': case '\v': case '\f':
            continue;
        case '\r':
            yywarn("^M");
            lex_line_start = at_line_start;
            continue;
        case LEX_MACRO_END:
            if (end_macro_expansion()) {
                lex_line_start = at_line_start;
                continue;
            }
            return LEX_BAD_CHAR;
        case '/': {
            int d = lex_peekc();
            if (d == '*') {
                lex_getc();
                skip_block_comment();
                continue;
            }
            if (d == '/') {
                skip_line_comment();
                continue;
            }
            if (d == '=') {
                lex_getc();
                yylval.number = OP_DIV_EQ;
                return L_ASSIGN;
            }
            return '/';
        }
        case '#':
            if (at_line_start) {
                handle_directive();
                lex_line_start = true;
                continue;
            }
            return LEX_BAD_CHAR;
        case '@': {
            int t = handle_block();
            if (t < 0) return -1;
            return t;
        }
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': {
            int t = read_number(c);
            if (t < 0) return -1;
            return t;
        }
        case '\'':
            return read_char_constant();
        case '"': {
            int t = read_string_constant();
            if (t < 0) return -1;
            return t;
        }
        case '(': {
            int d = skip_white_lookahead();
            if (d == '{') {
                lex_getc();
                return L_ARRAY_OPEN;
            }
            if (d == '[') {
                lex_getc();
                return L_MAPPING_OPEN;
            }
            if (d == ':') {
                lex_getc();
                if (lex_peekc() == ':') {
                    lex_ungetc(':');
                    return '(';
                }
                int t = function_open();
                if (t == 0) continue;
                return t;
            }
            return '(';
        }
        case ')': case ',': case ';': case '?': case '[': case ']':
        case '{': case '}': case '~':
            return c;
        case '$':
            return parameter_token();
        case '!':
            if (peek_across() == '=') { lex_getc(); return L_NE; }
            return L_NOT;
        case '&':
            if (peek_across() == '&') { lex_getc(); return L_LAND; }
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_AND_EQ; return L_ASSIGN; }
            return '&';
        case '|':
            if (peek_across() == '|') { lex_getc(); return L_LOR; }
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_OR_EQ; return L_ASSIGN; }
            return '|';
        case '^':
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_XOR_EQ; return L_ASSIGN; }
            return '^';
        case '%':
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_MOD_EQ; return L_ASSIGN; }
            return '%';
        case '*':
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_MULT_EQ; return L_ASSIGN; }
            return '*';
        case '+':
            if (peek_across() == '+') { lex_getc(); return L_INC; }
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_ADD_EQ; return L_ASSIGN; }
            return '+';
        case '-':
            if (peek_across() == '-') { lex_getc(); return L_DEC; }
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_SUB_EQ; return L_ASSIGN; }
            if (peek_across() == '>') { lex_getc(); return L_ARROW; }
            return '-';
        case '.':
            if (peek_across() == '.') {
                lex_getc();
                if (peek_across() == '.') { lex_getc(); return L_DOT_DOT_DOT; }
                return L_RANGE;
            }
            return LEX_BAD_CHAR;
        case ':':
            if (peek_across() == ':') { lex_getc(); return L_COLON_COLON; }
            return ':';
        case '<':
            if (peek_across() == '<') {
                lex_getc();
                if (peek_across() == '=') { lex_getc(); yylval.number = OP_LSH_EQ; return L_ASSIGN; }
                return L_LSH;
            }
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_LE; return L_ORDER; }
            return '<';
        case '=':
            if (peek_across() == '=') { lex_getc(); return L_EQ; }
            yylval.number = OP_ASSIGN;
            return L_ASSIGN;
        case '>':
            if (peek_across() == '=') { lex_getc(); yylval.number = OP_GE; return L_ORDER; }
            if (peek_across() == '>') {
                lex_getc();
                if (peek_across() == '=') { lex_getc(); yylval.number = OP_RSH_EQ; return L_ASSIGN; }
                return L_RSH;
            }
            yylval.number = OP_GT;
            return L_ORDER;
        default:
            break;
        }
        if (!is_ident_start(c)) return LEX_BAD_CHAR;

        char name[MAX_NAME_LEN + 2];
        int name_len = read_identifier(c, name, MAX_NAME_LEN);
        while (name_len >= 0 && ident_goes_on_across()) {
            int more = read_identifier(lex_getc(), name + name_len, MAX_NAME_LEN - name_len);
            name_len = more < 0 ? -1 : name_len + more;
        }
        if (name_len < 0) return -1;
        int paste = check_paste_marks();
        if (paste < 0) return -1;
        if (paste > 0) {
            if (!append_paste(name)) return -1;
            // The paste goes on with the next identifier.
            if (!is_ident_start(lex_peekc())) {
                lex_push(paste_buf, paste_len);
                if (paste_after_fopen) lex_push("(:");
                paste_len = 0;
                paste_after_fopen = false;
            }
            continue;
        }
        macro_defn* m = lookup_define(name);
        if (m && macro_in_progress(m)) m = nullptr;
        if (paste_len > 0) {
            finish_paste(name, m);
            continue;
        }
        if (m && expand_define(m)) continue;
        if (lex_fatal) return -1;
        return identifier_token(name);
    }
}

// ---------------------------------------------------------------------------

void start_new_file(int fd) {
    free_defines();
    const char* file = current_file ? current_file : "";
    {
        size_t n = std::strlen(file);
        char* text = static_cast<char*>(xalloc(n + 4));
        std::snprintf(text, n + 4, "\"/%s\"", file);
        add_define("__FILE__", -1, text);
        const char* slash = std::strrchr(file, '/');
        size_t dir_len = slash ? static_cast<size_t>(slash - file) + 1 : 0;
        std::snprintf(text, n + 4, "\"/%.*s\"", static_cast<int>(dir_len), file);
        add_define("__DIR__", -1, text);
        std::free(text);
    }
    lex_close_source(nullptr);
    lex_open_source(fd);
    lex_chained_bytes = 0;
    free_function_contexts();
    reset_macro_expansions();
    reset_conditionals();
    lex_expansions_this_line = 0;
    lex_fatal = false;
    lex_input_exhausted = false;
    yychar = -2;   // no lookahead yet
    lex_line_start = true;
    paste_len = 0;
    paste_after_fopen = false;
    current_line = 1;
    current_line_base = 0;
    current_line_saved = 0;
    pragmas = DEFAULT_PRAGMAS;
    const char* global = config_str[CFG_GLOBAL_INCLUDE_FILE];
    if (global && *global) handle_include(global, true);
}

void end_new_file() {
    close_all_includes();
    reset_conditionals();
    free_defines();
    reset_macro_expansions();
    free_function_contexts();
    lex_close_source(nullptr);
    lex_chained_bytes = 0;
}

int current_absolute_line() { return current_line_base + current_line; }
