// values/svalue.cpp - the constant values and the free/copy/assign family.
#include "values/svalue.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/array.h"
#include "values/buffer.h"
#include "values/class.h"
#include "values/funp.h"
#include "values/object.h"
#include "values/mapping.h"
#include "values/stralloc.h"
#include "base/error.h"

// Implements the ownership rules of tagged values: the free functions drop a slot's reference and
// the copy functions take a new one, both by switching on the type tag. A new counted kind
// therefore needs a case in both switches, and a bit in T_REFED so that free_svalue gets here at
// all. assign_svalue joins the two by copying, freeing and then storing. Tags without a case, such
// as numbers and lvalues, are copied bit for bit. The remaining functions make strings writable
// and produce printable names.
const svalue const0  = {T_NUMBER, 0, {.number = 0}};
const svalue const1  = {T_NUMBER, 0, {.number = 1}};
const svalue const0u = {T_NUMBER, T_UNDEFINED, {.number = 0}};

svalue global_lvalue_byte = {T_LVALUE_BYTE, STRING_CHAR_LVALUE, {.ptr = nullptr}};
lvalue_range_target global_lvalue_range = {0, 0, 0, nullptr};
svalue global_lvalue_range_sv = {T_LVALUE_RANGE, 0, {.ptr = nullptr}};

bool object_is_gone(const object* ob) {
    return ob == nullptr || (ob->flags & O_DESTRUCTED);
}

// Releases a counted string whose count just reached 0.
static void release_counted_string(char* s, uint16_t subtype) {
    // A shared block sits in a bucket chain and starts with a link, so it has to leave through the
    // table; a malloced block goes straight back to the allocator.
    if (subtype & STRING_HASHED)
        deallocate_string(s);
    else
        free(malloc_block_of(s));
}

void free_string_svalue(svalue* v) {
    if (!(v->subtype & STRING_COUNTED))
        return;
    string_header* h = string_header_of(v->u.string);
    // The test for 0 comes first, because decrementing a permanent count would give 65535 and make
    // the string mortal.
    if (h->ref == 0 || --h->ref != 0)
        return;   // permanent, or still referenced
    release_counted_string(v->u.string, v->subtype);
}

namespace {

// Freeing a value frees what it holds, and so on to whatever depth LPC code
// nested its values (an array inside an array a million times over).  Past
// FREE_DEPTH_LIMIT nested frees the release of a composite value is put
// off on a worklist that the outermost free empties, so that the C++ stack
// stays short at any depth.
constexpr int FREE_DEPTH_LIMIT = 64;
int free_depth = 0;
std::vector<svalue> put_off;

struct free_depth_guard {
    free_depth_guard() { ++free_depth; }
    ~free_depth_guard() { --free_depth; }
};

}  // namespace

static void release_svalue(svalue* v) {
    switch (v->type) {   // a tag carrying T_FREED matches no case: never freed
    case T_STRING:
        free_string_svalue(v);
        break;
    case T_ARRAY:
        free_array(v->u.arr);
        break;
    case T_MAPPING:
        free_mapping(v->u.map);
        break;
    case T_OBJECT: {
        object* ob = v->u.ob;
        if (--ob->ref == 0)
            dealloc_object(ob, "free_svalue");
        break;
    }
    case T_FUNCTION: {
        funp* fp = v->u.fp;
        if (--fp->ref == 0)
            dealloc_funp(fp);
        break;
    }
    case T_BUFFER:
        free_buffer(v->u.buf);
        break;
    case T_CLASS:
        free_class(v->u.cls);
        break;
    case T_ERROR_HANDLER:
        v->u.error_handler(v);
        break;
    default:
        break;
    }
}

void int_free_svalue(svalue* v) {
    if (free_depth >= FREE_DEPTH_LIMIT &&
        (v->type & (T_ARRAY | T_MAPPING | T_CLASS | T_FUNCTION | T_OBJECT))) {
        put_off.push_back(*v);
        return;
    }
    {
        free_depth_guard depth;
        release_svalue(v);
    }
    if (free_depth > 0)
        return;
    while (!put_off.empty()) {
        svalue later = put_off.back();
        put_off.pop_back();
        free_depth_guard depth;
        release_svalue(&later);
    }
}

void free_some_svalues(svalue* v, int n) {
    for (int i = n - 1; i >= 0; --i)
        free_svalue(&v[i]);
    free(v);
}

