// values/object.cpp - allocation, references and release of object records.
//
// The record and its variables are one block, so releasing an object frees
// one block plus its name.  Destructing is the world's (object_hooks).
#include "values/object.h"

#include <cstdlib>
#include <cstring>

#include "values/program.h"
#include "base/fatal.h"
#include "values/stralloc.h"
#include "base/error.h"
#include "base/xalloc.h"
#include "base/assert.h"

// Object records start in get_empty_object with one reference, gain and lose references through
// add_ref and free_object, and end in dealloc_object once the count falls to 0. Allocation and
// release size the block with the same helper, which keeps the two statistics in step.
// O_DESTRUCTED must already be set by then; add_ref can only ask for destruction through
// object_hooks.
long tot_alloc_object = 0;
long tot_alloc_object_size = 0;


static size_t object_block_size(int num_vars) {
    // Counts below 1 share the one-slot size, so a record without a program (count 0) is
    // subtracted at the size it was added with.
    if (num_vars < 1)
        num_vars = 1;
    return sizeof(object) + sizeof(svalue) * static_cast<size_t>(num_vars);
}

object* get_empty_object(int num_vars) {
    size_t size = object_block_size(num_vars);
    object* ob = static_cast<object*>(xalloc(size));
    memset(ob, 0, size);
    ob->ref = 1;
    int slots = num_vars < 1 ? 1 : num_vars;
    for (int i = 0; i < slots; i++)
        ob->variables[i] = const0u;
    tot_alloc_object++;
    tot_alloc_object_size += static_cast<long>(size);
    return ob;
}

object_record_hooks object_hooks = {};

object* master_ob = nullptr;
object* simul_efun_ob = nullptr;
object* restrict_destruct = nullptr;
int num_objects_this_thread = 0;
object* command_giver = nullptr;
simul_info* simuls = nullptr;

void add_ref(object* ob, const char* /*tag*/) {
    // A count of 32000 still passes and becomes 32001; the next call raises the error and takes no
    // reference.
    if (ob->ref > 32000) {   // the reference ceiling of objects
        if (!(ob->flags & O_DESTRUCTED) && object_hooks.destruct)
            object_hooks.destruct(ob);
        error("ref count too high!\n");
    }
    ob->ref++;
}

void free_object(object* ob, const char* tag) {
    LPC_ASSERT(ob->ref > 0);
    if (--ob->ref > 0)
        return;
    dealloc_object(ob, tag);
}

void dealloc_object(object* ob, const char* tag) {
    if (!(ob->flags & O_DESTRUCTED)) {
        fatal("FATAL: Object 0x%lx /%s ref count 0, but not destructed (from %s).\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ob)),
              ob->name ? ob->name : "", tag);
    }
    // Read before free_prog, since the program may not outlive that call and the size statistic
    // below needs the count.
    int num_vars = ob->prog ? ob->prog->num_vars_total : 0;
    if (ob->prog) {
        free_prog(ob->prog);
        ob->prog = nullptr;
    }
    if (ob->replaced_program) {
        free_string(ob->replaced_program);
        ob->replaced_program = nullptr;
    }
    free(ob->name);
    tot_alloc_object--;
    tot_alloc_object_size -= static_cast<long>(object_block_size(num_vars));
    free(ob);
}
