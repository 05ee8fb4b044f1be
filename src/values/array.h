// values/array.h - reference-counted vectors of svalues.
//
// Invariants:
//   - header and elements are one allocation;
//   - each of item[0 .. size) is a valid svalue owning one reference;
//   - every empty result is the_null_array (never freed), except that an
//     intersection with nothing in common is a fresh array of size 0;
//   - an array from allocate_empty_array() is filled before others see it.
// Unless a comment says otherwise, array arguments are consumed (the caller's
// reference is used up) and results carry one reference for the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "values/svalue.h"

struct array {
    uint32_t ref;    // references held; freed when a release finds it at 1
    uint16_t size;   // number of elements, at most 65535
    uint16_t pad;
    svalue item[];   // `size` elements follow the header (g++ extension)
};

constexpr int ARRAY_SIZE_LIMIT = ARRAY_SIZE_CEILING;   // what `size` can hold

extern array the_null_array;   // the shared empty array
extern int num_arrays;         // live arrays
extern long total_array_size;  // their bytes, header and elements

inline size_t array_block_size(int n) { return sizeof(array) + (size_t)n * sizeof(svalue); }

// Array of n elements that the caller must fill before anyone else sees it,
// or the_null_array (with a new reference) when n is 0.  Raises "Illegal
// array size.\n" when n < 0 or n > max_array_size.
array* allocate_empty_array(int n);

// The same without the checks, for 1 <= n <= 65535.
array* int_allocate_empty_array(int n);

// Array of n numbers 0.
array* allocate_array(int n);

// allocate_array2 (filled by a function): vm/array_calls.h.

// Drops one reference; the last frees the elements, last first, then the
// record.  the_null_array is never released.
void free_array(array* a);
inline void free_array_ref(array* a) {   // inline front of free_array
    if (a->ref > 1) --a->ref; else free_array(a);
}

// As free_array, but frees no elements (they were moved elsewhere).
void free_empty_array(array* a);

// Unconditional release, with and without the elements.
void dealloc_array(array* a);
void dealloc_empty_array(array* a);

// Changes the element count of a in place (the block may move), keeping the
// leading elements; new elements are uninitialised, dropped ones must
// already be freed.  The reference count is left alone.  Fatal "Out of
// memory.\n" when the block cannot be reallocated.
array* resize_array(array* a, int n);

// Turns a scratch block (malloc'ed with room for the header and at least n
// elements, n elements filled) into a counted array of size n, count 1,
// trimmed to n elements.  With n = 0 the result is a fresh empty array,
// not the_null_array.
array* fix_array(array* raw, int n);

// New array of copies of a's elements; a is not consumed.
array* copy_array(array* a);

// Elements from..to inclusive (from < 0 counts as 0, to past the end as the
// last).  Raises "array slice too big" before touching a.
array* slice_array(array* a, int from, int to);

// a followed by b.  Raises "result of array addition is greater than
// maximum array size.\n".
array* add_array(array* a, array* b);

// Elements of a not in b, in a's order.
array* subtract_array(array* a, array* b);

// Elements of b found in a, in ascending identity order.
array* intersect_array(array* a, array* b);

// a followed by the elements of b not in a.  Raises "result of array union
// could be greater than maximum array size.\n".
array* union_array(array* a, array* b);

// Replaces every destructed object in a by const0u; a is not consumed.
void check_for_destr(array* a);

// Sorts a's elements into a new scratch vector of a->size values
// (malloc'ed; the caller frees its values and the block), ascending in identity order, with strings brought to
// their shared form and destructed objects turned into const0u in a.  When
// a's count is below 2 its own elements are moved into the vector (a is
// then to be released without its elements); otherwise copies are made.
// Returns null for an empty array.
svalue* alist_sort(array* a);

// The position of v in the sorted vector s of n elements, or -1.
int alist_search(const svalue* s, int n, const svalue* v);
