// compiler/preprocess_macro.cpp - the macro table and macro expansion.
//
// An expansion is pushed back into the input followed by a LEX_MACRO_END
// byte; the macro stays "in progress" until the lexer reads that byte, so
// a name met inside its own expansion (directly or through other macros)
// is not expanded again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/lex.h"
#include "compiler/lex_input.h"
#include "compiler/preprocess.h"
#include "compiler/preprocess_internal.h"
#include "base/fatal.h"
#include "base/xalloc.h"

// Holds the macro table as hashed chains and turns a macro name met in the input into replacement
// text that the lexer reads again. add_define() fills the table, and lookup_define() hands live
// entries to expand_define(). That collects call arguments from the input, builds the result in a
// fixed buffer and pushes it back through push_expansion(). Entries being expanded are kept on the
// expansions stack, which must shrink once for each end byte read, so pushes and pops have to stay
// paired. The stack only borrows pointers to table entries, so freeing entries has to clear it
// too.
macro_defn* defns[DEFNS_HASH_SIZE];

// While set, add_define() marks new entries as predefined and lets an existing predefined one be
// changed.
bool defining_predefines;   // add_predefines() is running

constexpr int ARG_BUF_SIZE = 9975;     // collected arguments of one call
constexpr int EXPAND_BUF_SIZE = 10000; // one expansion
constexpr int MAX_CALL_ARGS = 25;

static std::vector<macro_defn*> expansions;   // in progress, innermost last

// Only the first ten characters count, so longer names with the same beginning share a chain and
// are told apart by strcmp. The mask reaches every bucket only if DEFNS_HASH_SIZE is a power of
// two.
static unsigned defn_bucket(const char* name) {
    uint32_t h = 5381;
    for (int i = 0; i < 10 && name[i]; i++) h = h * 33 + static_cast<unsigned char>(name[i]);
    return (h ^ (h >> 6)) & (DEFNS_HASH_SIZE - 1);
}

static char* copy_text(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(xalloc(n));
    std::memcpy(p, s, n);
    return p;
}

// Also finds entries flagged as undefined, which add_define() needs in order to reuse them instead
// of linking a second entry of the same name.
macro_defn* lookup_definition(const char* name) {
    for (macro_defn* m = defns[defn_bucket(name)]; m; m = m->next)
        if (m->name[0] == name[0] && std::strcmp(m->name, name) == 0) return m;
    return nullptr;
}

macro_defn* lookup_define(const char* name) {
    macro_defn* m = lookup_definition(name);
    return (m && !(m->flags & DEF_IS_UNDEFINED)) ? m : nullptr;
}

// `nargs` is negative for a macro without a parameter list and otherwise the parameter count.
// Blanks at both ends of the body are cut first, so "  1 + 2 " is stored as "1 + 2" and spacing at
// the ends never counts as a redefinition.
void add_define(const char* name, int nargs, const char* body) {
    while (is_blank(static_cast<unsigned char>(*body))) body++;
    size_t len = std::strlen(body);
    while (len > 0 && is_blank(static_cast<unsigned char>(body[len - 1]))) len--;
    // Both "##" checks come before the allocation, so these returns have nothing to free.
    if (len >= 2 && body[0] == '#' && body[1] == '#') {
        yyerror("'##' at start of macro definition");
        return;
    }
    if (len >= 2 && body[len - 1] == '#' && body[len - 2] == '#') {
        yyerror("'##' at end of macro definition");
        return;
    }
    // From here each path must either hand `text` to an entry or free it.
    char* text = static_cast<char*>(xalloc(len + 1));
    std::memcpy(text, body, len);
    text[len] = 0;

    macro_defn* m = lookup_definition(name);
    if (m) {
        // Tested before the predefined check, so a predefined macro that was undefined may be
        // given a new body. The entry stays in its chain and keeps its other flags.
        if (m->flags & DEF_IS_UNDEFINED) {
            std::free(m->body);
            m->body = text;
            m->nargs = static_cast<int16_t>(nargs);
            m->flags &= ~DEF_IS_UNDEFINED;
            return;
        }
        if ((m->flags & DEF_IS_PREDEF) && !defining_predefines) {
            std::free(text);
            yyerror("Illegal to redefine predefined value.");
            return;
        }
        // Repeating the same definition is silent; only a different body or parameter count warns,
        // and the new one then wins.
        if (m->nargs != nargs || std::strcmp(m->body, text) != 0) {
            char msg[MACRO_NAME_MAX + 40];
            std::snprintf(msg, sizeof msg, "redefinition of #define %s\n", name);
            if (defining_predefines) debug_message("%s", msg);
            else yywarn(msg);
            // Only the body is replaced. The entry keeps its address, so pointers to it on the
            // expansions stack stay valid.
            std::free(m->body);
            m->body = text;
            m->nargs = static_cast<int16_t>(nargs);
        } else {
            std::free(text);
        }
        return;
    }
    m = static_cast<macro_defn*>(xalloc(sizeof(macro_defn)));
    m->name = copy_text(name);
    m->body = text;
    m->flags = defining_predefines ? DEF_IS_PREDEF : 0;
    m->nargs = static_cast<int16_t>(nargs);
    unsigned b = defn_bucket(name);
    // New entries go to the head of the chain; free_defines() depends on this order.
    m->next = defns[b];
    defns[b] = m;
}

