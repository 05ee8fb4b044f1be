// efuns/mappings.cpp - the mapping efuns: allocate_mapping, map_delete,
// keys, values, match_path, unique_mapping, and the mapping forms of
// filter and map.
//
// A callback may change the very mapping being walked (map_delete, an
// assignment) or destruct objects.  filter therefore walks a snapshot of
// the pairs, and map works on a mapping no one else holds (it copies a
// shared one first), so no walk ever follows a node that LPC code freed.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "efuns/mappings.h"
#include "efuns/result_above_args.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"

void f_keys() {
    array* a = mapping_indices(sp->u.map);
    pop_stack();
    push_refed_array(a);
}

void f_values() {
    array* a = mapping_values(sp->u.map);
    pop_stack();
    push_refed_array(a);
}

void f_map_delete() {
    mapping_delete(sp[-1].u.map, sp);
    pop_2_elems();
}

// ---------------------------------------------------------------------------
// allocate_mapping

// keys[i] -> a copy of v, or, when v is a function pointer, keys[i] ->
// v(keys[i]).  The mapping under construction sits on the stack while the
// function runs; each key is copied before its call, so a function that
// changes the key array cannot change the key it is answering for.
static mapping* allocate_mapping2(array* keys, const svalue* v) {
    mapping* m = allocate_mapping(keys->size);
    push_refed_mapping(m);
    if (v->type != T_FUNCTION) {
        for (int i = 0; i < keys->size; ++i) {
            svalue* slot = find_for_insert(m, &keys->item[i], 1);
            assign_svalue_no_free(slot, v);
        }
    } else {
        for (int i = 0; i < keys->size; ++i) {
            push_some_svalues(&keys->item[i], 1);   // the key, kept during the call
            push_some_svalues(sp, 1);               // the argument
            svalue* r = call_function_pointer(v->u.fp, 1);
            svalue* slot = find_for_insert(m, sp, 1);
            *slot = *r;   // moved: the result slot gives up its reference
            *r = const0;
            pop_stack();
        }
    }
    --sp;   // the stack's reference passes to the caller
    return m;
}

void f_allocate_mapping() {
    if (st_num_arg == 1) {
        if (sp->type != T_NUMBER)
            error("Bad argument 1 to allocate_mapping()\n");
        mapping* m = allocate_mapping(sp->u.number);
        pop_stack();
        push_refed_mapping(m);
        return;
    }
    svalue* keys = sp - 1;
    if (keys->type != T_ARRAY)
        error("Bad argument 1 to allocate_mapping()\n");
    mapping* m;
    if (sp->type == T_ARRAY) {
        if (sp->u.arr->size != keys->u.arr->size)
            error("Arrays passed to allocate_mapping() must be the same size\n");
        m = mkmapping(keys->u.arr, sp->u.arr);
    } else {
        m = allocate_mapping2(keys->u.arr, sp);
    }
    pop_2_elems();
    push_refed_mapping(m);
}

// ---------------------------------------------------------------------------
// filter and map over mappings

// The pairs of a mapping in traversal order, taken before any callback
// runs: copies of every key and value, and where each bucket's chain ends.
// The copies are owned here and freed with the snapshot, also when an
// error unwinds through the efun.
struct pair_snapshot {
    std::vector<svalue> kv;              // key, value, key, value, ...
    std::vector<uint32_t> chain_end;     // per non-empty bucket: pair index past its chain

    // Takes the copies (a separate step from construction, so that the
    // destructor frees what was taken if a copy raises).
    void take(const mapping* m) {
        kv.reserve(2 * (size_t)m->count);
        chain_end.reserve(m->count);
        for (unsigned b = (unsigned)m->mask + 1; b-- > 0;) {
            if (!m->table[b])
                continue;
            for (const mapping_node* nd = m->table[b]; nd; nd = nd->next) {
                svalue k, v;
                assign_svalue_no_free(&k, &nd->key);
                kv.push_back(k);
                assign_svalue_no_free(&v, &nd->value);
                kv.push_back(v);
            }
            chain_end.push_back((uint32_t)(kv.size() / 2));
        }
    }
    ~pair_snapshot() {
        for (size_t i = kv.size(); i-- > 0;)
            free_svalue(&kv[i]);
    }
    pair_snapshot() = default;
    pair_snapshot(const pair_snapshot&) = delete;
    pair_snapshot& operator=(const pair_snapshot&) = delete;
};

// Pushes copies of key and value and calls the callback with them.
static svalue* call_with_pair(function_to_call* ftc, const svalue* key, const svalue* value) {
    push_some_svalues(key, 1);
    push_some_svalues(value, 1);
    return call_efun_callback(ftc, 2);
}

void filter_mapping_form(int code) {
    int n = st_num_arg;
    mapping* src = sp[1 - n].u.map;
    function_to_call ftc;
    process_efun_callback(1, &ftc, code);
    mapping* res = allocate_mapping(0);
    push_refed_mapping(res);
    pair_snapshot snap;
    snap.take(src);
    uint32_t pair = 0;
    for (uint32_t end : snap.chain_end) {
        for (; pair < end; ++pair) {
            svalue* key = &snap.kv[2 * pair];
            svalue* value = key + 1;
            svalue* r = call_with_pair(&ftc, key, value);
            if (!r) {   // no answer: the rest of this chain is passed over
                pair = end;
                break;
            }
            if (r->type == T_NUMBER && r->u.number == 0)
                continue;
            // The snapshot's copies move into the result.  The source's keys
            // are distinct, except that an object key destructed meanwhile
            // was copied as 0, which another key may be too: only 0 is
            // searched for.
            svalue k = *key, v = *value;
            *key = const0;
            *value = const0;
            if (k.type == T_NUMBER && k.u.number == 0) {
                svalue* slot = find_for_insert(res, &k, 1);
                *slot = v;
            } else {
                add_absent_pair(res, &k, &v, "Out of memory in filter_mapping\n");
            }
        }
    }
    return_top(n);
}

