// efuns/arrays.cpp - the array efuns: allocate, sizeof, member_array,
// filter and map over arrays and strings (the mapping forms live in
// efuns/mappings.cpp), and unique_array.
//
// Callbacks run arbitrary LPC code, which may change the array being
// walked (arrays are shared by reference), destruct objects or raise.  So
// every element is copied at the moment it is passed to the callback and
// anything built from it is built from that copy; working values sit on
// the value stack, so an error unwinding through the efun frees them.
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "efuns/mappings.h"
#include "efuns/result_above_args.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/array_calls.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/simulate.h"

// Whether a callback's answer selects: there is one and it is not the
// number 0.
static inline bool selects(const svalue* r) {
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

// Copies v onto the stack as a callback argument.
static inline void push_copy(const svalue* v) { push_some_svalues(v, 1); }

// ---------------------------------------------------------------------------
// allocate, sizeof

void f_allocate() {
    if (st_num_arg == 2) {
        array* a = allocate_array2(sp[-1].u.number, sp);
        pop_2_elems();
        push_refed_array(a);
        return;
    }
    array* a = allocate_array(sp->u.number);
    pop_stack();
    push_refed_array(a);
}

// Also strlen and strwidth, whose rows narrow the argument to a string.
void f_sizeof() {
    int n = 0;
    switch (sp->type) {
    case T_ARRAY:
        n = sp->u.arr->size;
        break;
    case T_STRING:
        n = (int)svalue_strlen(sp);
        break;
    case T_MAPPING:
        n = (int)sp->u.map->count;
        break;
    case T_BUFFER:
        n = (int)sp->u.buf->size;
        break;
    case T_CLASS:
        n = sp->u.cls->size;
        break;
    default:
        break;
    }
    pop_stack();
    push_number(n);
}

// Two strings with the same text; counted strings of different lengths
// differ at once.
static bool same_text(const svalue* a, const svalue* b) {
    if (a->u.string == b->u.string)
        return true;
    if ((a->subtype & STRING_COUNTED) && (b->subtype & STRING_COUNTED) &&
        counted_strlen(a->u.string) != counted_strlen(b->u.string))
        return false;
    return strcmp(a->u.string, b->u.string) == 0;
}

// ---------------------------------------------------------------------------
// member_array

constexpr int MEMBER_PREFIX = 1;     // strings match when the element begins with the item
constexpr int MEMBER_BACKWARDS = 2;  // search from the end

// Whether the element el equals item for member_array.  A destructed object
// met in the array becomes the undefined zero there (and so matches the
// number 0).
static bool member_matches(svalue* el, const svalue* item, bool prefix) {
    if (el->type == T_OBJECT && (el->u.ob->flags & O_DESTRUCTED)) {
        free_svalue(el);
        *el = const0u;
    }
    if (el->type != item->type)
        return false;
    switch (item->type) {
    case T_STRING:
        if (prefix) {
            size_t lb = svalue_strlen(item);
            return svalue_strlen(el) >= lb && memcmp(el->u.string, item->u.string, lb) == 0;
        }
        return same_text(el, item);
    case T_NUMBER:
        return el->u.number == item->u.number;
    case T_REAL:
        return el->u.real == item->u.real;   // never for NaN
    case T_OBJECT:
    case T_ARRAY:
    case T_MAPPING:
    case T_FUNCTION:
    case T_BUFFER:
        return el->u.ptr == item->u.ptr;
    default:   // class values never match
        return false;
    }
}

void f_member_array() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    const svalue* item = &args[0];
    svalue* hay = &args[1];
    int start = 0, flags = 0;
    if (n >= 3) {
        if (args[2].type != T_NUMBER)
            bad_argument(&args[2], T_NUMBER, 3, EFUN_member_array);
        start = args[2].u.number;
        if (start < 0)
            bad_arg(3, EFUN_member_array);
    }
    if (n >= 4) {
        if (args[3].type != T_NUMBER)
            bad_argument(&args[3], T_NUMBER, 4, EFUN_member_array);
        flags = args[3].u.number;
    }
    int found = -1;
    if (hay->type == T_STRING) {
        if (flags & MEMBER_BACKWARDS)
            error("member_array: can not search backwards in strings");
        if (item->type != T_NUMBER)
            bad_argument(item, T_NUMBER, 1, EFUN_member_array);
        size_t len = svalue_strlen(hay);
        if ((size_t)start > len)
            error("Index to start search from in member_array() is > string length.\n");
        // The terminating zero takes part: searching for 0 finds it.
        const char* s = hay->u.string;
        const void* p = memchr(s + start, (unsigned char)item->u.number, len - (size_t)start + 1);
        if (p)
            found = (int)((const char*)p - s);
    } else {
        array* a = hay->u.arr;
        bool prefix = (flags & MEMBER_PREFIX) && item->type == T_STRING;
        if (flags & MEMBER_BACKWARDS) {
            for (int i = a->size - 1 - start; i >= 0; --i)
                if (member_matches(&a->item[i], item, prefix)) {
                    found = i;
                    break;
                }
        } else {
            for (int i = start; i < a->size; ++i)
                if (member_matches(&a->item[i], item, prefix)) {
                    found = i;
                    break;
                }
        }
    }
    pop_n_elems(n);
    push_number(found);
}

