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
