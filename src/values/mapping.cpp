// values/mapping.cpp - hashing, growth, insertion, lookup, deletion, copies
// and the operator building blocks of mappings.
//
// Keys hash by one shift of their value word: strings are interned, so no
// string is hashed by content here.  The table doubles when about 80% of its
// buckets are in use, splitting each chain by the new hash bit.  Nodes come
// from 256-node blocks through a free list and are never returned.
#include "values/mapping.h"

#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "base/xalloc.h"
#include "values/array.h"
#include "values/funp.h"
#include "values/object.h"
#include "values/stralloc.h"
#include "base/error.h"
#include "base/assert.h"

// Implements mappings as chained hash tables and keeps the node pool and statistics they share.
// insert_key puts a key in canonical form, searches its chain with find_node and, if it is absent,
// has add_node grow the table, apply the size limit and link a pool node.
// load_mapping_from_aggregate uses find_node and add_node directly because it moves its keys in.
// These workers report failure as a status, so a caller can release what it holds before
// insert_failed raises the error.
mapping_node_block* mapping_node_blocks = nullptr;
mapping_node* free_nodes = nullptr;

int num_mappings = 0;
int total_mapping_nodes = 0;
long total_mapping_size = 0;

// Byte figures of the statistics.
constexpr long MAP_RECORD_BYTES = 16;
// Fixed accounting figures, not sizeof: allocation, growth and release must use the same ones or
// total_mapping_size drifts. An empty mapping of 8 buckets adds 16 + 4 * 8 = 48.
constexpr long MAP_BUCKET_BYTES = 4;
constexpr long MAP_NODE_BYTES = 20;

// Tables of this many buckets or more never grow.
constexpr unsigned MAP_GROWTH_LIMIT = 32768;
constexpr unsigned MAP_TABLE_LIMIT = 65536;

static const char size_exceeded_text[] = "Mapping exceeded maximum allowed size of %d.\n";

mapping_node* new_map_node() {
    if (free_nodes == nullptr) {
        mapping_node_block* b = (mapping_node_block*)xalloc(sizeof(mapping_node_block));
        b->next = mapping_node_blocks;
        mapping_node_blocks = b;
        for (int i = MAP_NODE_BLOCK - 1; i >= 1; --i) {
            b->nodes[i].next = free_nodes;
            free_nodes = &b->nodes[i];
        }
        return &b->nodes[0];
    }
    mapping_node* n = free_nodes;
    free_nodes = n->next;
    return n;
}

// Hash of a key already in canonical form.
static inline int32_t key_hash(const svalue* key) {
    // The whole pointer is shifted before it is cut to 32 bits; other keys shift their number
    // word. Number keys 0 to 15 all hash to 0 and share bucket 0, and 16 to 31 share bucket 1.
    if (key->type & T_POINTER_VALUES)
        return (int32_t)(uint32_t)((uintptr_t)key->u.ptr >> 4);
    return key->u.number >> 4;
}

// Brings a string key to its shared form, in place.
static inline void share_key(svalue* key) {
    if (key->type == T_STRING && key->subtype != STRING_SHARED) {
        // The shared string is made first because the old one, freed next, supplies its text.
        // Without the conversion, equal texts at different addresses would count as different
        // keys.
        char* s = make_shared_string(key->u.string);
        free_string_svalue(key);
        key->subtype = STRING_SHARED;
        key->u.string = s;
    }
}

int32_t svalue_to_int(svalue* key) {
    share_key(key);
    return key_hash(key);
}

bool msameval(const svalue* a, const svalue* b) {
    if (a->type == T_REAL && b->type == T_REAL)
        return a->u.real == b->u.real;
    // One reference-typed side is enough to demand equal types, so a number cannot match a pointer
    // that happens to contain the same word.
    if ((a->type | b->type) & T_POINTER_VALUES)
        return a->type == b->type && a->u.ptr == b->u.ptr;
    return a->u.number == b->u.number;
}

static inline unsigned table_size(const mapping* m) { return (unsigned)m->mask + 1; }

