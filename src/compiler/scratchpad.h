// compiler/scratchpad.h - short-lived texts of one compilation.
//
// The lexer and the parser keep identifier names and string literals here
// while a file is compiled.  Short strings live on a fixed 4096-byte pad used
// as a stack (each one followed by a byte holding its slot size); longer ones,
// or ones that do not fit on the pad, live in separately allocated blocks on
// a list.  Everything is released by scratch_destroy() at the end of each
// compilation, so a compilation that fails half-way leaks nothing.
//
// Invariants:
//   - a pad slot is the text bytes, then one size byte; slots are < 256 bytes;
//   - freeing the topmost pad string pops it and every already freed string
//     below it; freeing an inner one only marks it (its first byte cleared);
//   - a separate block keeps the marker SCRATCH_MAGIC two bytes before its text.
#pragma once

#include <cstddef>

constexpr int SCRATCHPAD_SIZE = 4096;
constexpr unsigned char SCRATCH_MAGIC = 0xBB;

// Returns room for `size` bytes (the caller writes a zero-terminated text
// into it).  The text lives until scratch_free() or scratch_destroy().
char* scratch_alloc(size_t size);

// Returns a scratch copy of the zero-terminated text.
char* scratch_copy(const char* text);

// Returns a scratch copy of the first `len` bytes of text, zero-terminated.
char* scratch_copy_n(const char* text, size_t len);

// Grows or shrinks a scratch string to `size` bytes, keeping its text (cut
// when shrinking).  In place when it is the topmost pad string and fits.
// Consumes `text` and returns the string to use from now on.
char* scratch_realloc(char* text, size_t size);

// Returns the concatenation of two scratch strings; both are consumed.  Done
// in place when both are pad strings and the first lies directly below the
// second on the pad.
char* scratch_join(char* first, char* second);

// Copies a quoted string literal: `quoted` points at the opening double quote;
// escapes are decoded as in string constants (\n \t \r \b \a \e, \\ \" \',
// octal digits, \x hexadecimal; an unknown escape stands for the character)
// up to the closing quote.  Returns the scratch string.
char* scratch_copy_string(const char* quoted);

// Releases one scratch string (pad or block).  Passing a text that is not a
// scratch string is ignored.
void scratch_free(char* text);

// Frees every separate block and empties the pad (end of a compilation).
void scratch_destroy();

// Number of bytes in use on the pad and number of live separate blocks, for
// tests and statistics.
int scratch_pad_used();
int scratch_block_count();
