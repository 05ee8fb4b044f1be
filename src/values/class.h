// values/class.h - instances of LPC classes.
//
// A class value has the shape of an array: a count, the number of members and
// one svalue per member in declaration order.  Member names and types live in
// the program's class table; the value is addressed by member number.
#pragma once

#include <cstdint>

#include "values/svalue.h"

struct class_def;

struct class_value {
    uint32_t ref;    // references held
    uint16_t size;   // number of members
    uint16_t pad;
    svalue item[];   // size members (room for one when there are none)
};

// A class value for the definition cd, count 1.  With from_stack set its
// members are moved from the top of the value stack (the last member on
// top) and the stack is lowered by that many; otherwise every member is 0.
class_value* allocate_class(const class_def* cd, int from_stack);

// The same by member count.
class_value* allocate_class_by_size(int n);

// n members left unset, for a copy that fills them all.
class_value* allocate_empty_class_by_size(int n);

// Drops a reference; the last frees the members, last first, then the record.
void free_class(class_value* c);

// Unconditional release of the members and the record.
void dealloc_class(class_value* c);