// ---------------------------------------------------------------------------
// filter and map over arrays and strings

// filter(array, f, ...): the selected elements, each the very copy that was
// passed to the callback.
static void filter_array_form() {
    int n = st_num_arg;
    array* src = sp[1 - n].u.arr;
    if (src->size == 0) {   // returned unchanged
        pop_n_elems(n - 1);
        return;
    }
    function_to_call ftc;
    process_efun_callback(1, &ftc, EFUN_filter);
    int size = src->size;
    array* res = allocate_array(size);
    push_refed_array(res);
    int kept = 0;
    for (int i = 0; i < size; ++i) {
        push_copy(&src->item[i]);
        assign_svalue_no_free(&res->item[kept], sp);   // the argument's twin
        if (selects(call_efun_callback(&ftc, 1))) {
            ++kept;
        } else {
            free_svalue(&res->item[kept]);
            res->item[kept] = const0;
        }
    }
    if (kept == 0) {
        free_array(res);
        sp->u.arr = allocate_empty_array(0);
    } else if (kept < size) {
        sp->u.arr = resize_array(res, kept);   // the slots past kept hold zeros
    }
    return_top(n);
}

// filter(string, f, ...): the characters for which the callback, given the
// character as a signed byte, is true.
static void filter_string_form() {
    int n = st_num_arg;
    svalue* str = sp + 1 - n;
    size_t len = svalue_strlen(str);
    if (len == 0) {
        pop_n_elems(n - 1);
        return;
    }
    function_to_call ftc;
    process_efun_callback(1, &ftc, EFUN_filter);
    // Private from here on: only this stack slot holds the string.
    unlink_string_svalue(str);
    char* s = str->u.string;
    size_t kept = 0;
    for (size_t i = 0; i < len; ++i) {
        push_number((signed char)s[i]);
        if (selects(call_efun_callback(&ftc, 1)))
            s[kept++] = s[i];
    }
    if (kept < len) {
        char* t = extend_string(s, kept);
        if (t)
            str->u.string = s = t;
        else   // shrinking in place cannot really fail; keep the block
            string_header_of(s)->size = (uint16_t)(kept < COUNTED_SIZE_MAX ? kept : COUNTED_SIZE_MAX);
        s[kept] = 0;
    }
    pop_n_elems(n - 1);
}

void f_filter() {
    switch (sp[1 - st_num_arg].type) {
    case T_MAPPING:
        filter_mapping_form(EFUN_filter);
        break;
    case T_STRING:
        filter_string_form();
        break;
    default:
        filter_array_form();
        break;
    }
}

// map(array, f, ...): element i of the result is the callback's answer for
// element i; the first call without an answer ends the walk, leaving the
// rest 0.
static void map_array_form() {
    int n = st_num_arg;
    array* src = sp[1 - n].u.arr;
    if (src->size == 0) {
        pop_n_elems(n);
        push_refed_array(allocate_empty_array(0));
        return;
    }
    function_to_call ftc;
    process_efun_callback(1, &ftc, EFUN_map);
    int size = src->size;
    array* res = allocate_array(size);
    push_refed_array(res);
    for (int i = 0; i < size; ++i) {
        push_copy(&src->item[i]);
        svalue* r = call_efun_callback(&ftc, 1);
        if (!r)
            break;
        res->item[i] = *r;   // moved: the result slot gives up its reference
        *r = const0;
    }
    return_top(n);
}

// map(string, f, ...) has its own message for a bad object after a
// function name: it must be an object, or the name of a loaded object the
// caller may see, else "Bad argument 3 to map_string.\n".
static void map_string_callback(function_to_call* ftc) {
    const svalue* f = sp + 2 - st_num_arg;
    if (f->type == T_STRING && st_num_arg > 2) {
        const svalue* o = f + 1;
        object* ob = nullptr;
        if (o->type == T_OBJECT)
            ob = o->u.ob;
        else if (o->type == T_STRING && (ob = find_object2(o->u.string)) && !object_visible(ob))
            ob = nullptr;
        if (!ob || (ob->flags & O_DESTRUCTED))
            error("Bad argument 3 to map_string.\n");
    }
    process_efun_callback(1, ftc, EFUN_map);
}

