// values/array.cpp - allocation, release, slices, addition and the set
// operations of arrays.
//
// The set operations compare by identity (value word, then tag) after
// bringing every string to its shared form, so they cost one heap sort and a
// merge or binary search.  Whenever the caller holds the only reference, the
// operand's own memory is reused instead of copied.
#include "values/array.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/limits.h"
#include "base/xalloc.h"
#include "values/funp.h"
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "base/error.h"

array the_null_array = {1, 0, 0, {}};
int num_arrays = 0;
long total_array_size = 0;

static inline array* null_array_ref() {
    ++the_null_array.ref;
    return &the_null_array;
}

array* int_allocate_empty_array(int n) {
    array* a = (array*)xalloc(array_block_size(n));
    a->ref = 1;
    a->size = (uint16_t)n;
    a->pad = 0;
    ++num_arrays;
    total_array_size += (long)array_block_size(n);
    return a;
}

array* allocate_empty_array(int n) {
    if (n < 0 || n > max_array_size || n > ARRAY_SIZE_LIMIT)
        error("Illegal array size.\n");
    if (n == 0)
        return null_array_ref();
    return int_allocate_empty_array(n);
}

array* allocate_array(int n) {
    array* a = allocate_empty_array(n);
    for (int i = n - 1; i >= 0; --i)
        a->item[i] = const0;
    return a;
}

void dealloc_empty_array(array* a) {
    if (a == &the_null_array)
        return;
    --num_arrays;
    total_array_size -= (long)array_block_size(a->size);
    free(a);
}

static inline bool owns_something(uint16_t type) {
    return type & (T_STRING | T_REFED | T_ERROR_HANDLER);
}

void dealloc_array(array* a) {
    if (a == &the_null_array)
        return;
    // Last first; groups of eight that own nothing are passed over at once.
    int i = a->size;
    while (i >= 8) {
        i -= 8;
        const svalue* v = &a->item[i];
        if (owns_something(v[0].type | v[1].type | v[2].type | v[3].type | v[4].type |
                           v[5].type | v[6].type | v[7].type))
            for (int j = i + 7; j >= i; --j)
                free_svalue(&a->item[j]);
    }
    while (i-- > 0)
        free_svalue(&a->item[i]);
    dealloc_empty_array(a);
}

// Drops one reference; true when it was the last one and the caller must
// release the block.  the_null_array is never released.
static inline bool drop_array_ref(array* a) {
    if (a->ref > 1) {
        --a->ref;
        return false;
    }
    if (a == &the_null_array) {
        if (a->ref)
            --a->ref;
        return false;
    }
    return true;
}

void free_array(array* a) {
    if (drop_array_ref(a))
        dealloc_array(a);
}

void free_empty_array(array* a) {
    if (drop_array_ref(a))
        dealloc_empty_array(a);
}

array* resize_array(array* a, int n) {
    if (a == &the_null_array) {   // the static record cannot move
        free_empty_array(a);
        return n ? int_allocate_empty_array(n) : null_array_ref();
    }
    int old = a->size;
    array* r = (array*)xrealloc(a, array_block_size(n));
    total_array_size += (long)(n - old) * (long)sizeof(svalue);
    r->size = (uint16_t)n;
    return r;
}

array* fix_array(array* raw, int n) {
    array* a = (array*)realloc(raw, array_block_size(n));
    if (a == nullptr)   // shrinking failed: keep the larger block
        a = raw;
    a->ref = 1;
    a->size = (uint16_t)n;
    a->pad = 0;
    ++num_arrays;
    total_array_size += (long)array_block_size(n);
    return a;
}

// A scratch block with room for the header and n elements, for fix_array.
static array* scratch_array(int n) { return (array*)xalloc(array_block_size(n)); }

array* copy_array(array* a) {
    if (a->size == 0)
        return null_array_ref();
    array* r = int_allocate_empty_array(a->size);
    copy_some_svalues(r->item, a->item, a->size);
    return r;
}

void check_for_destr(array* a) {
    for (int i = a->size - 1; i >= 0; --i) {
        svalue* v = &a->item[i];
        if (v->type == T_OBJECT && (v->u.ob->flags & O_DESTRUCTED)) {
            free_svalue(v);
            *v = const0u;
        }
    }
}

array* slice_array(array* a, int from, int to) {
    if (from < 0)
        from = 0;
    if (to >= a->size)
        to = a->size - 1;
    if (to < from) {
        free_array(a);
        return null_array_ref();
    }
    int len = to - from + 1;
    if (len > max_array_size)
        error("array slice too big");
    if (a->ref == 1) {
        for (int i = 0; i < from; ++i)
            free_svalue(&a->item[i]);
        for (int i = a->size - 1; i > to; --i)
            free_svalue(&a->item[i]);
        if (from)
            memmove((void*)a->item, (void*)&a->item[from], (size_t)len * sizeof(svalue));
        return resize_array(a, len);
    }
    --a->ref;
    array* r = int_allocate_empty_array(len);
    copy_some_svalues(r->item, &a->item[from], len);
    return r;
}

