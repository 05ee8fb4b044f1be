// efuns/value_info.cpp - deep copies of values and their reference counts.
#include <cstring>
#include <unordered_map>

#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/function.h"
#include "values/object.h"

constexpr int MAX_COPY_DEPTH = 25;

// One deep copy.  A container copied completely once is reused where the
// original meets it again, so a value that shares a sub-array many times
// costs one copy of it (and keeps the sharing) instead of one per path.
// A container met again while its own copy is still being made (a value
// that contains itself) is copied once more, one level deeper, until the
// nesting limit stops it.
struct copy_state {
    std::unordered_map<const void*, svalue> done;   // original -> finished copy (borrowed)
};

static void copy_value(svalue* dest, const svalue* src, int depth, copy_state* st);

[[noreturn]] static void too_deep() {
    error("Mappings, arrays and/or classes nested too deep (%d) for copy()\n", MAX_COPY_DEPTH);
}

// Fills the n element slots of a fresh container (already owned by the
// copy, so that an error frees what was made) with copies of src.
static void copy_elements(svalue* dest, const svalue* src, int n, int depth, copy_state* st) {
    for (int i = 0; i < n; i++)
        copy_value(&dest[i], &src[i], depth, st);
}

static void copy_value(svalue* dest, const svalue* src, int depth, copy_state* st) {
    const void* key = src->u.ptr;
    switch (src->type) {
    case T_ARRAY:
    case T_MAPPING:
    case T_CLASS: {
        auto it = st->done.find(key);
        if (it != st->done.end()) {
            assign_svalue_no_free(dest, &it->second);
            return;
        }
        if (depth >= MAX_COPY_DEPTH)
            too_deep();
        if (src->type == T_ARRAY) {
            array* a = src->u.arr;
            if (a->size == 0) {
                assign_svalue_no_free(dest, src);   // the empty array is shared
                return;
            }
            array* c = allocate_array(a->size);
            dest->type = T_ARRAY;
            dest->subtype = 0;
            dest->u.arr = c;
            copy_elements(c->item, a->item, a->size, depth + 1, st);
        } else if (src->type == T_CLASS) {
            class_value* a = src->u.cls;
            class_value* c = allocate_class_by_size(a->size);
            dest->type = T_CLASS;
            dest->subtype = 0;
            dest->u.cls = c;
            copy_elements(c->item, a->item, a->size, depth + 1, st);
        } else {
            mapping* m = src->u.map;
            mapping* c = allocate_mapping(0);
            dest->type = T_MAPPING;
            dest->subtype = 0;
            dest->u.map = c;
            for (unsigned b = 0; b <= m->mask; b++)
                for (mapping_node* n = m->table[b]; n; n = n->next) {
                    svalue k = n->key;   // the key itself, not a copy
                    svalue* slot = find_for_insert(c, &k, 1);
                    svalue v;
                    copy_value(&v, &n->value, depth + 1, st);
                    // find_for_insert's slot may move when the mapping
                    // grows; nothing inserts into c between these lines
                    *slot = v;
                }
        }
        st->done[key] = *dest;
        return;
    }
    case T_BUFFER: {
        buffer* b = src->u.buf;
        buffer* c = allocate_buffer(static_cast<int>(b->size));
        if (b->size)
            std::memcpy(c->item, b->item, b->size);
        dest->type = T_BUFFER;
        dest->subtype = 0;
        dest->u.buf = c;
        return;
    }
    default:
        assign_svalue_no_free(dest, src);
        return;
    }
}

void f_copy() {
    if (!(sp->type & (T_ARRAY | T_MAPPING | T_CLASS | T_BUFFER)))
        return;   // every other value is its own copy
    copy_state st;
    push_number(0);   // the copy is built here, so that an error frees it
    copy_value(sp, sp - 1, 0, &st);
    svalue result = *sp--;
    free_svalue(sp);
    *sp = result;
}

void f_refs() {
    int n = -1;
    switch (sp->type) {
    case T_STRING:
        if (sp->subtype & STRING_COUNTED)
            n = string_header_of(sp->u.string)->ref - 1;
        break;
    case T_ARRAY: n = static_cast<int>(sp->u.arr->ref) - 1; break;
    case T_OBJECT: n = sp->u.ob->ref - 1; break;
    case T_MAPPING: n = static_cast<int>(sp->u.map->ref) - 1; break;
    case T_FUNCTION: n = static_cast<int>(sp->u.fp->ref) - 1; break;
    case T_BUFFER: n = static_cast<int>(sp->u.buf->ref) - 1; break;
    case T_CLASS: n = static_cast<int>(sp->u.cls->ref) - 1; break;
    default: break;
    }
    free_svalue(sp);
    sp->type = T_NUMBER;
    sp->subtype = 0;
    sp->u.ptr = nullptr;
    sp->u.number = n;
}
