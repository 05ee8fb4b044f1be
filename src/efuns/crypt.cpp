// efuns/crypt.cpp - crypt and oldcrypt: a salted, iterated hash built from
// the one-block MD5 digest, and its 41-character stored text.
#include "efuns/crypt.h"

#include <sys/random.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "efuns/md5.h"
#include "values/stack.h"
#include "values/svalue.h"
#include "vm/interpret.h"

namespace {

// The mixed-in constants.  Changing any of them invalidates every stored
// text, so they are fixed for good.
constexpr char salt_alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ./";
static_assert(sizeof salt_alphabet - 1 == 54);
// The salt under which a salt text is hashed into four salt bytes.
constexpr char builtin_salt[] = "KCIOGAEM!JDLABCKAFABMMBGBMACGALAGADIMDCIE";
constexpr unsigned char marker[5] = {'K', 'e', 's', 't', 0};
constexpr int iterations_base = 3000;
constexpr int iterations_per_byte = 20;
// Only this much of a text's length adds iterations, so an enormous text
// cannot keep the driver busy for long.
constexpr int iterations_length_cap = 1024;

unsigned char message_block[CRYPT_BLOCK];
unsigned char iteration_block[CRYPT_BLOCK];
unsigned char crypt_salt[4];
char crypt_output[CRYPT_TEXT_LEN + 1];

inline uint32_t read_big_endian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// Where iteration i (counting down) writes its digest: 0 to 39, so the 16
// bytes always fit in the 55-byte block.
inline int iteration_offset(int i, int text_len) {
    return static_cast<int>((static_cast<unsigned>(i) * 7u + static_cast<unsigned>(text_len)) % 40u);
}

void clear(void* p, size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--)
        *b++ = 0;
}

}  // namespace

static_assert(sizeof builtin_salt - 1 == CRYPT_TEXT_LEN);

int MD5Digest(const unsigned char* bytes, int n, unsigned char out[16]) {
    if (n < 0 || n > CRYPT_BLOCK)
        return 0;
    unsigned char block[64] = {};
    std::memcpy(block, bytes, n);
    uint32_t words[16];
    for (int i = 0; i < 16; i++)
        words[i] = 0;
    for (int i = 0; i <= n / 4; i++)
        words[i] = read_big_endian(block + 4 * i);
    words[n / 4] |= 0x80u << (8 * (n % 4));
    words[14] = static_cast<uint32_t>(n) * 8;
    uint32_t state[4];
    md5_init_state(state);
    md5_compress(state, words);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            out[4 * i + j] = static_cast<unsigned char>(state[i] >> (24 - 8 * j));
    clear(block, sizeof block);
    clear(words, sizeof words);
    return 1;
}

void crunchbuffer(unsigned char* block, int* len, const unsigned char* bytes, size_t n) {
    while (n > 0) {
        if (*len >= CRYPT_BLOCK) {
            unsigned char folded[16];
            MD5Digest(block, *len, folded);
            std::memcpy(block, folded, 16);
            std::memset(block + 16, 0, CRYPT_BLOCK - 16);
            *len = 16;
        }
        size_t take = static_cast<size_t>(CRYPT_BLOCK - *len);
        if (take > n)
            take = n;
        std::memcpy(block + *len, bytes, take);
        *len += static_cast<int>(take);
        bytes += take;
        n -= take;
    }
}

void encode(char* out, const unsigned char* bytes, int n) {
    for (int i = 0; i < n; i++) {
        out[2 * i] = static_cast<char>(crypt_base_char + (bytes[i] & 0x0f));
        out[2 * i + 1] = static_cast<char>(crypt_base_char + (bytes[i] >> 4));
    }
}

void decode(unsigned char* out, const char* text, int n) {
    for (int i = 0; i < n; i++)
        out[i] = static_cast<unsigned char>((text[2 * i] & 0x0f) | (text[2 * i + 1] & 0x0f) << 4);
}

void getsalt(unsigned char salt[4], const char* salt_text) {
    size_t len = std::strlen(salt_text);
    if (len > 8 && salt_text[8] == '!') {
        decode(salt, salt_text, 4);
        return;
    }
    unsigned char d[16];
    custom_crypt(salt_text, builtin_salt, d);
    for (int i = 0; i < 4; i++)
        salt[i] = static_cast<unsigned char>(len);
    for (int i = 0; i < 16; i++)
        salt[i % 4] = static_cast<unsigned char>(salt[i % 4] + d[i]);
    clear(d, sizeof d);
}

const char* custom_crypt(const char* key, const char* salt_text, unsigned char* digest_out) {
    getsalt(crypt_salt, salt_text);

    size_t key_len = std::strlen(key);
    int len = 0;
    clear(message_block, sizeof message_block);
    crunchbuffer(message_block, &len, reinterpret_cast<const unsigned char*>(key), key_len + 1);
    crunchbuffer(message_block, &len, marker, sizeof marker);
    crunchbuffer(message_block, &len, crypt_salt, 4);

    int counted = key_len > static_cast<size_t>(iterations_length_cap) ? iterations_length_cap
                                                                        : static_cast<int>(key_len);
    std::memcpy(iteration_block, message_block, CRYPT_BLOCK);
    unsigned char d[16];
    for (int i = iterations_base + iterations_per_byte * counted; i > 0; i--) {
        MD5Digest(iteration_block, CRYPT_BLOCK, d);
        std::memcpy(iteration_block + iteration_offset(i, counted), d, 16);
    }
    crunchbuffer(message_block, &len, d, 16);
    MD5Digest(message_block, CRYPT_BLOCK, d);

    encode(crypt_output, crypt_salt, 4);
    crypt_output[8] = '!';
    encode(crypt_output + 9, d, 16);
    crypt_output[CRYPT_TEXT_LEN] = 0;
    if (digest_out)
        std::memcpy(digest_out, d, 16);

    clear(d, sizeof d);
    clear(message_block, sizeof message_block);
    clear(iteration_block, sizeof iteration_block);
    clear(crypt_salt, sizeof crypt_salt);
    return crypt_output;
}

// Random bytes from the kernel; std::random_device when getrandom is not
// available.
static void random_bytes(unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    if (got < n) {
        std::random_device rd;
        while (got < n)
            out[got++] = static_cast<unsigned char>(rd());
    }
}

void make_crypt_salt(char out[9]) {
    // 216 = 4 * 54: bytes at or above it are drawn again, so that every
    // character of the alphabet is equally likely.
    int filled = 0;
    while (filled < 8) {
        unsigned char pool[16];
        random_bytes(pool, sizeof pool);
        for (size_t i = 0; i < sizeof pool && filled < 8; i++)
            if (pool[i] < 216)
                out[filled++] = salt_alphabet[pool[i] % 54];
    }
    out[8] = 0;
}

void f_crypt() {
    char fresh[9];
    const char* salt_text;
    if (sp->type == T_STRING && sp->u.string[0] && sp->u.string[1]) {
        salt_text = sp->u.string;
    } else {
        make_crypt_salt(fresh);
        salt_text = fresh;
    }
    const char* result = custom_crypt((sp - 1)->u.string, salt_text, nullptr);
    char text[CRYPT_TEXT_LEN + 1];
    std::memcpy(text, result, sizeof text);
    clear(crypt_output, sizeof crypt_output);
    pop_2_elems();
    copy_and_push_string(text);
}

// The older entry point gives the same stored text as crypt.
void f_oldcrypt() {
    f_crypt();
}
