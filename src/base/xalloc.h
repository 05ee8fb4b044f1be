// base/xalloc.h - allocation that never returns null, with a reserve.
//
// The one policy for running out of memory: the driver's own records and
// buffers are allocated here.  Only an allocation whose size an LPC
// program chose (a huge mapping, a save file, a format result) may instead
// fail with an LPC error, so that one program's request does not stop the
// driver.
//
// On the first allocation failure the reserve block is released so the
// driver can go on, and a slow shutdown is scheduled for the next backend
// turn; a failure without a reserve is fatal.
#pragma once

#include <cstddef>

extern int reserved_size;       // "reserved size": bytes held back
extern void* reserved_area;     // the reserve, null once released
extern int going_to_exit;       // memory is gone for good: allocations stop the driver (status 3)
// Minutes of the slow shutdown the backend is to start (the master's
// slow_shutdown), 0 for none.  Set when the reserve is released.
extern int slow_shut_down_to_do;

// Returns a block of at least size bytes (release it with free).  Never
// returns null: frees the reserve when the allocator fails, and goes to
// fatal("Totally out of MEMORY.\n") when no reserve is left.
void* xalloc(size_t size);

// Resizes a block from xalloc like realloc, on the same terms.
void* xrealloc(void* p, size_t size);

// Allocates the reserve (reserved_size bytes) when reserved_size is above 0.
void allocate_reserve();

// What xalloc does when the allocator failed: releases the reserve, writes
// "Temporarily out of MEMORY. Freeing reserve.\n" to standard output and
// asks for a slow shutdown of 6 minutes; without a reserve, sets
// going_to_exit and goes to fatal.
void handle_allocation_failure();
