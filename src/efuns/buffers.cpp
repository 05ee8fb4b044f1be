// efuns/buffers.cpp - allocate_buffer: a new zero-filled buffer.
#include "values/stack.h"
#include "vm/efun_table.h"

void f_allocate_buffer() {
    buffer* b = allocate_buffer(sp->u.number);   // "Illegal buffer size.\n"
    pop_stack();
    push_refed_buffer(b);
}
