// base/xalloc.cpp - allocation that never returns null, with a reserve.
#include "base/xalloc.h"

#include <cstdlib>
#include <unistd.h>

#include "base/fatal.h"

int reserved_size = 0;
void* reserved_area = nullptr;
int going_to_exit = 0;
int slow_shut_down_to_do = 0;

void allocate_reserve() {
    if (reserved_size > 0)
        reserved_area = malloc(static_cast<size_t>(reserved_size));
}

void handle_allocation_failure() {
    if (reserved_area) {
        free(reserved_area);
        // Straight to the descriptor: stdio could need memory itself.
        static const char msg[] = "Temporarily out of MEMORY. Freeing reserve.\n";
        ssize_t ignored = write(1, msg, sizeof msg - 1);
        (void)ignored;
        reserved_area = nullptr;
        slow_shut_down_to_do = 6;
        return;
    }
    going_to_exit = 1;
    fatal("Totally out of MEMORY.\n");
}

void* xalloc(size_t size) {
    if (size == 0)
        size = 1;       // malloc(0) may answer null, which is no failure
    for (;;) {
        if (going_to_exit)
            stop_driver(3);
        void* p = malloc(size);
        if (p) [[likely]]
            return p;
        handle_allocation_failure();
    }
}

void* xrealloc(void* old, size_t size) {
    if (size == 0)
        size = 1;
    for (;;) {
        if (going_to_exit)
            stop_driver(3);
        void* p = realloc(old, size);
        if (p) [[likely]]
            return p;
        handle_allocation_failure();
    }
}
