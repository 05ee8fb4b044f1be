// efuns/bit_strings.cpp - strings used as fields of bits: set_bit,
// clear_bit, test_bit and next_bit.
//
// Each byte holds six bits: bit n lives in byte n / 6 at position n % 6,
// and the byte's value is 32 plus the six-bit number, so a valid bit string
// holds only the bytes from space (no bit set) to underscore.
#include <cstring>

#include "base/rc.h"
#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/error.h"

namespace {

constexpr int BITS_PER_BYTE = 6;

// Checks the bit number of set_bit and clear_bit.
void check_bit_number(int n, const char* too_big, const char* negative) {
    int max = config_int[CFG_MAX_BITFIELD_BITS];
    if (n > max) error(too_big, n, max);
    if (n < 0) error("%s", negative);
}

// The six-bit value of byte `index` of s, raising the bit-pattern error
// when the byte is outside space .. underscore.
int bit_byte(const char* s, int index, const char* illegal) {
    unsigned v = (unsigned)(unsigned char)s[index] - 32u;
    if (v >= 64) error(illegal, index);
    return (int)v;
}

}  // namespace

void f_set_bit() {
    int n = sp->u.number;
    check_bit_number(n, "set_bit() bit requested: %d > maximum bits: %d\n",
                     "Bad argument 2 (negative) to set_bit().\n");
    pop_stack();
    int index = n / BITS_PER_BYTE;
    size_t len = svalue_strlen(sp);
    if ((size_t)index < len) {
        unlink_string_svalue(sp);
    } else {
        // A longer string, padded with spaces (bytes without bits).
        char* s = int_new_string((size_t)index + 1);
        std::memcpy(s, sp->u.string, len);
        std::memset(s + len, ' ', (size_t)index + 1 - len);
        s[index + 1] = 0;
        pop_stack();
        push_malloced_string(s);
    }
    char* s = sp->u.string;
    int v = bit_byte(s, index, "Illegal bit pattern in set_bit character %d\n");
    s[index] = char((v | (1 << (n % BITS_PER_BYTE))) + 32);
}

void f_clear_bit() {
    int n = sp->u.number;
    check_bit_number(n, "clear_bit() bit requested : %d > maximum bits: %d\n",
                     "Bad argument 2 (negative) to clear_bit().\n");
    pop_stack();
    int index = n / BITS_PER_BYTE;
    if ((size_t)index >= svalue_strlen(sp)) return;
    unlink_string_svalue(sp);
    char* s = sp->u.string;
    int v = bit_byte(s, index, "Illegal bit pattern in clear_bit character %d\n");
    s[index] = char((v & ~(1 << (n % BITS_PER_BYTE))) + 32);
}

// The index is compared unsigned, so a negative bit number far enough
// below 0 reads as a bit beyond the end (0), while -5 .. -1 address byte 0
// and are an error.
void f_test_bit() {
    int n = sp->u.number;
    int index = n / BITS_PER_BYTE;
    const char* s = sp[-1].u.string;
    int result = 0;
    if ((unsigned)index < svalue_strlen(sp - 1)) {
        if (n < 0) error("Bad argument 2 (negative) to test_bit().\n");
        result = (((unsigned char)s[index] - 32) >> (n % BITS_PER_BYTE)) & 1;
    }
    pop_2_elems();
    push_number(result);
}

void f_next_bit() {
    int n = sp->u.number;
    const char* s = sp[-1].u.string;
    long len = (long)svalue_strlen(sp - 1);
    int result = -1;
    if (len > 0 && n / BITS_PER_BYTE < len) {
        long start = n <= 0 ? 0 : (long)n + 1;
        for (long index = start / BITS_PER_BYTE, bit = start % BITS_PER_BYTE; index < len; index++, bit = 0) {
            int v = (unsigned char)s[index] - 32;
            for (; bit < BITS_PER_BYTE; bit++)
                if (v & (1 << bit)) {
                    result = (int)(index * BITS_PER_BYTE + bit);
                    break;
                }
            if (result >= 0) break;
        }
    }
    pop_2_elems();
    push_number(result);
}
