// compiler/lex_input.cpp - reading source files in whole lines and pushing
// text back in front of the read position.
#include "compiler/lex_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "compiler/lex.h"
#include "base/xalloc.h"

// Room in front of a file's lines for pushed-back text, and the size of a
// chained buffer made when that room is used up.
constexpr size_t PUSH_ROOM = 10000;
// Bound on all chained push-back text of one compilation, so that macros
// that grow their own expansion cannot take all memory.
constexpr size_t MAX_CHAINED_BYTES = 4u << 20;

struct lex_buffer {
    lex_buffer* below;   // buffer to continue in when this one is used up
    char* saved_outp;    // read position in `below`
    char* saved_end;     // data end of `below`
    size_t size;         // bytes of `text`
    char text[];
};

char* lex_outp;
char* lex_data_end;
lex_source* lex_cur;
size_t lex_chained_bytes;

static void save_position() {
    lex_cur->outp = lex_outp;
    lex_cur->data_end = lex_data_end;
}

static lex_buffer* new_buffer(size_t size) {
    lex_buffer* b = static_cast<lex_buffer*>(xalloc(sizeof(lex_buffer) + size));
    b->below = nullptr;
    b->saved_outp = b->saved_end = nullptr;
    b->size = size;
    return b;
}

static ssize_t read_some(int fd, char* to, size_t n) {
    for (;;) {
        ssize_t r = ::read(fd, to, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

// Fills the bottom buffer with the next whole lines of the file, or with
// the end marker when the file is exhausted.
static void refill(lex_source* s) {
    lex_buffer* b = s->top;
    char* data = b->text + PUSH_ROOM;
    size_t len = 0;
    for (;;) {
        if (s->eof) {
            std::memcpy(data, s->stage, s->held);
            len = s->held;
            s->held = 0;
            data[len++] = static_cast<char>(LEX_EOF);
            break;
        }
        ssize_t n = s->fd >= 0 ? read_some(s->fd, s->stage + s->held, READ_CHUNK) : 0;
        if (n <= 0) {
            s->eof = true;
            continue;
        }
        int total = s->held + static_cast<int>(n);
        int last_nl = -1;
        for (int i = total - 1; i >= 0; i--)
            if (s->stage[i] == '\n') { last_nl = i; break; }
        if (last_nl >= 0) {
            len = last_nl + 1;
            std::memcpy(data, s->stage, len);
            s->held = total - static_cast<int>(len);
            std::memmove(s->stage, s->stage + len, s->held);
            break;
        }
        if (total >= READ_CHUNK) {
            // No line end within a whole read: the line is cut here.
            len = total;
            std::memcpy(data, s->stage, len);
            s->held = 0;
            data[len] = 0;
            lex_outp = data;
            lex_data_end = data + len;
            yyerror("Line too long.");
            return;
        }
        s->held = total;   // a short read: wait for the rest of the line
    }
    data[len] = 0;
    lex_outp = data;
    lex_data_end = data + len;
}

void lex_next_buffer() {
    lex_buffer* b = lex_cur->top;
    if (b->below) {
        lex_cur->top = b->below;
        lex_outp = b->saved_outp;
        lex_data_end = b->saved_end;
        lex_chained_bytes -= b->size;
        std::free(b);
        return;
    }
    refill(lex_cur);
}

void lex_ungetc(int c) {
    if (lex_outp > lex_cur->top->text) {
        *--lex_outp = static_cast<char>(c);
        return;
    }
    char ch = static_cast<char>(c);
    lex_push(&ch, 1);
}

bool lex_push(const char* text, size_t len) {
    if (len > static_cast<size_t>(MAX_PUSH_TEXT)) {
        lexerror("Macro expansion buffer overflow");
        return false;
    }
    if (static_cast<size_t>(lex_outp - lex_cur->top->text) >= len) {
        lex_outp -= len;
        std::memcpy(lex_outp, text, len);
        return true;
    }
    if (lex_chained_bytes + PUSH_ROOM > MAX_CHAINED_BYTES) {
        lexerror("Macro expansion buffer overflow");
        return false;
    }
    lex_buffer* b = new_buffer(PUSH_ROOM + 1);
    lex_chained_bytes += b->size;
    b->below = lex_cur->top;
    b->saved_outp = lex_outp;
    b->saved_end = lex_data_end;
    lex_cur->top = b;
    lex_data_end = b->text + PUSH_ROOM;
    *lex_data_end = 0;
    lex_outp = lex_data_end - len;
    std::memcpy(lex_outp, text, len);
    return true;
}

bool lex_push(const char* text) { return lex_push(text, std::strlen(text)); }

lex_source* lex_open_source(int fd) {
    lex_source* outer = lex_cur;
    if (outer) save_position();
    lex_source* s = static_cast<lex_source*>(xalloc(sizeof(lex_source)));
    s->fd = fd;
    s->eof = false;
    s->held = 0;
    lex_buffer* b = new_buffer(PUSH_ROOM + sizeof(s->stage) + 2);
    s->top = b;
    // Start with an empty buffer: the first read happens at the first getc.
    lex_cur = s;
    lex_data_end = b->text + PUSH_ROOM;
    *lex_data_end = 0;
    lex_outp = lex_data_end;
    save_position();
    return outer;
}

void lex_close_source(lex_source* outer) {
    lex_source* s = lex_cur;
    if (s) {
        while (s->top) {
            lex_buffer* below = s->top->below;
            if (below) lex_chained_bytes -= s->top->size;
            std::free(s->top);
            s->top = below;
        }
        std::free(s);
    }
    lex_cur = outer;
    if (outer) {
        lex_outp = outer->outp;
        lex_data_end = outer->data_end;
    } else {
        lex_outp = lex_data_end = nullptr;
    }
}