unsigned mapping_table_size(int n) {
    if (n > max_mapping_size)
        n = max_mapping_size;
    if (n <= 8)
        return 8;
    unsigned v = (unsigned)n;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    if (v & 0xff00)
        v |= v >> 8;
    unsigned size = v + 1;
    if (size > MAP_TABLE_LIMIT || (size & (size - 1)) != 0)
        size = MAP_TABLE_LIMIT;
    return size;
}

mapping* allocate_mapping(int n) {
    unsigned size = mapping_table_size(n);
    mapping* m = (mapping*)malloc(sizeof(mapping));
    if (m == nullptr)
        error("Allocate_mapping - out of memory.\n");
    m->table = (mapping_node**)calloc(size, sizeof(mapping_node*));
    if (m->table == nullptr) {
        free(m);
        error("Allocate_mapping 2 - out of memory.\n");
    }
    m->ref = 1;
    m->mask = (uint16_t)(size - 1);
    m->unfilled = (uint16_t)(size * 80 / 100);
    m->count = 0;
    ++num_mappings;
    total_mapping_size += MAP_RECORD_BYTES + MAP_BUCKET_BYTES * (long)size;
    return m;
}

void dealloc_mapping(mapping* m) {
    unsigned size = table_size(m);
    --num_mappings;
    total_mapping_size -= MAP_RECORD_BYTES + MAP_BUCKET_BYTES * (long)size +
                          MAP_NODE_BYTES * (long)m->count;
    total_mapping_nodes -= (int)m->count;
    for (unsigned i = size; i-- > 0;) {
        mapping_node* n = m->table[i];
        while (n) {
            // free_node overwrites next with the free-list link, so the successor is read first.
            mapping_node* next = n->next;
            free_svalue(&n->key);
            free_svalue(&n->value);
            free_node(n);
            n = next;
        }
    }
    free(m->table);
    free(m);
}

void free_mapping(mapping* m) {
    LPC_ASSERT(m->ref > 0);
    if (--m->ref == 0)
        dealloc_mapping(m);
}

int growMap(mapping* m) {
    unsigned old = table_size(m);
    if (old >= MAP_GROWTH_LIMIT)
        return 1;
    mapping_node** t = (mapping_node**)realloc(m->table, 2 * old * sizeof(mapping_node*));
    if (t == nullptr) {
        // The old table survives a failed realloc. The raised budget lets later insertions take
        // more empty buckets before growth is tried again; the insertion that asked for it still
        // fails.
        m->unfilled = m->mask;
        return 0;
    }
    memset((void*)(t + old), 0, old * sizeof(mapping_node*));
    m->table = t;
    total_mapping_size += MAP_BUCKET_BYTES * (long)old;
    m->mask = (uint16_t)(2 * old - 1);
    // When add_node calls, the old half's share is spent, so the budget restarts at 80% of the
    // added half (6 when going from 8 to 16) and is corrected for buckets the split fills or
    // empties.
    unsigned unfilled = old * 80 / 100;
    for (unsigned i = old; i-- > 0;) {
        mapping_node** link = &t[i];
        bool held = *link != nullptr;
        while (mapping_node* n = *link) {
            // The new mask adds just the bit `old`, so a node stays at i or moves to i + old. With
            // old = 8, number key 200 hashes to 12 and moves from bucket 4 to 12, while key 64
            // hashes to 4 and stays.
            if ((unsigned)key_hash(&n->key) & old) {
                *link = n->next;
                if (t[i + old] == nullptr && unfilled > 0)
                    --unfilled;
                n->next = t[i + old];
                t[i + old] = n;
            } else {
                link = &n->next;
            }
        }
        if (held && t[i] == nullptr)
            ++unfilled;
    }
    m->unfilled = (uint16_t)unfilled;
    return 1;
}

// Outcome of the insertion worker; the callers decide what to free before
// raising the matching error.
enum insert_status { INSERT_OK, INSERT_NO_MEMORY, INSERT_TOO_BIG };

