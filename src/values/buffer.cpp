// values/buffer.cpp - byte buffers and CRC-32.
#include "values/buffer.h"

#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "base/xalloc.h"
#include "values/stralloc.h"
#include "base/error.h"

// Three zero bytes follow the (empty) data, as for every buffer.
buffer null_buf = {1, 0, {0, 0, 0, 0}};

buffer* null_buffer() {
    ++null_buf.ref;
    return &null_buf;
}

buffer* allocate_buffer(int n) {
    if (n < 0 || n > max_buffer_size)
        error("Illegal buffer size.\n");
    if (n == 0)
        return null_buffer();
    // The header, the n data bytes and the three trailing zeros share one block: with an 8-byte
    // header, n = 5 takes 16 bytes.
    size_t bytes = sizeof(buffer) + (size_t)n + 3;
    buffer* b = (buffer*)xalloc(bytes);
    memset((void*)b, 0, bytes);
    b->ref = 1;
    b->size = (uint32_t)n;
    return b;
}

void free_buffer(buffer* b) {
    // The count of null_buf drops like that of any other buffer, but its static record must never
    // reach free().
    if (--b->ref > 0 || b == &null_buf)
        return;
    free(b);
}

int write_buffer(buffer* b, int start, const char* bytes, int n) {
    long pos = start;
    if (pos < 0)
        pos += b->size;
    // Tested before anything is copied, so a write that does not fit leaves b untouched: with size
    // 10, start -3 becomes 7, and n = 4 is refused because 11 passes the end.
    if (pos < 0 || n < 0 || pos + n > (long)b->size)
        return 0;
    memcpy(b->item + pos, bytes, (size_t)n);
    return 1;
}

char* read_buffer(buffer* b, int start, int n, int* len) {
    long pos = start;
    if (n < 0)
        return nullptr;
    if (pos < 0)
        pos += b->size;
    if (pos < 0 || pos >= (long)b->size)
        return nullptr;
    long avail = (long)b->size - pos;
    if (n == 0 || n > avail)
        n = (int)avail;
    const unsigned char* from = b->item + pos;
    // A zero byte within the range ends the string early; without one, all n bytes are taken.
    const void* zero = memchr(from, 0, (size_t)n);
    size_t count = zero ? (size_t)((const unsigned char*)zero - from) : (size_t)n;
    char* s = int_string_copy_n((const char*)from, count);
    if (len)
        *len = (int)count;
    return s;
}

static uint32_t crc_table[256];

static void build_crc_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
}

uint32_t compute_crc32(const unsigned char* bytes, size_t n) {
    // Entry 1 is nonzero once the table is built, so it doubles as the mark that building is done;
    // entry 0 is zero even then.
    if (crc_table[1] == 0)
        build_crc_table();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        crc = (crc >> 8) ^ crc_table[(crc ^ bytes[i]) & 0xff];
    return crc;
}