static void free_defn(macro_defn* m) {
    std::free(m->name);
    std::free(m->body);
    std::free(m);
}

void free_defines() {
    for (int b = 0; b < DEFNS_HASH_SIZE; b++) {
        macro_defn* m = defns[b];
        // Stops at the first predefined entry. This works because predefined macros are added
        // first and later ones are put in front of them, so they form the tail of each chain.
        while (m && !(m->flags & DEF_IS_PREDEF)) {
            macro_defn* next = m->next;
            free_defn(m);
            m = next;
        }
        defns[b] = m;
        // Predefined macros that were undefined become visible to lookup_define() again.
        for (; m; m = m->next) m->flags &= ~DEF_IS_UNDEFINED;
    }
    expansions.clear();
}

void free_all_defines() {
    for (int b = 0; b < DEFNS_HASH_SIZE; b++) {
        // The head is unlinked before it is freed, so the chain never points at released memory.
        while (macro_defn* m = defns[b]) {
            defns[b] = m->next;
            free_defn(m);
        }
    }
    expansions.clear();
}

bool macro_in_progress(const macro_defn* m) {
    for (const macro_defn* e : expansions)
        if (e == m) return true;
    return false;
}

bool end_macro_expansion() {
    if (expansions.empty()) return false;
    expansions.pop_back();
    return true;
}

macro_defn* pop_macro_expansion() {
    if (expansions.empty()) return nullptr;
    macro_defn* m = expansions.back();
    expansions.pop_back();
    return m;
}

void resume_macro_expansion(macro_defn* m) {
    expansions.push_back(m);
}