// Adds a node for key (canonical form, not present, hashing to `hash`) and
// returns it with key and value unset.  Applies the growth rule and the
// size rule; on failure nothing is added.
static insert_status add_node(mapping* m, int32_t hash, mapping_node** out) {
    unsigned b = (unsigned)hash & m->mask;
    if (m->table[b] == nullptr) {
        // Past the growth limit `unfilled` is no longer consulted; never let
        // it wrap below 0.
        if (m->unfilled > 0)
            --m->unfilled;
        // The bucket is charged before the node is linked, so taking the sixth bucket of a new
        // 8-bucket table doubles it first. No second charge is needed after growth, as an empty
        // bucket splits into two empty ones.
        if (m->unfilled == 0 && table_size(m) < MAP_GROWTH_LIMIT) {
            if (!growMap(m))
                return INSERT_NO_MEMORY;
            b = (unsigned)hash & m->mask;
        }
    }
    // Counting first admits exactly max_mapping_size nodes. A refusal undoes the increment because
    // the statistics in dealloc_mapping rely on count matching the nodes.
    if (++m->count > (uint32_t)max_mapping_size) {
        --m->count;
        return INSERT_TOO_BIG;
    }
    mapping_node* n = new_map_node();
    n->next = m->table[b];
    m->table[b] = n;
    ++total_mapping_nodes;
    total_mapping_size += MAP_NODE_BYTES;
    *out = n;
    return INSERT_OK;
}

// The chain search, with msameval split by the kind of the key searched for
// so that the loop over the chain tests as little as possible.
static inline mapping_node* find_node(mapping* m, const svalue* key, int32_t hash) {
    mapping_node* n = m->table[(unsigned)hash & m->mask];
    // The three loops must agree with msameval, which mapping_delete uses directly; otherwise a
    // key could be found but not deleted.
    if (key->type & T_POINTER_VALUES) {
        for (; n; n = n->next)
            if (n->key.u.ptr == key->u.ptr && n->key.type == key->type)
                return n;
    } else if (key->type != T_REAL) {
        for (; n; n = n->next)
            if (n->key.u.number == key->u.number && !(n->key.type & T_POINTER_VALUES))
                return n;
    } else {
        for (; n; n = n->next)
            if (msameval(&n->key, key))
                return n;
    }
    return nullptr;
}

// Raises the error of a failed insertion.
[[noreturn]] static void insert_failed(insert_status st) {
    if (st == INSERT_NO_MEMORY)
        error("Out of memory\n");
    error(size_exceeded_text, max_mapping_size);
}

// The key as the table sees it: strings in shared form (converted in place),
// a destructed object as the undefined zero.
static inline const svalue* canonical_key(svalue* key, int32_t* hash) {
    share_key(key);
    // A destructed object shares its entry with number key 0, which also hashes to 0. The caller's
    // svalue is not changed, so the search must go on with the returned pointer.
    if (key->type == T_OBJECT && object_is_gone(key->u.ob)) {
        *hash = 0;
        return &const0u;
    }
    *hash = key_hash(key);
    return key;
}

// find_for_insert without raising: the slot in *slot and whether it was
// found, or a failure status with nothing changed.
static insert_status insert_key(mapping* m, svalue* key, svalue** slot, bool* found) {
    int32_t hash;
    const svalue* k = canonical_key(key, &hash);
    if (mapping_node* n = find_node(m, k, hash)) {
        *slot = &n->value;
        *found = true;
        return INSERT_OK;
    }
    *found = false;
    svalue copy;
    assign_svalue_no_free(&copy, k);   // may raise: nothing is changed yet
    mapping_node* n;
    insert_status st = add_node(m, hash, &n);
    if (st != INSERT_OK) {
        free_svalue(&copy);
        return st;
    }
    n->key = copy;
    // A new slot starts as a valid zero, so callers can free or assign over it just as over an old
    // value.
    n->value = const0u;
    *slot = &n->value;
    return INSERT_OK;
}

