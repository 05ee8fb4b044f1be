// values/svalue.h - the tagged value that every LPC datum is held in.
//
// An svalue is 16 bytes: a 16-bit type tag (one bit per kind, so that sets
// of types fit in one word), a 16-bit subtype and an 8-byte payload holding
// a 32-bit int, a 32-bit float or a pointer.  A slot owns one reference to
// whatever its payload points to; the free/assign/push family keeps that
// true.  LPC ints are 32 bits and wrap; do arithmetic on them unsigned.
#pragma once

#include <cstdint>

struct array;
struct mapping;
struct buffer;
struct class_value;
struct object;
struct funp;
struct program;
struct svalue;

// Type tags.
constexpr uint16_t T_INVALID       = 0x0;
constexpr uint16_t T_LVALUE        = 0x1;
constexpr uint16_t T_NUMBER        = 0x2;
constexpr uint16_t T_STRING        = 0x4;
constexpr uint16_t T_ARRAY         = 0x8;
constexpr uint16_t T_OBJECT        = 0x10;
constexpr uint16_t T_MAPPING       = 0x20;
constexpr uint16_t T_FUNCTION      = 0x40;
constexpr uint16_t T_REAL          = 0x80;
constexpr uint16_t T_BUFFER        = 0x100;
constexpr uint16_t T_CLASS         = 0x200;
constexpr uint16_t T_LVALUE_BYTE   = 0x400;
constexpr uint16_t T_LVALUE_RANGE  = 0x800;
constexpr uint16_t T_ERROR_HANDLER = 0x1000;
constexpr uint16_t T_FREED         = 0x2000;  // reference handed on: never freed
constexpr uint16_t T_REF           = 0x4000;  // reserved, never created
constexpr uint16_t T_ANY           = T_NUMBER | T_STRING | T_ARRAY | T_OBJECT | T_MAPPING |
                                     T_FUNCTION | T_REAL | T_BUFFER | T_CLASS;

// Tags whose payload points to a record with a reference count
// (counted strings are tested separately through their subtype).
constexpr uint16_t T_REFED = 0x4378;

// String subtypes; bit 0x1 = has a counted header, bit 0x2 = in the shared table.
constexpr uint16_t STRING_COUNTED  = 0x1;
constexpr uint16_t STRING_HASHED   = 0x2;
constexpr uint16_t STRING_CONSTANT = 0;
constexpr uint16_t STRING_MALLOC   = STRING_COUNTED;
constexpr uint16_t STRING_SHARED   = STRING_COUNTED | STRING_HASHED;

// Number subtypes.
constexpr uint16_t T_UNDEFINED = 4;   // the 0 that means "no value here"

// lvalue_byte subtypes.
constexpr uint16_t STRING_CHAR_LVALUE = 0;
constexpr uint16_t BUFFER_BYTE_LVALUE = 1;

typedef void (*error_handler_t)(svalue*);

union svalue_u {
    int32_t number;
    float real;
    char* string;             // first character; a counted header sits in front
    array* arr;
    mapping* map;
    object* ob;
    funp* fp;
    buffer* buf;
    class_value* cls;
    svalue* lvalue;
    unsigned char* lvalue_byte;
    error_handler_t error_handler;
    void* ptr;
};

struct svalue {
    uint16_t type;
    uint16_t subtype;
    svalue_u u;
};
static_assert(sizeof(svalue) == 16, "svalue is two words");

extern const svalue const0;    // number 0
extern const svalue const1;    // number 1
extern const svalue const0u;   // number 0, subtype undefined

// Targets of the two lvalue kinds that do not point at a whole svalue.  Only
// one character lvalue and one range lvalue are ever live at a time.
struct lvalue_range_target {
    int32_t index1;   // first index of the range
    int32_t index2;   // one past the last index
    int32_t size;     // length of the ranged value when the lvalue was made
    svalue* owner;    // the slot holding the ranged string, array or buffer
};
extern svalue global_lvalue_byte;                 // tag T_LVALUE_BYTE
extern lvalue_range_target global_lvalue_range;
extern svalue global_lvalue_range_sv;             // tag T_LVALUE_RANGE

// ---------------------------------------------------------------------------
// Freeing and copying.  Every routine takes pointers to slots.

// Drops the reference held by the slot; the last reference releases the
// record.  A counted string whose count is 0 is permanent and left alone;
// the_null_array and null_buf are never released; a slot marked T_FREED is
// never freed.  An error_handler slot runs its routine.  The slot is garbage
// afterwards.
void int_free_svalue(svalue* v);

// Inline front of int_free_svalue: values that own nothing return at once.
inline void free_svalue(svalue* v) {
    if (v->type & (T_STRING | T_REFED | T_ERROR_HANDLER))
        int_free_svalue(v);
}

// free_svalue for a slot known to hold a string.
void free_string_svalue(svalue* v);

// Frees the n values of the separately allocated block v, last first, then
// the block itself (allocated with malloc/xalloc).
void free_some_svalues(svalue* v, int n);

// Copies src into dest taking a new reference; dest's old contents are not
// freed.  A null or destructed object copies as const0u.  A copy from a slot
// marked T_FREED loses the mark.  Raises "ref count too high!\n" when an
// object already has more than 32000 references (add_ref, values/object.h).
void int_assign_svalue_no_free(svalue* dest, const svalue* src);

inline void assign_svalue_no_free(svalue* dest, const svalue* src) {
    if (src->type == T_NUMBER || src->type == T_REAL) {
        *dest = *src;
        return;
    }
    int_assign_svalue_no_free(dest, src);
}

// free_svalue(dest), then assign_svalue_no_free(dest, src).  src may alias
// dest or a value owned by dest: the new reference is taken first.
void assign_svalue(svalue* dest, const svalue* src);

// assign_svalue_no_free for n values, last first.  The blocks must not
// overlap.
void copy_some_svalues(svalue* dest, const svalue* src, int n);

// Makes the string in the slot private and writable (malloced, count 1).
void unlink_string_svalue(svalue* v);

// The printable name of a type tag ("int", "string", ..., "*unknown*").
const char* type_name(int type);

// A new malloced string "/" + text; "<function>" is copied unchanged.
char* add_slash(const char* text);

// True when ob is null or destructed: such a reference reads as const0u.
bool object_is_gone(const object* ob);

// ---------------------------------------------------------------------------
// Identity of values, used by the array set operations and mapping keys.

// Tags whose payload is a pointer (compared as full 64-bit addresses).
constexpr uint16_t T_POINTER_VALUES = T_STRING | T_ARRAY | T_OBJECT | T_MAPPING |
                                      T_FUNCTION | T_BUFFER | T_CLASS;

// The value word of an svalue: the 32-bit number or real bits, sign
// extended, or the full pointer.
inline int64_t svalue_word(const svalue* v) {
    if (v->type & T_POINTER_VALUES)
        return (int64_t)(intptr_t)v->u.ptr;
    return (int64_t)v->u.number;   // a real's bits share the int's storage
}

// Identity order: the value word, then the tag.  Equal means the same
// element for subtraction, intersection and union.
inline int svalue_identity_cmp(const svalue* a, const svalue* b) {
    int64_t x = svalue_word(a), y = svalue_word(b);
    if (x != y)
        return x < y ? -1 : 1;
    return (int)a->type - (int)b->type;
}
