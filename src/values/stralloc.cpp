// values/stralloc.cpp - the shared string table and counted strings.
#include "values/stralloc.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/limits.h"
#include "base/xalloc.h"

// Stores strings behind a small header and keeps one block per distinct shared text in a chained
// hash table. A shared text is cut to the length limit, hashed to a bucket and searched for there;
// a hit gains a reference and a miss adds a block at the front of the chain. The table holds no
// reference of its own, so dropping the last one unlinks the block. Malloced strings use the same
// header but stay out of the table. init_strings must run before any lookup.
shared_string_block** base_table = nullptr;
size_t htable_size = 0;
size_t htable_size_minus_one = 0;

// The permutation of 0..255 of Pearson's hashing method.
static const unsigned char T[256] = {
      1,  87,  49,  12, 176, 178, 102, 166, 121, 193,   6,  84, 249, 230,  44, 163,
     14, 197, 213, 181, 161,  85, 218,  80,  64, 239,  24, 226, 236, 142,  38, 200,
    110, 177, 104, 103, 141, 253, 255,  50,  77, 101,  81,  18,  45,  96,  31, 222,
     25, 107, 190,  70,  86, 237, 240,  34,  72, 242,  20, 214, 244, 227, 149, 235,
     97, 234,  57,  22,  60, 250,  82, 175, 208,   5, 127, 199, 111,  62, 135, 248,
    174, 169, 211,  58,  66, 154, 106, 195, 245, 171,  17, 187, 182, 179,   0, 243,
    132,  56, 148,  75, 128, 133, 158, 100, 130, 126,  91,  13, 153, 246, 216, 219,
    119,  68, 223,  78,  83,  88, 201,  99, 122,  11,  92,  32, 136, 114,  52,  10,
    138,  30,  48, 183, 156,  35,  61,  26, 143,  74, 251,  94, 129, 162,  63, 152,
    170,   7, 115, 167, 241, 206,   3, 150,  55,  59, 151, 220,  90,  53,  23, 131,
    125, 173,  15, 238,  79,  95,  89,  16, 105, 137, 225, 224, 217, 160,  37, 123,
    118,  73,   2, 157,  46, 116,   9, 145, 134, 228, 207, 212, 202, 215,  69, 229,
     27, 188,  67, 124, 168, 252,  42,   4,  29, 108,  21, 247,  19, 205,  39, 203,
    233,  40, 186, 147, 198, 192, 155,  33, 164, 191,  98, 204, 165, 180, 117,  76,
    140,  36, 210, 172,  41,  54, 159,   8, 185, 232, 113, 196, 231,  47, 146, 120,
     51,  65,  28, 144, 254, 221,  93, 189, 194, 139, 112,  43,  71, 109, 184, 209,
};

// Runs two byte-wide hashes over the same bytes from different starting values and joins them, so
// the result lies in 0..65535. A table with more than 65536 buckets would leave the rest empty.
unsigned whashstr(const char* text, int maxn) {
    const unsigned char* p = (const unsigned char*)text;
    unsigned c = p[0];
    if (c == 0)
        return 0;
    unsigned h1 = T[c];
    unsigned h2 = (c + 1) & 0xff;
    for (int used = 1; used < maxn && (c = p[used]) != 0; ++used) {
        h1 = T[h1 ^ c];
        h2 = T[h2 ^ c];
    }
    return (h1 << 8) | h2;
}

static inline void* string_alloc(size_t n) { return xalloc(n); }

// The header has already shown that the text has at least 65535 bytes, so counting starts there:
// for 70000 bytes strlen counts the last 4465. The terminating zero must be in place.
size_t long_counted_strlen(const char* s) {
    return COUNTED_SIZE_MAX + strlen(s + COUNTED_SIZE_MAX);
}

size_t constant_strlen(const char* s) { return strlen(s); }

static inline uint16_t header_size_for(size_t len) {
    return len >= COUNTED_SIZE_MAX ? (uint16_t)COUNTED_SIZE_MAX : (uint16_t)len;
}

// The length a text is stored with: its own, cut to max_string_length.
static inline size_t stored_length(const char* text) {
    size_t len = strlen(text);
    // A negative max_string_length means no limit.
    if (max_string_length >= 0 && len > (size_t)max_string_length)
        len = (size_t)max_string_length;
    return len;
}

void init_strings(int size) {
    if (base_table)   // strings already live in the table: keep it
        return;
    size_t n = 1;
    // Rounds up to a power of two so that a mask can pick the bucket: 1000 gives 1024 and mask
    // 1023, while zero or less gives a single bucket.
    while (n < (size_t)(size > 0 ? size : 1))
        n <<= 1;
    htable_size = n;
    htable_size_minus_one = n - 1;
    base_table = (shared_string_block**)xalloc(n * sizeof *base_table);
    memset((void*)base_table, 0, n * sizeof *base_table);
}

// True when the block holds exactly the first len bytes of text.  The stored
// length and the first byte are compared before the full text, so most
// misses never touch the text.
static inline bool block_matches(const shared_string_block* b, const char* text, size_t len) {
    if (b->hdr.size != header_size_for(len) || b->text[0] != text[0])
        return false;
    if (len < COUNTED_SIZE_MAX)
        return memcmp(b->text, text, len) == 0;
    // Headers of 65535 and above all look alike, so the length is still unproven here. The stored
    // text must match for len bytes and also end there; text itself may run on past len when it
    // was cut.
    return strncmp(b->text, text, len) == 0 && b->text[len] == 0;
}

