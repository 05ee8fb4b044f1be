// values/buffer.h - reference-counted byte buffers and CRC-32.
//
// A buffer's bytes are followed by three zero bytes, so reading the byte at
// position size yields 0.  Every empty buffer is null_buf, never released.
#pragma once

#include <cstddef>
#include <cstdint>

struct buffer {
    uint32_t ref;            // references held
    uint32_t size;           // number of bytes
    unsigned char item[];    // size bytes, then three zero bytes
};

extern buffer null_buf;      // the shared empty buffer

// A new zero-filled buffer of n bytes with count 1; null_buffer() for 0.
// Raises "Illegal buffer size.\n" when n < 0 or n > max_buffer_size.
buffer* allocate_buffer(int n);

// null_buf with one more reference.
buffer* null_buffer();

// Drops a reference; the last releases the block, except null_buf.
void free_buffer(buffer* b);

// Copies n bytes into b at start (negative start counts from the end).
// Returns 0 when the start is still negative or start + n passes the end,
// 1 after copying.
int write_buffer(buffer* b, int start, const char* bytes, int n);

// A new malloced string of the bytes of b from start (negative counts from
// the end), at most n of them (0 = up to the end), stopping before the first
// zero byte; *len receives its length.  Null when n < 0, when the start is
// still negative or when start >= size.
char* read_buffer(buffer* b, int start, int n, int* len);

// The reflected CRC-32 (polynomial 0xEDB88320) from 0xFFFFFFFF, with no
// final inversion.
uint32_t compute_crc32(const unsigned char* bytes, size_t n);
