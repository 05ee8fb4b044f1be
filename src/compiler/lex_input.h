// compiler/lex_input.h - the lexer's input: file chunks and pushed-back text.
//
// Internal to the lexer and the preprocessor.  Characters are read through
// lex_getc()/lex_peekc().  Each open file has a bottom buffer holding whole
// lines read from its descriptor; text pushed back (macro expansions and
// other rewrites) goes directly in front of the read position, in the same
// buffer while it has room, else in a newly chained buffer that is released
// when it is used up.  Every buffer's data ends in a zero byte at
// `lex_data_end`; a zero byte anywhere else is an ordinary character.  The
// end of a file is a LEX_EOF byte behind its last line.
#pragma once

#include <cstddef>

constexpr int LEX_EOF = 0xff;          // end-of-input marker (also a 0xFF source byte)
constexpr int LEX_MACRO_END = 0x01;    // closes the innermost macro expansion in progress
constexpr int MAX_PUSH_TEXT = 9989;    // largest single push
constexpr int READ_CHUNK = 1024;       // bytes per read of a source file

struct lex_buffer;

// One file being read: its descriptor, the bytes read but not yet handed
// on (the text behind the last newline of a read) and its buffer chain.
struct lex_source {
    int fd;
    bool eof;                // the descriptor has reported its end
    int held;                // bytes in `stage` waiting for their line's end
    char stage[2 * READ_CHUNK];
    lex_buffer* top;         // innermost buffer (the bottom one holds file lines)
    char* outp;              // read position in `top`
    char* data_end;          // the zero byte ending `top`'s data
};

extern char* lex_outp;        // read position (cached from the current source)
extern char* lex_data_end;    // end of the current buffer's data
extern lex_source* lex_cur;   // the file being read

// Slow path of lex_getc/lex_peekc: the current buffer is used up.  Moves to
// the buffer below, or reads the next lines of the file.
void lex_next_buffer();

inline int lex_peekc() {
    while (*lex_outp == 0 && lex_outp == lex_data_end) lex_next_buffer();
    return static_cast<unsigned char>(*lex_outp);
}

inline int lex_getc() {
    int c = lex_peekc();
    lex_outp++;
    return c;
}

// Puts one character back in front of the read position.
void lex_ungetc(int c);

// Pushes `len` bytes back in front of the read position.  Returns false
// (after reporting "Macro expansion buffer overflow") when the text is too
// long for one push.
bool lex_push(const char* text, size_t len);
bool lex_push(const char* text);

// Opens a new source on `fd` and makes it current; the previous one is
// returned so it can be resumed.
lex_source* lex_open_source(int fd);
// Releases the current source's buffers (not its descriptor) and makes
// `outer` current again.
void lex_close_source(lex_source* outer);
// Total bytes of pushed-back text currently held in chained buffers.
extern size_t lex_chained_bytes;
