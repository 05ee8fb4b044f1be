// efuns/crypt.h - the one-way password hash and its stored text.
//
// A stored text is 41 characters: 8 encoding a 4-byte salt, "!", and 32
// encoding a 16-byte digest.  Each byte is written as two characters, low
// four bits first, each four-bit value added to crypt_base_char.
#pragma once

#include <cstddef>

constexpr int CRYPT_BLOCK = 55;         // message and iteration blocks
constexpr int CRYPT_TEXT_LEN = 41;      // the stored text without its zero
constexpr char crypt_base_char = '@';   // low four bits zero: decodes by masking

// The one-block digest of n (at most 55) bytes into out; 0 for n above 55.
int MD5Digest(const unsigned char* bytes, int n, unsigned char out[16]);

// Appends n bytes to block (holding *len bytes), folding the block into its
// digest whenever it is full.
void crunchbuffer(unsigned char* block, int* len, const unsigned char* bytes, size_t n);

// Bytes to and from the two-characters-per-byte form (out gets 2n chars /
// n bytes; no zero byte is written).
void encode(char* out, const unsigned char* bytes, int n);
void decode(unsigned char* out, const char* text, int n);

// The 4-byte salt of a salt text: decoded from a stored text, else hashed
// out of the text.
void getsalt(unsigned char salt[4], const char* salt_text);

// The stored text of key under salt_text (a static buffer of 42 bytes,
// valid until the next call); digest_out, when given, gets the final digest.
const char* custom_crypt(const char* key, const char* salt_text, unsigned char* digest_out);

// A fresh random salt text of 8 characters (and a zero byte) into out.
void make_crypt_salt(char out[9]);

void f_crypt();
void f_oldcrypt();