void map_mapping_form(int code) {
    int n = st_num_arg;
    svalue* arg = sp + 1 - n;
    function_to_call ftc;
    process_efun_callback(1, &ftc, code);
    if (arg->u.map->ref > 1) {
        mapping* copy = copyMapping(arg->u.map);
        free_mapping(arg->u.map);
        arg->u.map = copy;
    }
    // Only this stack slot holds the mapping now, so LPC code cannot reach
    // it and its nodes stay put while the callbacks run.
    mapping* m = arg->u.map;
    for (unsigned b = (unsigned)m->mask + 1; b-- > 0;) {
        for (mapping_node* nd = m->table[b]; nd; nd = nd->next) {
            svalue* r = call_with_pair(&ftc, &nd->key, &nd->value);
            if (!r)   // no answer: this value and the rest of the chain stay
                break;
            free_svalue(&nd->value);
            nd->value = *r;   // moved
            *r = const0;
        }
    }
    pop_n_elems(n - 1);
}

// ---------------------------------------------------------------------------
// unique_mapping

// The groups of unique_mapping in a scratch hash table of the size
// allocate_mapping would give: each group's key, the indices of its
// elements in the order they were met, and the next group of its bucket.
// Keys are owned here and freed with the table, also on error.
struct group_table {
    struct group {
        svalue key;
        std::vector<uint16_t> members;
        int next;   // next group of the bucket, or -1
    };
    int* heads = nullptr;     // per bucket: its first group, or -1
    unsigned buckets = 0;
    std::vector<group> groups;

    group_table() = default;
    ~group_table() {
        for (size_t i = groups.size(); i-- > 0;)
            free_svalue(&groups[i].key);
        free(heads);
    }
    // The empty table of n buckets; false when memory is short.
    bool make(unsigned n) {
        heads = (int*)malloc(n * sizeof(int));
        if (!heads)
            return false;
        buckets = n;
        for (unsigned b = 0; b < n; ++b)
            heads[b] = -1;
        return true;
    }
    group_table(const group_table&) = delete;
    group_table& operator=(const group_table&) = delete;

    // Records element index under key (a copy is taken for a new group).
    void add(svalue* key, int index) {
        if (key->type == T_OBJECT && object_is_gone(key->u.ob)) {
            free_svalue(key);
            *key = const0u;
        }
        unsigned b = (unsigned)svalue_to_int(key) & (buckets - 1);
        for (int g = heads[b]; g >= 0; g = groups[g].next) {
            if (msameval(&groups[g].key, key)) {
                groups[g].members.push_back((uint16_t)index);
                return;
            }
        }
        group fresh;
        assign_svalue_no_free(&fresh.key, key);
        fresh.members.push_back((uint16_t)index);
        fresh.next = heads[b];
        groups.push_back(std::move(fresh));
        heads[b] = (int)groups.size() - 1;
    }
};

void f_unique_mapping() {
    int n = st_num_arg;
    svalue* args = sp + 1 - n;
    array* src = args[0].u.arr;
    if (src->size == 0) {
        pop_n_elems(n);
        push_refed_mapping(allocate_mapping(0));
        return;
    }
    function_to_call ftc;
    process_efun_callback(1, &ftc, EFUN_unique_mapping);
    // A private copy when others hold the array: the groups are made of
    // the very values the keys were computed from.
    if (src->ref > 1) {
        src = copy_array(src);
        push_refed_array(src);
    }
    int size = src->size;
    group_table table;
    if (!table.make(mapping_table_size(size)))
        error("Unique_mapping - Out of memory.\n");
    for (int i = size - 1; i >= 0; --i) {
        push_some_svalues(&src->item[i], 1);
        svalue* r = call_efun_callback(&ftc, 1);
        if (r)
            table.add(r, i);
    }
    mapping* res = allocate_mapping(2 * (int)table.groups.size());
    push_refed_mapping(res);
    for (unsigned b = table.buckets; b-- > 0;) {
        for (int g = table.heads[b]; g >= 0; g = table.groups[g].next) {
            group_table::group& grp = table.groups[g];
            array* a = allocate_array((int)grp.members.size());
            push_refed_array(a);
            for (size_t j = 0; j < grp.members.size(); ++j)
                assign_svalue_no_free(&a->item[j], &src->item[grp.members[j]]);
            svalue key = grp.key, value = *sp--;   // both moved
            grp.key = const0;
            add_absent_pair(res, &key, &value, "Out of memory\n");
        }
    }
    return_top(n + (src != args[0].u.arr));
}

// ---------------------------------------------------------------------------
// match_path

// The value of the longest prefix of the path that is a key of the
// mapping.  The path is read with every run of "/" as one "/", a run at
// the end dropped; the prefixes tried end behind each run and at the end.
void f_match_path() {
    mapping* m = sp[-1].u.map;
    const char* path = sp->u.string;
    std::string buf;
    const svalue* found = &const0u;
    auto try_prefix = [&]() {
        const svalue* v = find_string_in_mapping(m, buf.c_str());
        if (v != &const0u)
            found = v;
    };
    for (const char* p = path; *p;) {
        if (*p != '/') {
            buf += *p++;
            continue;
        }
        while (*p == '/')
            ++p;
        if (*p || buf.empty()) {
            buf += '/';
            try_prefix();
        }
    }
    try_prefix();
    svalue result;
    assign_svalue_no_free(&result, found);
    pop_2_elems();
    *++sp = result;
}
