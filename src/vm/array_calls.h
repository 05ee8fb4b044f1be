// vm/array_calls.h - making arrays whose elements come from LPC calls.
#pragma once

struct array;
struct svalue;

// Array of n copies of v; when v is a function pointer, element i is the
// result of calling it with the argument i.  May run LPC code.
array* allocate_array2(int n, svalue* v);
