// values/outbuf.cpp - the growing text buffer.
#include "values/outbuf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"

// Text collects in one heap block that grows on demand. The append functions all end in
// outbuf_addn, which asks outbuf_extend for room and copies only the bytes granted. A new buffer
// must go through outbuf_zero first, because realloc and free act on whatever pointer it holds.
void outbuf_zero(outbuffer_t* ob) {
    ob->buffer = nullptr;
    ob->real_size = 0;
    ob->used = 0;
}

void outbuf_free(outbuffer_t* ob) {
    std::free(ob->buffer);
    outbuf_zero(ob);
}

int outbuf_extend(outbuffer_t* ob, int len) {
    if (len <= 0) return 0;
    int room = OUTBUF_MAX - ob->used;
    if (len > room) len = room;
    if (len <= 0) return 0;
    int want = ob->used + len;
    if (want > ob->real_size) {
        // With 10 bytes used and 20 more asked for, want is 30 and size 60; the allocation adds
        // one byte for the terminator.
        long size = 2L * want;
        if (size > OUTBUF_MAX) size = OUTBUF_MAX;
        char* grown = static_cast<char*>(std::realloc(ob->buffer, (size_t)size + 1));
        if (!grown) fatal("Out of memory!\n");
        if (!ob->buffer) grown[0] = 0;
        ob->buffer = grown;
        ob->real_size = (int)size;
    }
    return len;
}

void outbuf_addn(outbuffer_t* ob, const char* text, int len) {
    len = outbuf_extend(ob, len);
    if (len <= 0) return;
    std::memcpy(ob->buffer + ob->used, text, (size_t)len);
    ob->used += len;
    ob->buffer[ob->used] = 0;
}

void outbuf_add(outbuffer_t* ob, const char* text) { outbuf_addn(ob, text, (int)std::strlen(text)); }

void outbuf_addchar(outbuffer_t* ob, char c) { outbuf_addn(ob, &c, 1); }

void outbuf_addv(outbuffer_t* ob, const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (n < (int)sizeof small) {
        outbuf_addn(ob, small, n);
        return;
    }
    char* big = static_cast<char*>(std::malloc((size_t)n + 1));
    if (!big) fatal("Out of memory!\n");
    // The first pass used up ap, so it is started afresh. Results of up to 255 bytes never get
    // here.
    va_start(ap, fmt);
    std::vsnprintf(big, (size_t)n + 1, fmt, ap);
    va_end(ap);
    outbuf_addn(ob, big, n);
    std::free(big);
}