// map(string, f, ...): each character, given as an unsigned byte, is
// replaced by the low byte of a non-zero number answer.  A low byte of 0
// would put a zero byte inside the string, so such an answer leaves the
// character too.  The first call without an answer ends the walk.
static void map_string_form() {
    int n = st_num_arg;
    svalue* str = sp + 1 - n;
    function_to_call ftc;
    map_string_callback(&ftc);
    size_t len = svalue_strlen(str);
    if (len) {
        unlink_string_svalue(str);
        char* s = str->u.string;
        for (size_t i = 0; i < len; ++i) {
            push_number((unsigned char)s[i]);
            svalue* r = call_efun_callback(&ftc, 1);
            if (!r)
                break;
            if (r->type == T_NUMBER && (r->u.number & 0xff) != 0)
                s[i] = (char)(r->u.number & 0xff);
        }
    }
    pop_n_elems(n - 1);
}

void f_map() {
    switch (sp[1 - st_num_arg].type) {
    case T_MAPPING:
        map_mapping_form(EFUN_map);
        break;
    case T_STRING:
        map_string_form();
        break;
    default:
        map_array_form();
        break;
    }
}

// ---------------------------------------------------------------------------
// unique_array

// Sameness of two group keys: reals as floats, strings by content, numbers
// by value, everything else by identity; values of different types differ.
static bool same_key(const svalue* a, const svalue* b) {
    if (a->type != b->type)
        return false;
    switch (a->type) {
    case T_REAL:
        return a->u.real == b->u.real;
    case T_NUMBER:
        return a->u.number == b->u.number;
    case T_STRING:
        return same_text(a, b);
    default:
        return a->u.ptr == b->u.ptr;
    }
}

// A hash consistent with same_key (0.0 and -0.0 hash alike; NaN keys are
// never looked up).
struct key_hash {
    size_t operator()(const svalue* v) const {
        switch (v->type) {
        case T_REAL:
            return v->u.real == 0 ? 0 : std::hash<float>()(v->u.real);
        case T_NUMBER:
            return std::hash<int32_t>()(v->u.number);
        case T_STRING:
            return std::hash<std::string_view>()(std::string_view(v->u.string, svalue_strlen(v)));
        default:
            return std::hash<void*>()(v->u.ptr) ^ v->type;
        }
    }
};
struct key_equal {
    bool operator()(const svalue* a, const svalue* b) const { return same_key(a, b); }
};

// The key of element el: f(el) for a function pointer; for a name, the
// named function called without arguments in el when el is an object.
// Null when there is none.
static const svalue* unique_key(const svalue* fn, const svalue* el) {
    if (fn->type == T_FUNCTION) {
        push_copy(el);
        return call_function_pointer(fn->u.fp, 1);
    }
    if (el->type != T_OBJECT || (el->u.ob->flags & O_DESTRUCTED))
        return nullptr;
    return apply(fn->u.string, el->u.ob, 0, ORIGIN_EFUN);
}

void f_unique_array() {
    int n = st_num_arg;
    svalue* args = sp + 1 - n;
    if (args[0].u.arr->size == 0) {   // returned unchanged
        pop_n_elems(n - 1);
        return;
    }
    const svalue* fn = &args[1];
    const svalue* skip = n >= 3 ? &args[2] : &const0;
    // Work on a private copy when others hold the array: the groups are
    // made of the very values the keys were computed from.
    array* src = args[0].u.arr;
    if (src->ref > 1) {
        src = copy_array(src);
        push_refed_array(src);
    }
    int size = src->size;
    // Keys by group number, on the stack; members by group, in array order.
    array* keys = allocate_array(size);
    push_refed_array(keys);
    std::vector<std::vector<uint16_t>> members;
    std::unordered_map<const svalue*, int, key_hash, key_equal> groups;
    for (int i = 0; i < size; ++i) {
        const svalue* k = unique_key(fn, &src->item[i]);
        if (!k || same_key(k, skip))
            continue;
        svalue* slot = &keys->item[members.size()];
        assign_svalue_no_free(slot, k);
        int g;
        if (slot->type == T_REAL && slot->u.real != slot->u.real) {   // NaN: alone
            g = (int)members.size();
            members.emplace_back();
        } else {
            auto [it, fresh] = groups.emplace(slot, (int)members.size());
            g = it->second;
            if (fresh) {
                members.emplace_back();
            } else {
                free_svalue(slot);
                *slot = const0;
            }
        }
        members[g].push_back((uint16_t)i);
    }
    array* res = allocate_array((int)members.size());
    push_refed_array(res);
    for (size_t g = 0; g < members.size(); ++g) {
        const std::vector<uint16_t>& m = members[g];
        array* grp = allocate_array((int)m.size());
        res->item[g] = {T_ARRAY, 0, {.arr = grp}};
        for (size_t j = 0; j < m.size(); ++j)
            assign_svalue_no_free(&grp->item[j], &src->item[m[j]]);
    }
    // Below the result: the keys, the private copy when one was made, and
    // the arguments.
    return_top(n + 1 + (src != args[0].u.arr));
}