void int_assign_svalue_no_free(svalue* dest, const svalue* src) {
    uint16_t type = src->type;
    // T_FREED | T_ARRAY (0x2008) becomes T_ARRAY (0x8), so the copy owns and later drops its own
    // reference. A tag of T_FREED alone is kept.
    if (type != T_FREED)
        type &= (uint16_t)~T_FREED;
    switch (type) {
    case T_OBJECT:
        if (object_is_gone(src->u.ob)) {
            *dest = const0u;
            return;
        }
        add_ref(src->u.ob, "assign_svalue_no_free");   // may raise: dest is untouched then
        break;
    case T_STRING:
        if (src->subtype & STRING_COUNTED)
            ref_string(src->u.string);
        break;
    case T_ARRAY:
        ++src->u.arr->ref;
        break;
    case T_MAPPING:
        ++src->u.map->ref;
        break;
    case T_FUNCTION:
        ++src->u.fp->ref;
        break;
    case T_BUFFER:
        ++src->u.buf->ref;
        break;
    case T_CLASS:
        ++src->u.cls->ref;
        break;
    default:
        break;
    }
    *dest = *src;
    // The struct copy brought the source's tag along, mark included, so the cleaned tag is put
    // back.
    dest->type = type;
}

void assign_svalue(svalue* dest, const svalue* src) {
    // Take the new reference before dropping the old one, so that assigning
    // a value to itself, or an element of dest to dest, stays sound.
    svalue tmp;
    // If this raises, dest still holds its old value and reference.
    assign_svalue_no_free(&tmp, src);
    free_svalue(dest);
    *dest = tmp;
}

static inline bool owns_nothing(uint16_t type) { return type == T_NUMBER || type == T_REAL; }

void copy_some_svalues(svalue* dest, const svalue* src, int n) {
    // Groups of eight that hold only numbers and reals (the bulk of most
    // arrays) are copied as one block; the rest value by value.
    int i = n;
    // Groups are taken from the end: n = 19 handles 11 to 18, then 3 to 10, and the last loop
    // finishes 2, 1 and 0.
    while (i >= 8) {
        i -= 8;
        const svalue* s = src + i;
        bool plain = owns_nothing(s[0].type) & owns_nothing(s[1].type) & owns_nothing(s[2].type) &
                     owns_nothing(s[3].type) & owns_nothing(s[4].type) & owns_nothing(s[5].type) &
                     owns_nothing(s[6].type) & owns_nothing(s[7].type);
        if (plain) {
            memcpy((void*)(dest + i), (const void*)s, 8 * sizeof(svalue));
        } else {
            for (int j = 7; j >= 0; --j)
                assign_svalue_no_free(&dest[i + j], &s[j]);
        }
    }
    while (i-- > 0)
        assign_svalue_no_free(&dest[i], &src[i]);
}

void unlink_string_svalue(svalue* v) {
    char* s = v->u.string;
    switch (v->subtype) {
    case STRING_MALLOC:
        // A count of 1 is already private, so the slot keeps its string.
        if (string_header_of(s)->ref > 1)
            v->u.string = int_string_unlink(s);
        else if (string_header_of(s)->ref == 0)   // permanent: copy, drop nothing
            v->u.string = int_string_copy_n(s, counted_strlen(s));
        break;
    case STRING_SHARED:
        // Even a count of 1 needs a copy, since writing in place would change a text that the
        // table finds by its hash. The copy comes before free_string, which may release s.
        v->u.string = int_string_copy_n(s, counted_strlen(s));
        v->subtype = STRING_MALLOC;
        free_string(s);
        break;
    default:   // constant
        v->u.string = int_string_copy_n(s, strlen(s));
        v->subtype = STRING_MALLOC;
        break;
    }
}

static const char* const type_names[] = {"int", "string", "array", "object", "mapping",
                                         "function", "float", "buffer", "class"};

const char* type_name(int type) {
    switch (type) {
    case T_INVALID:       return "*invalid*";
    case T_LVALUE:        return "*lvalue*";
    case T_LVALUE_BYTE:   return "*lvalue_byte*";
    case T_LVALUE_RANGE:  return "*lvalue_range*";
    case T_ERROR_HANDLER: return "*error_handler*";
    case T_REF:           return "*ref*";
    default:
        break;
    }
    // type & (type - 1) is 0 for a single bit, so a mask such as T_STRING | T_ARRAY is unknown.
    // T_ARRAY is 8, with three trailing zero bits, and so picks entry 2, "array".
    if (type >= T_NUMBER && type <= T_CLASS && (type & (type - 1)) == 0)
        return type_names[__builtin_ctz((unsigned)type) - 1];
    return "*unknown*";
}

char* add_slash(const char* text) {
    if (strcmp(text, "<function>") == 0)
        return int_string_copy_n(text, strlen(text));
    size_t n = strlen(text);
    // The slash counts towards the stored length, so "foo" gives a string of size 4; the copy
    // below brings the zero byte along.
    char* s = int_new_string(n + 1);
    s[0] = '/';
    memcpy(s + 1, text, n + 1);
    return s;
}
