// values/mapping.h - reference-counted hash tables from svalue to svalue.
//
// Invariants:
//   - the bucket table has mask + 1 heads, a power of two, at least 8;
//   - a key is hashed by its value word (svalue_to_int); string keys are
//     always shared strings, so a string's address is its identity;
//   - each bucket is a chain with the newest node at its head; traversal
//     visits buckets from the highest index down to 0, each chain from its
//     head;
//   - `unfilled` counts how many more empty buckets may be taken before the
//     table doubles (tables of 32768 buckets and more never grow).
// Unless a comment says otherwise mapping arguments are not consumed and
// results carry one reference for the caller.
#pragma once

#include <cstdint>

#include "values/svalue.h"

struct mapping_node {
    mapping_node* next;   // next node of the bucket; free-list link when free
    svalue key;
    svalue value;
};

struct mapping {
    uint32_t ref;           // references held; freed when a release finds it at 1
    uint16_t mask;          // table size - 1
    uint16_t unfilled;      // empty buckets that may still be taken before growth
    uint32_t count;         // number of nodes
    mapping_node** table;   // mask + 1 chain heads
};

constexpr int MAP_NODE_BLOCK = 256;   // nodes per allocation block

struct mapping_node_block {
    mapping_node_block* next;            // the block allocated before this one
    mapping_node nodes[MAP_NODE_BLOCK];
};

extern mapping_node_block* mapping_node_blocks;
extern mapping_node* free_nodes;

extern int num_mappings;           // live mappings
extern int total_mapping_nodes;    // live nodes
extern long total_mapping_size;    // 16 per record, 4 per bucket, 20 per node

// A node from the free list (a new block of 256 when it is empty).
mapping_node* new_map_node();
// Returns a node whose key and value are already freed to the free list.
inline void free_node(mapping_node* n) {
    n->next = free_nodes;
    free_nodes = n;
}

// The hash word of a key: its value word shifted right by 4.  A string key
// that is not shared is replaced in place by its shared form first.
int32_t svalue_to_int(svalue* key);

// Key equality: reals compare as floats; reference-typed keys compare tag
// and full pointer; otherwise the 32-bit value words are compared, so the
// number 0 and the real 0.0 are the same key.
bool msameval(const svalue* a, const svalue* b);

// The bucket count of a mapping allocated for n entries: 8 up to 8
// entries, else the smallest power of two above n (n cut to
// max_mapping_size first), at most 65536.
unsigned mapping_table_size(int n);

// Empty mapping sized for n entries (n cut to max_mapping_size).
mapping* allocate_mapping(int n);

// Drops one reference; the last frees every key and value and the table.
void free_mapping(mapping* m);
void dealloc_mapping(mapping* m);

// The value slot for key, creating the node (value const0u) when absent;
// with do_free set an existing value is freed first (the caller overwrites
// it).  A string key not in shared form is converted in place.  Raises
// "Mapping exceeded maximum allowed size of %d.\n" and "Out of memory\n".
// The slot stays valid until the mapping is changed again.
svalue* find_for_insert(mapping* m, svalue* key, int do_free);

// Adds a pair whose key is known to be absent from m, at the head of its
// chain, without searching.  The references held by key and value pass to
// the mapping (a string key is brought to its shared form first).  Applies
// the growth rule (a failed growth raises oom_text) and the size rule; on
// failure key and value are freed before the error is raised.
void add_absent_pair(mapping* m, svalue* key, svalue* value, const char* oom_text);

// The value slot for key, or &const0u (never to be written) when absent.
svalue* find_in_mapping(mapping* m, svalue* key);

// Lookup by a text: absent from the shared string table means absent.
svalue* find_string_in_mapping(mapping* m, const char* text);

// Removes key's node if present.
void mapping_delete(mapping* m, svalue* key);

// A copy with the same table size, `unfilled` and count; each chain comes
// out reversed.
mapping* copyMapping(mapping* m);

// Doubles the table and splits the chains.  Returns 0 (leaving the old table
// with `unfilled` = old mask) when memory is short, 1 otherwise; tables of
// 32768 buckets and more are left alone (returns 1).
int growMap(mapping* m);

// key[i] -> value[i]; the arrays (of the same size) are not consumed.
mapping* mkmapping(array* keys, array* values);

// The mapping of the n key/value pairs in v[0 .. 2n), which are moved out
// (the caller has already taken them off the stack).  The last duplicate
// key wins.
mapping* load_mapping_from_aggregate(svalue* v, int n);

// A new mapping of all pairs of m1 and m2, m2's value winning.
mapping* add_mapping(mapping* m1, mapping* m2);

// Merges m2 into m1 in place, m2's values winning (operator +=).
void absorb_mapping(mapping* m1, mapping* m2);

// The worker of add_mapping and absorb_mapping: merges m2 into m1; with
// free_on_error set m1 is freed when an error is raised.
void add_to_mapping(mapping* m1, mapping* m2, int free_on_error);

// Composition: every value v of m1 becomes m2[v], pairs whose value is no
// key of m2 are removed.  With copy set works on (and returns) a copy of
// m1, otherwise on m1 itself (returned without a new reference).
mapping* compose_mapping(mapping* m1, mapping* m2, int copy);

// Arrays of the keys, of the values, in traversal order.  Raise "Illegal
// array size.\n" when count exceeds max_array_size.
array* mapping_indices(mapping* m);
array* mapping_values(mapping* m);

// Visits the nodes in traversal order until fn returns non-zero.  fn must
// not change the mapping.
void mapTraverse(mapping* m, int (*fn)(mapping* m, mapping_node* node, void* data), void* data);

// The value slot for the string key text, created when absent.
svalue* insert_in_mapping(mapping* m, const char* text);

// Store a value under a text key: a number, a copy of a text (as a shared
// string), a malloced string (the reference is taken over), a shared string
// (reference added), an object (reference added, "ref count too high!\n"
// above the ceiling), an array (reference added).
void add_mapping_pair(mapping* m, const char* key, int32_t value);
void add_mapping_string(mapping* m, const char* key, const char* value);
void add_mapping_malloced_string(mapping* m, const char* key, char* value);
void add_mapping_shared_string(mapping* m, const char* key, char* value);
void add_mapping_object(mapping* m, const char* key, object* value);
void add_mapping_array(mapping* m, const char* key, array* value);
