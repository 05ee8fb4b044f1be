// vm/regexp.h - the one regular-expression engine, shared by the regexp
// efuns, sscanf's "%(" conversion and the line editor.
//
// A pattern compiles into a small node program (regcomp), is matched with
// backtracking against a zero-terminated subject (regexec), and a match can
// be substituted into a template (regsub).  Backtracking is charged to the
// evaluation budget, so a pathological pattern ends in the usual
// "Too long evaluation" error instead of freezing the driver.
#pragma once

#include <cstddef>

constexpr int NSUBEXP = 10;   // register 0 is the whole match, 1 .. 9 the groups

// A compiled expression.  The node program follows the header in the same
// allocation; free it with regfree().
struct regexp {
    const char* startp[NSUBEXP];   // start of each register in the last subject, or null
    const char* endp[NSUBEXP];     // end (one past) of each register, or null
    char regstart;                 // first character of every match, or 0 when unknown
    char reganch;                  // set when the expression is anchored at the start
    const char* regmust;           // a literal every match contains (inside program), or null
    int regmlen;                   // length of regmust
    int progsize;                  // bytes in program
    char program[];                // progsize bytes of node program (g++ extension)
};

// Who is compiling, which decides what happens to an error:
//   1  efuns and sscanf: the caller raises regexp_error as an LPC error;
//   2  the line editor: it tells the command giver
//      "ed: regular expression error: <message>" with regexp_error;
//   otherwise the message is dropped.
// In every case the message of the last error is kept in regexp_error,
// and the failing routine returns null.
extern int regexp_user;
extern const char* regexp_error;   // the last error's message (static text)

// Compiles `pattern`; with `excompat` set, backslashed parentheses group and
// plain ones are literal.  Returns a new expression, or null after
// reporting the error as regexp_user says.
regexp* regcomp(const char* pattern, int excompat);

// Returns 1 when `prog` matches somewhere in the zero-terminated `subject`,
// setting its registers; 0 otherwise.  Charges its backtracking steps to the
// evaluation budget, so it may raise "Too long evaluation".
int regexec(regexp* prog, const char* subject);

// The same, trying only a match that starts at the subject's first byte.
int regexec_here(regexp* prog, const char* subject);

// Writes `source` with "&", "\0" .. "\9" replaced by the registers of the
// last match into `dest` (at most `room` bytes, zero-terminated).  Returns
// the end of the written text, or null after reporting an error as
// regexp_user says.
char* regsub(regexp* prog, const char* source, char* dest, int room);

// Frees an expression from regcomp (null is allowed).
void regfree(regexp* prog);
