// values/external_records.h - the parts of the object and function-pointer
// records that the value layer touches, and the routines it calls on them.
//
// Included only by .cpp files of values/.  The value layer reads `ref` and
// `flags` of an object and `ref` of a function pointer, and hands the last
// reference to dealloc_object / dealloc_funp.
#pragma once

#include <cstdint>

#include "values/svalue.h"

#if __has_include("world/object.h")
#include "world/object.h"
#else
// Leading fields of the object record until the world layer provides it.
struct object {
    uint16_t ref;
    uint16_t flags;
};
constexpr uint16_t O_DESTRUCTED = 0x10;
void destruct_object(object* ob);
void dealloc_object(object* ob, const char* from);
#endif

#if __has_include("vm/function.h")
#include "vm/function.h"
#else
// Leading field of the function-pointer record until the VM provides it.
struct funp {
    uint32_t ref;
};
void dealloc_funp(funp* fp);
// Calls fp with the n values on top of the stack; returns the result slot.
svalue* call_function_pointer(funp* fp, int n);
#endif

// Hands the last reference of ob to the world layer, with the caller's tag
// when its dealloc_object takes one.
template <class O>
inline void release_last_object_ref(O* ob, const char* from) {
    if constexpr (requires { dealloc_object(ob, from); })
        dealloc_object(ob, from);
    else
        dealloc_object(ob);
}
