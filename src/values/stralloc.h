// values/stralloc.h - shared, malloced and constant strings.
//
// Counted strings (shared and malloced) carry a 4-byte header right in front
// of their first character: the length (0xffff meaning 65535 or more) and a
// 16-bit reference count, 0 meaning permanent.  Shared strings also sit in
// the shared string table, one block per distinct text, so equal shared
// strings are the same address.  Constant strings have no header at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "values/svalue.h"

struct string_header {
    uint16_t size;   // length in bytes, 0xffff when 65535 or more
    uint16_t ref;    // references held; 0 = permanent, never freed
};

// A shared string's block: chain link, header, text and its zero byte.
struct shared_string_block {
    shared_string_block* next;   // next block in the same bucket
    string_header hdr;
    char text[];
};

// A malloced string's block: header, text and its zero byte.
struct malloc_string_block {
    string_header hdr;
    char text[];
};

constexpr size_t COUNTED_SIZE_MAX = 0xffff;

inline string_header* string_header_of(const char* s) {
    return (string_header*)(s - sizeof(string_header));
}
inline shared_string_block* shared_block_of(const char* s) {
    return (shared_string_block*)(s - offsetof(shared_string_block, text));
}
inline malloc_string_block* malloc_block_of(const char* s) {
    return (malloc_string_block*)(s - offsetof(malloc_string_block, text));
}

// Length of a counted string, read from its header unless it is 65535
// bytes or longer.
size_t long_counted_strlen(const char* s);
inline size_t counted_strlen(const char* s) {
    uint16_t n = string_header_of(s)->size;
    return n != COUNTED_SIZE_MAX ? n : long_counted_strlen(s);
}

// Length of the string held by a string svalue, whatever its kind.
size_t constant_strlen(const char* s);
inline size_t svalue_strlen(const svalue* v) {
    return (v->subtype & STRING_COUNTED) ? counted_strlen(v->u.string)
                                         : constant_strlen(v->u.string);
}

// ---------------------------------------------------------------------------
// The shared string table.

extern shared_string_block** base_table;
extern size_t htable_size;             // a power of two, at least 1
extern size_t htable_size_minus_one;

// 16-bit Pearson hash over at most the first maxn bytes of text; 0 for "".
unsigned whashstr(const char* text, int maxn);

// Allocates the table with room for at least size buckets (rounded up to a
// power of two).  Called once before any string is shared; later calls
// leave the existing table alone.
void init_strings(int size);

// Returns the shared string equal to text (cut to max_string_length),
// taking a new reference; creates it with count 1 when absent.
char* make_shared_string(const char* text);

// The shared string equal to text without taking a reference, or null.
// A hit moves to the front of its chain.
char* findstring(const char* text);

// Increments the count of s (shared or malloced) unless it is 0 (permanent).
inline char* ref_string(char* s) {
    string_header* h = string_header_of(s);
    if (h->ref)
        ++h->ref;   // 65535 + 1 wraps to 0: permanent from then on
    return s;
}

// Drops one reference to the shared string s; the last one unlinks it from
// the table and releases it.  A permanent string is left alone.
void free_string(char* s);

// Unlinks the shared string s from its bucket and releases it.
void deallocate_string(char* s);

// Drops one reference to the malloced string s; releases it at the last.
void free_malloced_string(char* s);

// Statistics for the status report: appends "<String statistics disabled,
// no information available>\n" to out when verbose is positive (out may be
// null when only the figure is wanted); returns the bytes used, which are
// not gathered: always 0.
int add_string_status(std::string* out, int verbose);

// ---------------------------------------------------------------------------
// Malloced strings.

// A new malloced string with room for len bytes and the zero byte, count 1.
// The caller writes the text and its terminating zero.
char* int_new_string(size_t len);

// Resizes the malloced string s (count 1) for len bytes and sets its size;
// returns the new address, or null when memory is exhausted (the caller
// then stops the driver with "Out of memory!\n").  The zero byte at len is
// the caller's to write.
char* extend_string(char* s, size_t len);

// The same for a string that is being appended to: when the block has no
// room left it is grown by half as much again, so that a string built by
// repeated appends is copied only a logarithmic number of times; while the
// block has room nothing is moved.  len must not be below the length.
char* grow_string(char* s, size_t len);

// A new malloced copy of text, cut to max_string_length bytes.
char* int_string_copy(const char* text);

// A new malloced copy of the n bytes at text (no limit applied).
char* int_string_copy_n(const char* text, size_t n);

// For a malloced s whose count is above 1: drops one reference and returns a
// private copy with count 1 (same length, every byte copied).
char* int_string_unlink(char* s);

// A headerless copy of text for driver-internal use; release with free().
char* int_alloc_cstring(const char* text);
