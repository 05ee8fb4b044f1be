// values/outbuf.h - a growing text buffer for formatted output.
//
// Used by the value printer and the format engine.  The text is always
// terminated by a zero byte.  It grows by doubling the wanted size and never
// past OUTBUF_MAX bytes: a request beyond that is granted only up to the
// limit, and add/addchar silently stop there.
#pragma once

#include <cstdarg>

constexpr int OUTBUF_MAX = 65535;

struct outbuffer_t {
    char* buffer;        // malloced, or null while empty
    int real_size;       // bytes allocated for text (the zero byte not counted)
    int used;            // bytes of text
};

// Makes the buffer empty without freeing (a fresh buffer).
void outbuf_zero(outbuffer_t* ob);
// Releases the text and makes the buffer empty.
void outbuf_free(outbuffer_t* ob);
// Makes room for len more bytes; returns how many of them were granted.
int outbuf_extend(outbuffer_t* ob, int len);
// Appends text (up to the limit).
void outbuf_add(outbuffer_t* ob, const char* text);
void outbuf_addn(outbuffer_t* ob, const char* text, int len);
void outbuf_addchar(outbuffer_t* ob, char c);
// Appends printf-formatted text (up to the limit).
void outbuf_addv(outbuffer_t* ob, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The text so far ("" when empty); owned by the buffer.
inline const char* outbuf_text(const outbuffer_t* ob) { return ob->buffer ? ob->buffer : ""; }