// The result of an addition with an empty operand: the other operand, itself
// when the caller holds its only reference, else a copy.
static array* sole_or_copy(array* a) {
    if (a->ref < 2)
        return a;
    array* r = copy_array(a);
    free_array(a);
    return r;
}

// Takes one more reference for every element of a, in place, so that a
// bit copy of the elements is then owned.  Destructed objects become
// const0u in a itself.  Done before any block is moved: an object at the
// reference ceiling raises here, while the operands are still intact.
static void ref_elements(array* a) {
    for (int i = a->size - 1; i >= 0; --i) {
        svalue* v = &a->item[i];
        svalue copy;
        assign_svalue_no_free(&copy, v);
        if (copy.type != v->type) {   // a destructed object read as const0u
            free_svalue(v);
            *v = copy;
        }
    }
}

array* add_array(array* a, array* b) {
    if (a->size == 0) {
        free_array(a);
        return sole_or_copy(b);
    }
    if (b->size == 0) {
        free_array(b);
        return sole_or_copy(a);
    }
    int na = a->size, nb = b->size;
    if (na + nb > max_array_size || na + nb > ARRAY_SIZE_LIMIT)
        error("result of array addition is greater than maximum array size.\n");
    if (a == b && a->ref == 2) {
        ref_elements(a);
        a = resize_array(a, 2 * na);
        memcpy((void*)&a->item[na], (void*)a->item, (size_t)na * sizeof(svalue));
        a->ref = 1;
        return a;
    }
    array* r;
    if (a->ref == 1) {
        bool b_sole = b->ref == 1;
        if (!b_sole)
            ref_elements(b);   // before a's block may move
        r = resize_array(a, na + nb);
        memcpy((void*)&r->item[na], (void*)b->item, (size_t)nb * sizeof(svalue));
        if (b_sole)
            dealloc_empty_array(b);   // its elements were moved
        else
            --b->ref;
        return r;
    }
    r = int_allocate_empty_array(na + nb);
    copy_some_svalues(r->item, a->item, na);
    if (b->ref == 1) {
        memcpy((void*)&r->item[na], (void*)b->item, (size_t)nb * sizeof(svalue));
        dealloc_empty_array(b);
    } else {
        copy_some_svalues(&r->item[na], b->item, nb);
        --b->ref;
    }
    --a->ref;
    return r;
}

// Brings one element to the form the identity order compares: a destructed
// object becomes const0u in the array itself (`orig`), a string becomes its
// shared form in the vector worked on (`v`, which may be `orig`).
static inline void normalise_element(svalue* orig, svalue* v) {
    if (orig->type == T_OBJECT && (orig->u.ob->flags & O_DESTRUCTED)) {
        free_svalue(orig);
        *orig = const0u;   // a copy made from it is const0u already
        if (v == orig)
            return;
    }
    if (v->type == T_STRING && v->subtype != STRING_SHARED) {
        char* s = make_shared_string(v->u.string);
        free_string_svalue(v);
        v->subtype = STRING_SHARED;
        v->u.string = s;
    }
}

static inline bool identity_less(const svalue* a, const svalue* b) {
    return svalue_identity_cmp(a, b) < 0;
}

svalue* alist_sort(array* a) {
    int n = a->size;
    if (n == 0)
        return nullptr;
    svalue* heap;
    if (a->ref < 2) {
        heap = a->item;
    } else {
        heap = (svalue*)xalloc((size_t)n * sizeof(svalue));
        copy_some_svalues(heap, a->item, n);
    }
    // Build: each element is sifted up while its parent is greater.
    for (int i = 0; i < n; ++i) {
        normalise_element(&a->item[i], &heap[i]);
        svalue x = heap[i];
        int j = i;
        while (j > 0) {
            int parent = (j - 1) / 2;
            if (!identity_less(&x, &heap[parent]))
                break;
            heap[j] = heap[parent];
            j = parent;
        }
        heap[j] = x;
    }
    svalue* out = (svalue*)xalloc((size_t)n * sizeof(svalue));
    // Take the root each time; the hole sinks along the smaller child (the
    // left one on a tie) down to a leaf, which is marked empty.
    for (int k = 0; k < n; ++k) {
        out[k] = heap[0];
        int hole = 0;
        for (;;) {
            int l = 2 * hole + 1, r = l + 1;
            bool has_l = l < n && heap[l].type != T_INVALID;
            bool has_r = r < n && heap[r].type != T_INVALID;
            int c;
            if (has_l && has_r)
                c = identity_less(&heap[r], &heap[l]) ? r : l;
            else if (has_l)
                c = l;
            else if (has_r)
                c = r;
            else
                break;
            heap[hole] = heap[c];
            hole = c;
        }
        heap[hole].type = T_INVALID;
    }
    if (heap != a->item)
        free(heap);
    return out;
}