svalue* find_for_insert(mapping* m, svalue* key, int do_free) {
    svalue* slot;
    bool found;
    insert_status st = insert_key(m, key, &slot, &found);
    if (st != INSERT_OK)
        insert_failed(st);
    if (found && do_free) {
        free_svalue(slot);
        *slot = const0u;
    }
    return slot;
}

void add_absent_pair(mapping* m, svalue* key, svalue* value, const char* oom_text) {
    int32_t hash;
    const svalue* k = canonical_key(key, &hash);
    if (k != key) {   // a destructed object: the key is the undefined zero
        free_svalue(key);
        *key = const0u;
    }
    mapping_node* n;
    insert_status st = add_node(m, hash, &n);
    if (st != INSERT_OK) {
        free_svalue(key);
        free_svalue(value);
        if (st == INSERT_NO_MEMORY)
            error("%s", oom_text);
        insert_failed(st);
    }
    n->key = *key;
    n->value = *value;
}

svalue* find_in_mapping(mapping* m, svalue* key) {
    // A text that is not in the string table is no key of any mapping, so
    // an unshared string key is looked up there without being shared.
    if (key->type == T_STRING && key->subtype != STRING_SHARED)
        return find_string_in_mapping(m, key->u.string);
    int32_t hash;
    const svalue* k = canonical_key(key, &hash);
    if (mapping_node* n = find_node(m, k, hash))
        return &n->value;
    return const_cast<svalue*>(&const0u);
}

svalue* find_string_in_mapping(mapping* m, const char* text) {
    // String keys are always shared, so a text without a shared string cannot be a key, and the
    // search ends before any hashing.
    char* s = findstring(text);
    if (s == nullptr)
        return const_cast<svalue*>(&const0u);
    svalue key = {T_STRING, STRING_SHARED, {.string = s}};
    for (mapping_node* n = m->table[(unsigned)key_hash(&key) & m->mask]; n; n = n->next)
        if (n->key.type == T_STRING && n->key.u.string == s)
            return &n->value;
    return const_cast<svalue*>(&const0u);
}

// Unlinks the node at *link of bucket b and frees it with its key and value.
static void remove_node(mapping* m, mapping_node** link, unsigned b) {
    mapping_node* n = *link;
    *link = n->next;
    // The budget regains a bucket only when its last node goes, so b must be the bucket that link
    // belongs to.
    if (m->table[b] == nullptr)
        ++m->unfilled;
    --m->count;
    --total_mapping_nodes;
    total_mapping_size -= MAP_NODE_BYTES;
    free_svalue(&n->key);
    free_svalue(&n->value);
    free_node(n);
}

void mapping_delete(mapping* m, svalue* key) {
    int32_t hash;
    const svalue* k = canonical_key(key, &hash);
    unsigned b = (unsigned)hash & m->mask;
    for (mapping_node** link = &m->table[b]; *link; link = &(*link)->next) {
        if (msameval(&(*link)->key, k)) {
            remove_node(m, link, b);
            return;
        }
    }
}

mapping* copyMapping(mapping* m) {
    unsigned size = table_size(m);
    mapping* c = (mapping*)malloc(sizeof(mapping));
    if (c == nullptr)
        error("copyMapping - out of memory.\n");
    c->table = (mapping_node**)calloc(size, sizeof(mapping_node*));
    if (c->table == nullptr) {
        free(c);
        error("copyMapping 2 - out of memory.\n");
    }
    c->ref = 1;
    c->mask = m->mask;
    c->unfilled = m->unfilled;
    c->count = m->count;
    ++num_mappings;
    total_mapping_size += MAP_RECORD_BYTES + MAP_BUCKET_BYTES * (long)size +
                          MAP_NODE_BYTES * (long)m->count;
    total_mapping_nodes += (int)m->count;
    // With the same mask each node keeps its bucket number, so nothing is rehashed; prepending is
    // what reverses the chains.
    for (unsigned i = size; i-- > 0;) {
        for (mapping_node* n = m->table[i]; n; n = n->next) {
            mapping_node* d = new_map_node();
            assign_svalue_no_free(&d->key, &n->key);
            assign_svalue_no_free(&d->value, &n->value);
            d->next = c->table[i];
            c->table[i] = d;
        }
    }
    return c;
}

