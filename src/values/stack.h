// values/stack.h - the value stack and the push/pop family.
//
// start_of_stack holds EVALUATOR_STACK_SIZE live slots and a little headroom;
// sp points at the top value (one below start_of_stack when the stack is
// empty).  Every push checks room first: a push that would make sp reach
// end_of_stack sets too_deep_error and raises "stack overflow".  Pushes whose
// names begin with push_refed_ (and push_malloced_string) hand the caller's
// reference to the stack; the others take a new one.
#pragma once

#include <cstdint>

#include "values/array.h"
#include "values/buffer.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "base/error.h"

constexpr int EVALUATOR_STACK_SIZE = 1000;
constexpr int EVALUATOR_STACK_HEADROOM = 10;

// start_of_stack has one spare slot in front of it, so that sp pointing one
// below it (the empty stack) stays inside the storage.
extern svalue* const start_of_stack;   // EVALUATOR_STACK_SIZE + headroom slots
extern svalue* sp;                     // the top value
extern svalue* const end_of_stack;     // slot EVALUATOR_STACK_SIZE

// Sets too_deep_error and raises "stack overflow".
[[noreturn]] void stack_overflow();

// Raises "stack overflow" unless n more values fit.
inline void check_stack_room(int n) {
    if (n >= end_of_stack - sp) [[unlikely]]
        stack_overflow();
}

// Empties the stack, freeing every value on it.
void clear_value_stack();

inline void push_number(int32_t n) {
    check_stack_room(1);
    ++sp;
    sp->type = T_NUMBER;
    sp->subtype = 0;
    sp->u.ptr = nullptr;   // keep the whole payload defined
    sp->u.number = n;
}

inline void push_real(float r) {
    check_stack_room(1);
    ++sp;
    sp->type = T_REAL;
    sp->subtype = 0;
    sp->u.ptr = nullptr;
    sp->u.real = r;
}

inline void push_undefined() {
    check_stack_room(1);
    *++sp = const0u;
}

void push_undefineds(int n);

inline void push_constant_string(const char* text) {
    check_stack_room(1);
    ++sp;
    sp->type = T_STRING;
    sp->subtype = STRING_CONSTANT;
    sp->u.string = const_cast<char*>(text);   // never written: constant
}

// The caller's reference to the malloced string s passes to the stack.
inline void push_malloced_string(char* s) {
    check_stack_room(1);
    ++sp;
    sp->type = T_STRING;
    sp->subtype = STRING_MALLOC;
    sp->u.string = s;
}

// Takes a new reference to the shared string s.
inline void push_shared_string(char* s) {
    check_stack_room(1);
    ++sp;
    sp->type = T_STRING;
    sp->subtype = STRING_SHARED;
    sp->u.string = ref_string(s);
}

// A new malloced copy of text (cut to max_string_length).
void copy_and_push_string(const char* text);

// The shared string for text.
void share_and_push_string(const char* text);

// ob with a new reference; a null or destructed object pushes const0u.
// Raises "ref count too high!\n" above the object reference ceiling.
void push_object(object* ob);

inline void push_refed_array(array* a) {
    check_stack_room(1);
    ++sp;
    sp->type = T_ARRAY;
    sp->subtype = 0;
    sp->u.arr = a;
}
inline void push_array(array* a) {
    check_stack_room(1);
    ++a->ref;
    ++sp;
    sp->type = T_ARRAY;
    sp->subtype = 0;
    sp->u.arr = a;
}

inline void push_refed_mapping(mapping* m) {
    check_stack_room(1);
    ++sp;
    sp->type = T_MAPPING;
    sp->subtype = 0;
    sp->u.map = m;
}
inline void push_mapping(mapping* m) {
    check_stack_room(1);
    ++m->ref;
    ++sp;
    sp->type = T_MAPPING;
    sp->subtype = 0;
    sp->u.map = m;
}

inline void push_refed_buffer(buffer* b) {
    check_stack_room(1);
    ++sp;
    sp->type = T_BUFFER;
    sp->subtype = 0;
    sp->u.buf = b;
}
inline void push_buffer(buffer* b) {
    check_stack_room(1);
    ++b->ref;
    ++sp;
    sp->type = T_BUFFER;
    sp->subtype = 0;
    sp->u.buf = b;
}

inline void push_refed_class(class_value* c) {
    check_stack_room(1);
    ++sp;
    sp->type = T_CLASS;
    sp->subtype = 0;
    sp->u.cls = c;
}
inline void push_class(class_value* c) {
    check_stack_room(1);
    ++c->ref;
    ++sp;
    sp->type = T_CLASS;
    sp->subtype = 0;
    sp->u.cls = c;
}

inline void push_refed_funp(funp* f) {
    check_stack_room(1);
    ++sp;
    sp->type = T_FUNCTION;
    sp->subtype = 0;
    sp->u.fp = f;
}
void push_funp(funp* f);

// Copies of the n values at src, in order.
void push_some_svalues(const svalue* src, int n);

// The n values at src moved bit for bit (no reference changes).
void transfer_push_some_svalues(const svalue* src, int n);

inline void pop_stack() {
    free_svalue(sp--);
}
inline void pop_2_elems() {
    free_svalue(sp--);
    free_svalue(sp--);
}
inline void pop_3_elems() {
    free_svalue(sp--);
    free_svalue(sp--);
    free_svalue(sp--);
}
void pop_n_elems(int n);

// Replaces every object value equal to ob on the whole stack by the number
// 0, dropping those references.  Called when ob is destructed.
void remove_object_from_stack(object* ob);
