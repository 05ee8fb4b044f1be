// efuns/memory_estimate.cpp - the size estimate and the shared-memory
// estimate of values.
#include "efuns/memory_estimate.h"

#include <unordered_map>

#include "values/program.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/function.h"
#include "values/object.h"

namespace {

// Estimates of containers already measured at a nesting depth.  The
// estimate of a container depends only on it and on the depth it is met
// at (the depth limit cuts it off), so each pair is measured once.
struct estimate_memo {
    // The depth is part of the hash because one block can be recorded at several depths; unsigned
    // wraparound in the product is harmless.
    struct key_hash {
        size_t operator()(const std::pair<const void*, int>& k) const {
            return std::hash<const void*>()(k.first) * 131u + static_cast<size_t>(k.second);
        }
    };
    // Keyed by block address, so an entry holds only while the blocks stay alive and unchanged,
    // which is why each outer call makes its own memo.
    std::unordered_map<std::pair<const void*, int>, int64_t, key_hash> seen;
};

// The extra bytes of a function pointer by its kind.
int64_t function_kind_bytes(const funp* f) {
    // The switch compares whole values, so a functional with the not-bindable bit set needs its
    // own label to get 96 rather than 0.
    switch (f->kind) {
    case FP_EFUN:
    case FP_SIMUL:
    case FP_LOCAL:
        return 2;
    case FP_FUNCTIONAL:
    case FP_FUNCTIONAL | FP_NOT_BINDABLE:
        return 96;
    default:
        return 0;
    }
}

// Sums saturate: a value that holds one block along very many paths (a
// self-containing array, say) would otherwise pass any integer's range.
constexpr int64_t ESTIMATE_CAP = int64_t(1) << 50;

// An operand such as 8 + size_at() may pass the cap by a few bytes; the sum still stays near 2^51,
// far inside int64_t.
int64_t sat_add(int64_t a, int64_t b) {
    int64_t s = a + b;   // both at most ESTIMATE_CAP: no overflow
    return s > ESTIMATE_CAP ? ESTIMATE_CAP : s;
}

// The elements of an array or class value.
int elements_of(const svalue* v, const svalue** items) {
    // The caller must have checked the type: whatever is not an array is read as a class.
    if (v->type == T_ARRAY) {
        *items = v->u.arr->item;
        return v->u.arr->size;
    }
    *items = v->u.cls->item;
    return v->u.cls->size;
}

bool is_container(const svalue* v) {
    return (v->type & (T_ARRAY | T_MAPPING | T_CLASS | T_FUNCTION)) != 0;
}

// ---------------------------------------------------------------------------
// svalue_size

int64_t size_at(const svalue* v, int depth, estimate_memo* memo);

int64_t container_size(const svalue* v, int depth, estimate_memo* memo) {
    int64_t n = 0;
    switch (v->type) {
    case T_ARRAY:
    case T_CLASS: {
        const svalue* items;
        int count = elements_of(v, &items);
        // 4 for the block and 8 per slot, plus what each element holds: an array of "abc" and a
        // number gives 4 + (8 + 4) + (8 + 0) = 24.
        n = 4;
        for (int i = 0; i < count; i++)
            n = sat_add(n, 8 + size_at(&items[i], depth + 1, memo));
        break;
    }
    case T_MAPPING: {
        const mapping* m = v->u.map;
        n = 16;
        // mask is the highest bucket index, hence <=. One number-to-number pair gives 16 + 20 =
        // 36.
        for (unsigned b = 0; b <= m->mask; b++)
            for (const mapping_node* node = m->table[b]; node; node = node->next)
                n = sat_add(n, sat_add(20 + size_at(&node->key, depth + 1, memo),
                                       size_at(&node->value, depth + 1, memo)));
        break;
    }
    default: {   // function
        const funp* f = v->u.fp;
        n = 12 + function_kind_bytes(f);
        if (f->args) {
            // A temporary wrapper lets the bound arguments take the ordinary array path, memo
            // included. It takes no reference and must not be freed.
            svalue args = {T_ARRAY, 0, {.arr = f->args}};
            n = sat_add(n, size_at(&args, depth + 1, memo));
        }
        break;
    }
    }
    return n;
}

int64_t size_at(const svalue* v, int depth, estimate_memo* memo) {
    switch (v->type) {
    case T_STRING:
        return static_cast<int64_t>(svalue_strlen(v)) + 1;
    case T_BUFFER:
        return static_cast<int64_t>(v->u.buf->size) + 11;
    default:
        break;
    }
    if (!is_container(v))
        return 0;
    // Strings and buffers have returned above, so at the limit only containers are cut to 0.
    if (depth >= MAX_ESTIMATE_DEPTH)
        return 0;
    auto key = std::make_pair(static_cast<const void*>(v->u.ptr), depth);
    auto it = memo->seen.find(key);
    if (it != memo->seen.end())
        return it->second;
    int64_t n = container_size(v, depth, memo);
    // Stored after the walk. An array holding itself meets itself one level deeper, under another
    // key, until the limit: 100 levels of 4 + 8 make 1200.
    memo->seen[key] = n;
    return n;
}

// ---------------------------------------------------------------------------
// memory_share

int64_t share_at(const svalue* v, int depth, estimate_memo* memo);

// A block's size and the references that share it.
int64_t per_holder(int64_t block, uint32_t refs) {
    // Division rounds down, and a count of 0 is treated as one holder to avoid dividing by zero.
    return block / (refs ? refs : 1);
}

int64_t container_block(const svalue* v, int depth, estimate_memo* memo) {
    int64_t n = 0;
    switch (v->type) {
    case T_ARRAY:
    case T_CLASS: {
        const svalue* items;
        int count = elements_of(v, &items);
        // No 8 per slot is added here, since share_at() includes it. Two numbers in an array with
        // two references give (4 + 8 + 8) / 2 = 10.
        n = 4;
        for (int i = 0; i < count; i++)
            n = sat_add(n, share_at(&items[i], depth + 1, memo));
        return per_holder(n, v->type == T_ARRAY ? v->u.arr->ref : v->u.cls->ref);
    }
    case T_MAPPING: {
        const mapping* m = v->u.map;
        n = 16;
        for (unsigned b = 0; b <= m->mask; b++)
            for (const mapping_node* node = m->table[b]; node; node = node->next)
                n = sat_add(n, sat_add(4 + share_at(&node->key, depth + 1, memo),
                                       share_at(&node->value, depth + 1, memo)));
        return per_holder(n, m->ref);
    }
    default: {   // function
        const funp* f = v->u.fp;
        if (f->args) {
            svalue args = {T_ARRAY, 0, {.arr = f->args}};
            // The share of args already contains 8 for a slot, so 4 here matches the base of 12
            // used without arguments.
            n = sat_add(4, share_at(&args, depth + 1, memo));
        } else {
            n = 12;
        }
        n += function_kind_bytes(f);
        return per_holder(n, f->ref);
    }
    }
}

int64_t share_at(const svalue* v, int depth, estimate_memo* memo) {
    // Tested before the type, unlike in size_at(): at the limit even a string or number counts 0,
    // slot included.
    if (depth >= MAX_ESTIMATE_DEPTH)
        return 0;
    switch (v->type) {
    case T_STRING: {
        // Only counted strings may go on to the length and reference lookups below; others count
        // for their slot alone.
        if (!(v->subtype & STRING_COUNTED))
            return 8;
        int64_t len = static_cast<int64_t>(counted_strlen(v->u.string));
        int64_t block = len + ((v->subtype & STRING_HASHED) ? 9 : 5);
        // "abc", hashed and with three references, gives 8 + (3 + 9) / 3 = 12.
        return 8 + per_holder(block, string_header_of(v->u.string)->ref);
    }
    case T_BUFFER:
        return 8 + per_holder(static_cast<int64_t>(v->u.buf->size) + 11, v->u.buf->ref);
    default:
        break;
    }
    if (!is_container(v))
        return 8;
    auto key = std::make_pair(static_cast<const void*>(v->u.ptr), depth);
    auto it = memo->seen.find(key);
    if (it != memo->seen.end())
        return it->second;
    // The slot's 8 is added after the division, as each holder has a slot of its own, and is
    // memoized with the rest.
    int64_t n = 8 + container_block(v, depth, memo);
    memo->seen[key] = n;
    return n;
}

}  // namespace

int64_t svalue_size(const svalue* v) {
    estimate_memo memo;
    return size_at(v, 0, &memo);
}

int64_t data_size(const object* ob) {
    if (!ob->prog)
        return 0;
    int64_t total = 0;
    // Shared by all variables, which all start at depth 0: an array held by two of them is walked
    // once but added twice.
    estimate_memo memo;
    for (unsigned i = 0; i < ob->prog->num_vars_total; i++)
        total = sat_add(total, 8 + size_at(&ob->variables[i], 0, &memo));
    return total;
}

int64_t memory_share(const svalue* v) {
    estimate_memo memo;
    return share_at(v, 0, &memo);
}
