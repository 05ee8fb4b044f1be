// pending/values.cpp - stand-ins for routines of other layers that the value
// layer calls.  Each is weak: the real definition replaces it at link time.
#include <cstdlib>

#include "values/external_records.h"
#include "vm/error.h"

__attribute__((weak)) int too_deep_error = 0;

__attribute__((weak)) void destruct_object(object*) {
    error("destruct_object is not built yet");
}

__attribute__((weak)) void dealloc_object(object*, const char*) {
    abort();
}

__attribute__((weak)) void dealloc_funp(funp*) {
    abort();
}

__attribute__((weak)) svalue* call_function_pointer(funp*, int) {
    error("call_function_pointer is not built yet");
}