mapping* mkmapping(array* keys, array* values) {
    int n = keys->size < values->size ? keys->size : values->size;   // callers pass equal sizes
    mapping* m = allocate_mapping(n);
    for (int i = 0; i < n; ++i) {
        svalue* slot;
        bool found;
        // This may convert a string inside the keys array to shared form. A repeated key yields
        // the earlier slot, so the later value replaces the first.
        insert_status st = insert_key(m, &keys->item[i], &slot, &found);
        if (st != INSERT_OK) {
            free_mapping(m);
            insert_failed(st);
        }
        assign_svalue(slot, &values->item[i]);
    }
    return m;
}

mapping* load_mapping_from_aggregate(svalue* v, int n) {
    mapping* m = allocate_mapping(n);
    for (int i = 0; i < n; ++i) {
        svalue* key = &v[2 * i];
        svalue* val = &v[2 * i + 1];
        int32_t hash = svalue_to_int(key);
        if (mapping_node* node = find_node(m, key, hash)) {
            // The node already owns an equal key, so this reference is surplus. The value is
            // moved, with no change to its count.
            free_svalue(key);
            free_svalue(&node->value);
            node->value = *val;   // the last occurrence wins
            continue;
        }
        mapping_node* node;
        insert_status st = add_node(m, hash, &node);
        // Pair i has not been moved yet, so the clean-up includes it: with n = 3 and a failure at
        // i = 1, v[5] down to v[2] are freed here, and v[0] and v[1] go with the mapping.
        if (st != INSERT_OK) {
            // The pairs not yet taken over are owned here too.
            for (int j = 2 * n - 1; j >= 2 * i; --j)
                free_svalue(&v[j]);
            free_mapping(m);
            insert_failed(st);
        }
        node->key = *key;    // moved
        node->value = *val;
    }
    return m;
}

// m1 and m2 should be different mappings, as an insertion may grow m1 while m2's chains are
// walked. After a failure, pairs already merged stay in m1 unless free_on_error is set.
void add_to_mapping(mapping* m1, mapping* m2, int free_on_error) {
    for (unsigned i = table_size(m2); i-- > 0;) {
        for (mapping_node* n = m2->table[i]; n; n = n->next) {
            svalue* slot;
            bool found;
            insert_status st = insert_key(m1, &n->key, &slot, &found);
            if (st != INSERT_OK) {
                if (free_on_error)
                    free_mapping(m1);
                insert_failed(st);
            }
            assign_svalue(slot, &n->value);
        }
    }
}

mapping* add_mapping(mapping* m1, mapping* m2) {
    // The larger mapping is copied and the smaller inserted, which keeps insertions few. If m2 is
    // the copy, its values must stay: for {1: a} and {1: b, 2: c}, key 1 is found and keeps b. On
    // equal counts m1 is copied and m2 overwrites it.
    if (m1->count < m2->count) {
        mapping* r = copyMapping(m2);
        if (m1->count == 0)
            return r;
        for (unsigned i = table_size(m1); i-- > 0;) {
            for (mapping_node* n = m1->table[i]; n; n = n->next) {
                svalue* slot;
                bool found;
                insert_status st = insert_key(r, &n->key, &slot, &found);
                if (st != INSERT_OK) {
                    free_mapping(r);
                    insert_failed(st);
                }
                if (!found)   // m2's value wins for a key in both
                    assign_svalue(slot, &n->value);
            }
        }
        return r;
    }
    mapping* r = copyMapping(m1);
    if (m2->count == 0)
        return r;
    add_to_mapping(r, m2, 1);
    return r;
}

void absorb_mapping(mapping* m1, mapping* m2) {
    if (m2->count != 0 && m1 != m2)
        add_to_mapping(m1, m2, 0);
}