int alist_search(const svalue* s, int n, const svalue* v) {
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = svalue_identity_cmp(&s[mid], v);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

static void free_sorted(svalue* s, int n) {
    for (int i = n - 1; i >= 0; --i)
        free_svalue(&s[i]);
    free(s);
}

// Releases an operand after alist_sort: its record alone when its own
// elements were moved into the sorted vector, else one reference.
static void release_sorted_operand(array* a, bool own_vector) {
    if (own_vector)
        dealloc_empty_array(a);
    else
        free_array(a);
}

array* subtract_array(array* a, array* b) {
    if (b->size == 0) {
        free_array(b);
        return sole_or_copy(a);
    }
    if (a->size == 0) {
        free_array(a);
        free_array(b);
        return null_array_ref();
    }
    int nb = b->size;
    bool b_own = b->ref < 2;
    svalue* sorted = alist_sort(b);
    int na = a->size;
    array* res = scratch_array(na);
    int kept = 0;
    for (int i = 0; i < na; ++i) {
        svalue* x = &a->item[i];
        if (x->type == T_OBJECT && (x->u.ob->flags & O_DESTRUCTED)) {
            free_svalue(x);
            *x = const0u;
        }
        bool found;
        if (x->type == T_STRING && x->subtype != STRING_SHARED) {
            char* s = findstring(x->u.string);
            if (s == nullptr) {
                found = false;
            } else {
                svalue key = {T_STRING, STRING_SHARED, {.string = s}};
                found = alist_search(sorted, nb, &key) >= 0;
            }
        } else {
            found = alist_search(sorted, nb, x) >= 0;
        }
        if (!found)
            assign_svalue_no_free(&res->item[kept++], x);
    }
    free_sorted(sorted, nb);
    release_sorted_operand(b, b_own);
    free_array(a);
    if (kept == 0) {
        free(res);
        return null_array_ref();
    }
    return fix_array(res, kept);
}

array* intersect_array(array* a, array* b) {
    if (a->size == 0 || b->size == 0) {
        free_array(a);
        free_array(b);
        return null_array_ref();
    }
    int na = a->size, nb = b->size;
    bool a_own = a->ref < 2;
    svalue* sa = alist_sort(a);
    bool b_own = b->ref < 2;
    svalue* sb = alist_sort(b);
    array* res = scratch_array(nb);
    int kept = 0, i = 0, k = 0;
    for (; k < nb; ++k) {
        svalue* x = &sb[k];
        while (i < na && identity_less(&sa[i], x))
            ++i;
        if (i == na)
            break;
        if (svalue_identity_cmp(&sa[i], x) == 0)
            res->item[kept++] = *x;   // moved
        else
            free_svalue(x);
    }
    for (; k < nb; ++k)
        free_svalue(&sb[k]);
    free(sb);
    free_sorted(sa, na);
    release_sorted_operand(a, a_own);
    release_sorted_operand(b, b_own);
    return fix_array(res, kept);
}

array* union_array(array* a, array* b) {
    if (a->size == 0) {
        free_array(a);
        return sole_or_copy(b);
    }
    if (b->size == 0 || a == b) {
        free_array(b);
        return sole_or_copy(a);
    }
    int na = a->size, nb = b->size;
    if (na + nb > max_array_size || na + nb > ARRAY_SIZE_LIMIT)
        error("result of array union could be greater than maximum array size.\n");
    array* res = int_allocate_empty_array(na + nb);
    copy_some_svalues(res->item, a->item, na);
    bool a_own = a->ref < 2;
    svalue* sa = alist_sort(a);
    bool b_own = b->ref < 2;
    svalue* sb = alist_sort(b);
    int filled = na, i = 0;
    for (int k = 0; k < nb; ++k) {
        svalue* x = &sb[k];
        while (i < na && identity_less(&sa[i], x))
            ++i;
        if (i < na && svalue_identity_cmp(&sa[i], x) == 0)
            free_svalue(x);
        else
            res->item[filled++] = *x;   // moved
    }
    free(sb);
    free_sorted(sa, na);
    release_sorted_operand(a, a_own);
    release_sorted_operand(b, b_own);
    return resize_array(res, filled);
}