void reset_macro_expansions() {
    expansions.clear();
    // clear() alone would keep the vector's storage; this asks for it to be given back.
    expansions.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Expansion.

// Removes "##" and the blanks around it outside string and character
// literals, joining what stands on both sides.
static size_t paste_tokens(char* text, size_t len) {
    // Works in place: `out` never runs ahead of `i`, so no unread character is overwritten. With
    // "a ## b", the blank after "a" is taken back, reading resumes at "b", and the result is "ab"
    // with length 2.
    size_t out = 0;
    char quote = 0;
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        if (quote) {
            text[out++] = c;
            // The escaped character is copied along with its backslash, so \" does not end the
            // literal.
            if (c == '\\' && i + 1 < len) {
                text[out++] = text[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            text[out++] = c;
            continue;
        }
        if (c == '#' && i + 1 < len && text[i + 1] == '#') {
            while (out > 0 && is_blank(static_cast<unsigned char>(text[out - 1]))) out--;
            i += 2;
            while (i < len && is_blank(static_cast<unsigned char>(text[i]))) i++;
            // Offsets the loop's own i++, so the first character after the blanks is not lost.
            i--;
            continue;
        }
        text[out++] = c;
    }
    return out;
}

// Pushes the finished expansion and marks `m` in progress.
static bool push_expansion(macro_defn* m, char* text, size_t len) {
    // lex_count_newline() resets this count, so the limit applies to one line and stops macros
    // that keep producing more expansions.
    if (++lex_expansions_this_line > MAX_EXPANSIONS_PER_LINE) {
        lexerror("Too many macro expansions");
        return false;
    }
    len = paste_tokens(text, len);
    // Added after pasting so that it is the last byte read. append() stops at 9998 bytes, which
    // leaves room for it in the buffer.
    text[len++] = static_cast<char>(LEX_MACRO_END);
    // The macro is recorded only after a successful push; otherwise it would stay in progress with
    // no end byte to release it.
    if (!lex_push(text, len)) return false;
    expansions.push_back(m);
    return true;
}

// Skips blanks, newlines, comments and ends of expansions in front of a
// macro's argument list.  Returns the next character, unread.
static int skip_to_arguments() {
    for (;;) {
        int c = lex_peekc();
        if (is_blank(c)) {
            lex_getc();
            lex_line_start = false;
        } else if (c == '\n') {
            lex_getc();
            lex_count_newline();
            // A directive may follow when no argument list does.
            lex_line_start = true;
        } else if (c == LEX_MACRO_END) {
            lex_getc();
            // Passing the end byte lets a name that ends one macro's body take arguments from the
            // text behind it: if A is defined as F, then A(1) calls F with 1. With no expansion
            // open, the byte belongs to the file and is put back.
            if (!end_macro_expansion()) {
                lex_ungetc(c);
                return c;
            }
        } else if (c == '/') {
            lex_getc();
            int d = lex_peekc();
            if (d == '*') {
                lex_getc();
                for (;;) {
                    int e = lex_getc();
                    if (e == LEX_EOF) {
                        lex_ungetc(e);
                        // No error is raised here; expand_define() sees that this is not "(" and
                        // reports it.
                        return e;
                    }
                    if (e == '\n') lex_count_newline();
                    if (e == '*' && lex_peekc() == '/') {
                        lex_getc();
                        break;
                    }
                }
            } else if (d == '/') {
                while (lex_peekc() != '\n' && lex_peekc() != LEX_EOF) lex_getc();
            } else {
                // A lone slash is not a comment, so it goes back for the lexer to read as an
                // operator.
                lex_ungetc('/');
                return '/';
            }
        } else {
            return c;
        }
    }
}

// Arguments lie one after another in `buf`, each ended by a zero byte, with `start` holding their
// offsets. For f(a, bc), `buf` holds a, 0, b, c, 0, `start` is 0, 2, 5 and `count` is 2. The extra
// slot in `start` takes the offset behind the last argument.
struct macro_args {
    char buf[ARG_BUF_SIZE];
    int start[MAX_CALL_ARGS + 1];
    int count;
};

// Reads the arguments of a call up to the matching ")", the "(" already
// read.  Returns false after a fatal error.
static bool collect_arguments(macro_args* a) {
    int len = 0;
    int depth = 0;
    bool any = false;       // something other than blanks was seen
    a->count = 0;
    a->start[0] = 0;
    auto put = [&](int c) -> bool {
        if (len >= ARG_BUF_SIZE - 1) {
            lexerror("Macro argument overflow");
            return false;
        }
        a->buf[len++] = static_cast<char>(c);
        return true;
    };
    // Blanks are reduced to one, leading and trailing ones dropped.
    bool pending_blank = false;
    int arg_len = 0;   // characters of the current argument
    auto put_char = [&](int c) -> bool {
        // The blank is written only when more text follows, which drops trailing blanks; the
        // arg_len test drops leading ones.
        if (pending_blank && arg_len > 0) {
            if (!put(' ')) return false;
            arg_len++;
        }
        pending_blank = false;
        arg_len++;
        return put(c);
    };
    auto end_arg = [&]() -> bool {
        // Checked before storing, so the highest slot written is start[MAX_CALL_ARGS].
        if (a->count >= MAX_CALL_ARGS) {
            lexerror("Maximum macro argument count exceeded");
            return false;
        }
        if (!put(0)) return false;
        a->count++;
        a->start[a->count] = len;
        pending_blank = false;
        arg_len = 0;
        return true;
    };
    for (;;) {
        int c = lex_getc();
        switch (c) {
        case LEX_EOF:
            lex_ungetc(c);
            lexerror("Unexpected end of file");
            return false;
        case LEX_MACRO_END:
            // A call may run past the end of the expansion it began in. An end byte with no open
            // expansion is kept as an ordinary character.
            if (!end_macro_expansion() && !put_char(c)) return false;
            continue;
        case '\n':
            lex_count_newline();
            pending_blank = true;
            continue;
        case '(':
            depth++;
            any = true;
            if (!put_char(c)) return false;
            continue;
        case ')':
            if (depth == 0) {
                // f() and f( ) give a count of 0, while f(,) gives two empty arguments.
                if (any || a->count > 0) return end_arg();
                return true;
            }
            depth--;
            if (!put_char(c)) return false;
            continue;
        case ',':
            any = true;
            // Only round brackets protect commas: f((a,b),c) has two arguments, but f([a,b]) is
            // split into "[a" and "b]".
            if (depth == 0) {
                if (!end_arg()) return false;
                continue;
            }
            if (!put_char(c)) return false;
            continue;
        case '/':
            if (lex_peekc() == '*') {
                lex_getc();
                for (;;) {
                    int e = lex_getc();
                    if (e == LEX_EOF) {
                        lex_ungetc(e);
                        lexerror("Unexpected end of file");
                        return false;
                    }
                    if (e == '\n') lex_count_newline();
                    if (e == '*' && lex_peekc() == '/') {
                        lex_getc();
                        break;
                    }
                }
                // A block comment separates words just as a blank does.
                pending_blank = true;
                continue;
            }
            if (lex_peekc() == '/') {
                while (lex_peekc() != '\n' && lex_peekc() != LEX_EOF) lex_getc();
                continue;
            }
            any = true;
            if (!put_char(c)) return false;
            continue;
        case '"':
        case '\'': {
            any = true;
            int quote = c;
            // The rest of the literal is copied with put(), so blanks, commas and brackets inside
            // it stay as written.
            if (!put_char(c)) return false;
            for (;;) {
                int d = lex_getc();
                if (d == LEX_EOF) {
                    lex_ungetc(d);
                    lexerror("Unexpected end of file");
                    return false;
                }
                if (d == '\n') {
                    if (quote == '"') {
                        lexerror("Newline in string");
                        return false;
                    }
                    lex_count_newline();
                }
                if (!put(d)) return false;
                arg_len++;
                // Both characters are taken together, so an escaped quote does not end the
                // literal.
                if (d == '\\') {
                    int e = lex_getc();
                    if (e == LEX_EOF) {
                        lex_ungetc(e);
                        lexerror("Unexpected end of file");
                        return false;
                    }
                    if (e == '\n') lex_count_newline();
                    if (!put(e)) return false;
                    arg_len++;
                } else if (d == quote) {
                    break;
                }
            }
            continue;
        }
        default:
            if (is_blank(c)) {
                pending_blank = true;
                continue;
            }
            any = true;
            if (!put_char(c)) return false;
            continue;
        }
    }
}

// Appends text to the expansion buffer; false (after the error) when full.
static bool append(char* out, size_t* len, const char* text, size_t n) {
    if (*len + n >= static_cast<size_t>(EXPAND_BUF_SIZE) - 1) {
        lexerror("Macro expansion overflow");
        return false;
    }
    std::memcpy(out + *len, text, n);
    *len += n;
    return true;
}

// Whether the expansion so far ends in "##" (blanks after it ignored).
static bool follows_paste(const char* out, size_t len) {
    while (len > 0 && is_blank(static_cast<unsigned char>(out[len - 1]))) len--;
    return len >= 2 && out[len - 1] == '#' && out[len - 2] == '#';
}

// In the body, MACRO_CODE followed by a letter stands for a parameter, "A" being the first. The
// result is built in a static buffer that the next call overwrites, so it must be pushed before
// returning.
bool expand_define(macro_defn* m) {
    static char out[EXPAND_BUF_SIZE + 1];
    size_t len = 0;
    if (m->nargs < 0) {
        if (!append(out, &len, m->body, std::strlen(m->body))) return false;
        return push_expansion(m, out, len);
    }
    int c = skip_to_arguments();
    if (c != '(') {
        yyerror("Missing '(' in macro call");
        return false;
    }
    lex_getc();
    static macro_args args;
    if (!collect_arguments(&args)) return false;
    if (args.count == 0 && m->nargs == 1) {
        // "f()" of a one-parameter macro passes one empty argument.
        args.buf[0] = 0;
        args.count = 1;
        // The empty argument is just its zero byte, so the next one would start at 1.
        args.start[1] = 1;
    }
    if (args.count != m->nargs) {
        yyerror("Wrong number of macro arguments");
        return false;
    }
    for (const char* p = m->body; *p; p++) {
        if (*p != MACRO_CODE) {
            if (!append(out, &len, p, 1)) return false;
            continue;
        }
        p++;
        // A doubled MACRO_CODE stands for the character itself.
        if (*p == MACRO_CODE) {
            if (!append(out, &len, p, 1)) return false;
            continue;
        }
        // Leaves before the loop's p++ could step past the terminating zero.
        if (*p == 0) break;
        int index = *p - 'A';
        if (index < 0 || index >= args.count) continue;
        const char* arg = args.buf + args.start[index];
        // Only a single "#" makes a string; "##" is left for paste_tokens(). The "#" already
        // written is taken back, and an argument of say "hi" becomes "say \"hi\"".
        if (len > 0 && out[len - 1] == '#' && !(len > 1 && out[len - 2] == '#')) {
            // "#" before a parameter: the argument as a string literal.
            len--;
            if (!append(out, &len, "\"", 1)) return false;
            for (const char* q = arg; *q; q++) {
                if (*q == '"' || *q == '\\')
                    if (!append(out, &len, "\\", 1)) return false;
                if (!append(out, &len, q, 1)) return false;
            }
            if (!append(out, &len, "\"", 1)) return false;
            continue;
        }
        // Right after "##" the argument is joined as written, so it is not replaced by a macro's
        // body.
        if (!follows_paste(out, len)) {
            // The whole argument is looked up as one name. With N defined as 5, the argument N is
            // replaced by 5 here, while N+1 matches no entry and is copied; its N is left for when
            // the pushed text is read.
            macro_defn* inner = lookup_define(arg);
            if (inner && inner->nargs < 0 && inner != m && !macro_in_progress(inner)) {
                if (!append(out, &len, inner->body, std::strlen(inner->body))) return false;
                continue;
            }
        }
        if (!append(out, &len, arg, std::strlen(arg))) return false;
    }
    return push_expansion(m, out, len);
}