mapping* compose_mapping(mapping* m1, mapping* m2, int copy) {
    if (copy)
        m1 = copyMapping(m1);
    unsigned size = table_size(m1);
    for (unsigned b = 0; b < size; ++b) {
        mapping_node** link = &m1->table[b];
        while (mapping_node* n = *link) {
            // The value is used as a key of m2, so a string value is put in shared form in place.
            // With {a: 1, b: 2} and m2 = {1: x}, a becomes x and b is removed.
            svalue* found = find_in_mapping(m2, &n->value);
            if (found != &const0u) {
                assign_svalue(&n->value, found);
                link = &n->next;
            } else {
                // After a removal *link already holds the successor, so link stays where it is.
                remove_node(m1, link, b);
            }
        }
    }
    return m1;
}

// An array of copies of the keys (want_values false) or values, in
// traversal order.
static array* mapping_column(mapping* m, bool want_values) {
    // The cap keeps a count above the int range from turning negative in the cast.
    array* a = allocate_empty_array((int)(m->count > 0x7fffffffu ? 0x7fffffff : m->count));
    int k = 0;
    for (unsigned i = table_size(m); i-- > 0;)
        for (mapping_node* n = m->table[i]; n; n = n->next)
            assign_svalue_no_free(&a->item[k++], want_values ? &n->value : &n->key);
    return a;
}

array* mapping_indices(mapping* m) { return mapping_column(m, false); }
array* mapping_values(mapping* m) { return mapping_column(m, true); }

void mapTraverse(mapping* m, int (*fn)(mapping*, mapping_node*, void*), void* data) {
    // n->next is read after fn returns, so a callback that deleted the node would send the walk
    // along the free list.
    for (unsigned i = table_size(m); i-- > 0;)
        for (mapping_node* n = m->table[i]; n; n = n->next)
            if (fn(m, n, data))
                return;
}

svalue* insert_in_mapping(mapping* m, const char* text) {
    svalue key = {T_STRING, STRING_CONSTANT, {.string = const_cast<char*>(text)}};
    svalue* slot;
    bool found;
    insert_status st = insert_key(m, &key, &slot, &found);   // key becomes shared
    // The node holds its own reference, so the temporary's is dropped on success and failure
    // alike, before any raise.
    free_string_svalue(&key);
    if (st != INSERT_OK)
        insert_failed(st);
    return slot;
}

void add_mapping_pair(mapping* m, const char* key, int32_t value) {
    svalue* slot = insert_in_mapping(m, key);
    free_svalue(slot);
    *slot = const0;
    slot->u.number = value;
}

void add_mapping_string(mapping* m, const char* key, const char* value) {
    svalue* slot = insert_in_mapping(m, key);
    // The new string is made before the old value is freed, because value may point to the very
    // text the slot holds.
    char* s = make_shared_string(value);
    free_svalue(slot);
    *slot = {T_STRING, STRING_SHARED, {.string = s}};
}

void add_mapping_malloced_string(mapping* m, const char* key, char* value) {
    svalue* slot = insert_in_mapping(m, key);
    free_svalue(slot);
    *slot = {T_STRING, STRING_MALLOC, {.string = value}};
}

void add_mapping_shared_string(mapping* m, const char* key, char* value) {
    svalue* slot = insert_in_mapping(m, key);
    free_svalue(slot);
    *slot = {T_STRING, STRING_SHARED, {.string = ref_string(value)}};
}

void add_mapping_object(mapping* m, const char* key, object* value) {
    svalue* slot = insert_in_mapping(m, key);
    if (object_is_gone(value)) {
        free_svalue(slot);
        *slot = const0u;
        return;
    }
    // add_ref comes before the free because it may raise, and because the slot may hold the last
    // reference to this same object.
    add_ref(value, "add_mapping_object");
    free_svalue(slot);
    *slot = {T_OBJECT, 0, {.ob = value}};
}

void add_mapping_array(mapping* m, const char* key, array* value) {
    svalue* slot = insert_in_mapping(m, key);
    // Counted before the free: if the slot holds the last reference to this same array, freeing
    // first would release it.
    ++value->ref;
    free_svalue(slot);
    *slot = {T_ARRAY, 0, {.arr = value}};
}
