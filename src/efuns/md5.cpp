// efuns/md5.cpp - MD5 written from the published algorithm (RFC 1321):
// four rounds of sixteen steps, each round with its own boolean function,
// a table of constants taken from the sine function and a rotation per step.
#include "efuns/md5.h"

#include <cstring>

namespace {

// floor(abs(sin(i + 1)) * 2^32) for i = 0..63.
constexpr uint32_t sine_table[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts: four per round, repeated through the round's steps.
constexpr int rotation[4][4] = {
    {7, 12, 17, 22},
    {5, 9, 14, 20},
    {4, 11, 16, 23},
    {6, 10, 15, 21},
};

// n must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined; the rotation
// table only supplies 4 to 23.
inline uint32_t rotate_left(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void md5_init_state(uint32_t state[4]) {
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

// The state is both input and output, so a message is digested by calling this once per block, in
// order, on the same four words.
void md5_compress(uint32_t state[4], const uint32_t words[16]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; step++) {
        int round = step / 16;
        uint32_t f;
        int index;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            index = step;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Each round reads all sixteen words once, in its own order: step 16 takes word 81 %
            // 16 = 1, step 17 word 6, step 32 word 101 % 16 = 5, and step 48 word 0.
            index = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            index = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            index = (7 * step) % 16;
            break;
        }
        // Sums wrap modulo 2^32, as the algorithm requires. The new value needs the old a and b,
        // so it is computed before the registers shift.
        uint32_t next = b + rotate_left(a + f + sine_table[step] + words[index], rotation[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding the mixed registers to the incoming state, rather than replacing it, carries the
    // earlier blocks into the result.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Words are assembled low byte first, whatever the host's byte order or the block's alignment:
// bytes 01 02 03 04 become 0x04030201. The casts come before the shifts so that a high byte moved
// up by 24 cannot overflow a signed int.
static void load_block(const unsigned char* block, uint32_t words[16]) {
    for (int i = 0; i < 16; i++)
        words[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
                   static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
}

void md5_message(const unsigned char* bytes, size_t n, unsigned char out[16]) {
    uint32_t state[4];
    uint32_t words[16];
    md5_init_state(state);
    size_t whole = n / 64;
    for (size_t i = 0; i < whole; i++) {
        load_block(bytes + 64 * i, words);
        md5_compress(state, words);
    }
    // The tail, the 0x80 marker, zeros and the bit length in the last
    // eight bytes; one or two blocks.
    unsigned char tail[128] = {};
    size_t rest = n - 64 * whole;
    // An empty message may come with a null pointer, which must not reach memcpy.
    if (rest)
        std::memcpy(tail, bytes + 64 * whole, rest);
    tail[rest] = 0x80;
    // The marker and the length need nine bytes. With rest 55 the marker lands at 55 and the
    // length fills 56 to 63; with rest 56 the marker would overlap the length, so a second block
    // is used.
    size_t tail_len = rest < 56 ? 64 : 128;
    uint64_t bits = static_cast<uint64_t>(n) * 8;
    for (int i = 0; i < 8; i++)
        tail[tail_len - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t off = 0; off < tail_len; off += 64) {
        load_block(tail + off, words);
        md5_compress(state, words);
    }
    // The digest is written low byte first, matching load_block.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            out[4 * i + j] = static_cast<unsigned char>(state[i] >> (8 * j));
}
