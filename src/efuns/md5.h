// efuns/md5.h - the MD5 compression function and the whole-message digest
// built on it (RFC 1321).  crypt runs the compression over blocks of its
// own making; the whole-message form serves as the reference the core is
// checked against.
#pragma once

#include <cstddef>
#include <cstdint>

// The four state words before the first block.
void md5_init_state(uint32_t state[4]);

// One compression step: mixes the sixteen message words into state.
void md5_compress(uint32_t state[4], const uint32_t words[16]);

// The standard 16-byte digest of n bytes (padding and length appended).
void md5_message(const unsigned char* bytes, size_t n, unsigned char out[16]);