// Finds the block for text (already cut to len) in its bucket and moves it
// to the front of the chain; null when absent.
static shared_string_block* lookup_block(const char* text, size_t len, size_t bucket) {
    shared_string_block** link = &base_table[bucket];
    for (shared_string_block* b = *link; b; link = &b->next, b = b->next) {
        __builtin_prefetch(b->next);   // long chains: fetch ahead while comparing
        if (block_matches(b, text, len)) {
            // link is the address of the pointer that leads to b, so unlinking needs no separate
            // previous block. b must take the old head as its successor before the head is
            // overwritten, or the rest of the chain is lost.
            if (link != &base_table[bucket]) {
                *link = b->next;
                b->next = base_table[bucket];
                base_table[bucket] = b;
            }
            return b;
        }
    }
    return nullptr;
}

// The bucket of a text stored with length len.  Hashing only what is stored
// keeps a cut text in the bucket where its stored form is looked up.
static inline size_t bucket_of(const char* text, size_t len) {
    // The limit of 20 bytes must stay the same as in deallocate_string, which hashes the stored
    // text again to find its chain.
    return whashstr(text, len < 20 ? (int)len : 20) & htable_size_minus_one;
}

char* make_shared_string(const char* text) {
    size_t len = stored_length(text);
    size_t bucket = bucket_of(text, len);
    shared_string_block* b = lookup_block(text, len, bucket);
    if (b) {
        // A count of 0 must stay 0: raised to 1, a permanent string would be released by the next
        // free.
        if (b->hdr.ref)
            ++b->hdr.ref;   // 65535 + 1 wraps to 0: permanent
        return b->text;
    }
    b = (shared_string_block*)string_alloc(sizeof(shared_string_block) + len + 1);
    memcpy(b->text, text, len);
    b->text[len] = 0;
    b->hdr.size = header_size_for(len);
    b->hdr.ref = 1;
    b->next = base_table[bucket];
    base_table[bucket] = b;
    return b->text;
}

// The result is only good while some other holder keeps its reference.
char* findstring(const char* text) {
    size_t len = stored_length(text);
    shared_string_block* b = lookup_block(text, len, bucket_of(text, len));
    return b ? b->text : nullptr;
}

// Compares block addresses, not text, and needs the text unchanged since it was shared, since a
// changed byte could lead to another bucket.
void deallocate_string(char* s) {
    shared_string_block* target = shared_block_of(s);
    size_t bucket = whashstr(s, 20) & htable_size_minus_one;
    for (shared_string_block** link = &base_table[bucket]; *link; link = &(*link)->next) {
        if (*link == target) {
            *link = target->next;
            free(target);
            return;
        }
    }
    fatal("Shared string not in the string table.\n");   // a driver bug
}

void free_string(char* s) {
    string_header* h = string_header_of(s);
    if (h->ref == 0)
        return;
    if (--h->ref == 0)
        deallocate_string(s);
}

void free_malloced_string(char* s) {
    string_header* h = string_header_of(s);
    if (h->ref == 0)
        return;
    if (--h->ref == 0)
        free(malloc_block_of(s));
}

int add_string_status(std::string* out, int verbose) {
    if (verbose > 0 && out)
        out->append("<String statistics disabled, no information available>\n");
    return 0;
}

char* int_new_string(size_t len) {
    malloc_string_block* b = (malloc_string_block*)string_alloc(sizeof(malloc_string_block) + len + 1);
    b->hdr.size = header_size_for(len);
    b->hdr.ref = 1;
    return b->text;
}

// realloc carries the count and text along. On failure the old block is still valid and still the
// caller's.
char* extend_string(char* s, size_t len) {
    malloc_string_block* b = (malloc_string_block*)realloc(malloc_block_of(s),
                                                          sizeof(malloc_string_block) + len + 1);
    if (b == nullptr)
        return nullptr;
    b->hdr.size = header_size_for(len);
    return b->text;
}

char* grow_string(char* s, size_t len) {
    malloc_string_block* b = malloc_block_of(s);
    size_t need = sizeof(malloc_string_block) + len + 1;
    // The header records only the length, so the allocator is asked for the capacity. For len 100,
    // need is 105; if the block is smaller, 155 bytes are requested, which then serves appends up
    // to length 150 without a move.
    if (malloc_usable_size(b) < need) {
        b = (malloc_string_block*)realloc(b, need + len / 2);
        if (b == nullptr)
            return nullptr;
    }
    b->hdr.size = header_size_for(len);
    return b->text;
}

char* int_string_copy_n(const char* text, size_t n) {
    char* s = int_new_string(n);
    memcpy(s, text, n);
    s[n] = 0;
    return s;
}

char* int_string_copy(const char* text) {
    return int_string_copy_n(text, stored_length(text));
}

char* int_string_unlink(char* s) {
    // Other holders keep s alive during the copy. With a count of 1 this would reach 0 and turn s
    // permanent, and 0 would wrap to 65535, so unlink_string_svalue handles both cases itself.
    --string_header_of(s)->ref;
    return int_string_copy_n(s, counted_strlen(s));
}

char* int_alloc_cstring(const char* text) {
    // Counts the zero byte too, so the copy below brings the terminator along. With no header in
    // front, the result must not reach the counted-string routines.
    size_t n = strlen(text) + 1;
    char* s = (char*)string_alloc(n);
    memcpy(s, text, n);
    return s;
}
