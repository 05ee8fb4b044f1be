// vm/apply.cpp - calls by name with the apply cache, calls by index,
// call_other and simul_efuns.
//
// The cache is direct-mapped on the address of the name text and of the
// object's program, so repeated calls from one call site cost one probe
// and one name comparison.  Entries hold references to their programs
// (and a failed lookup to its name), so a cached pointer never outlives
// what it points to.  Visibility is decided anew on every call.
#include "vm/apply.h"

#include <cstring>

#include "values/program.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "vm/world_hooks.h"
#include "values/object.h"

// Runs LPC functions by name or index on an argument stack that the callee consumes. A call by
// name sets call_origin and enters apply_low(), which climbs to the outermost shadow, asks the
// cache for the function, checks visibility, pushes a control frame and evaluates the code. A
// cache miss falls back to the recursive search through the inherit tree, which the existence and
// shadow checks use as well. Calls by index skip cache, shadows and visibility. Results stay on
// the stack until apply() moves them into the single slot apply_ret_value, so a caller must use or
// copy a result before the next call.
int call_origin = 0;
svalue apply_ret_value = {T_NUMBER, 0, {.number = 0}};
uint64_t apply_cache_hits = 0;
uint64_t apply_cache_misses = 0;

// An entry has three states. With oprogp null it is empty; with both programs set, target.func is
// valid; with only oprogp set, target.name holds a name known to be missing. progp therefore tells
// which union member may be read.
struct cache_entry {
    program* oprogp;   // program the lookup was made for (referenced)
    program* progp;    // defining program (referenced), null for a failure
    union {
        function_entry* func;   // found: the entry in progp's own table
        char* name;             // failed: the shared name (referenced)
    } target;
    uint16_t function_offset;
    uint16_t variable_offset;
};

static cache_entry cache[APPLY_CACHE_SIZE];

// Hashes the two addresses, not the text, so equal names stored at different addresses may use
// different slots. The final mask needs APPLY_CACHE_SIZE to be a power of two. For example, name
// 0x1000 and program 0x2000 give 0x400 ^ 0 ^ 0x800 ^ 1 = 0xc01, masked to slot 0x401.
static inline unsigned cache_index(const char* name, const program* prog) {
    int32_t n = static_cast<int32_t>(reinterpret_cast<intptr_t>(name));
    int32_t p = static_cast<int32_t>(reinterpret_cast<intptr_t>(prog));
    return static_cast<unsigned>((n >> 2) ^ (n >> 13) ^ (p >> 2) ^ (p >> 13)) & (APPLY_CACHE_SIZE - 1);
}

// Drops exactly the references the entry's state implies: the name is freed only when progp is
// null. Clearing the entry at the end keeps a second release from freeing anything twice.
static void release_entry(cache_entry* e) {
    if (e->oprogp)
        free_prog(e->oprogp);
    if (e->progp)
        free_prog(e->progp);
    else if (e->oprogp && e->target.name)
        free_string(e->target.name);
    *e = cache_entry{};
}

void clear_apply_cache() {
    for (cache_entry& e : cache)
        release_entry(&e);
}

// ---------------------------------------------------------------------------
// Lookup by name.

bool ffbn_recurse2(program* prog, const char* shared_name, function_lookup* out) {
    // The program's own table comes first, so a redefinition hides the inherited function. An own
    // entry that is only a prototype or undefined ends the search at this level without trying the
    // inherits.
    int entry = lookup_own_function(prog, shared_name);
    if (entry >= 0) {
        int index = entry + prog->inherited_function_count;
        if (prog->func_flags[index] & (FUNC_UNDEFINED | FUNC_PROTOTYPE))
            return false;
        out->prog = prog;
        out->entry_index = entry;
        out->runtime_index = index;
        out->function_offset = 0;
        out->variable_offset = 0;
        return true;
    }
    // Inherits are searched from last to first, so the later one wins when two define the same
    // name.
    for (int i = prog->num_inherits - 1; i >= 0; i--) {
        const inherit_entry* ie = &prog->inherits[i];
        if (ffbn_recurse2(ie->prog, shared_name, out)) {
            // Offsets add up while the recursion returns. If C's entry 2 has run-time index 2, B
            // inherits C at function offset 4 and A inherits B at 10, the result for A is index 16
            // with function offset 14, while prog and entry_index still refer to C.
            out->runtime_index += ie->function_offset;
            out->function_offset += ie->function_offset;
            out->variable_offset += ie->variable_offset;
            return true;
        }
    }
    return false;
}

bool find_function_by_name(object* ob, const char* name, function_lookup* out) {
    // Function names are shared strings, so a text that findstring() does not know cannot name a
    // function and the inherit walk is skipped.
    const char* shared = findstring(name);
    if (!shared || !ob->prog)
        return false;
    return ffbn_recurse2(ob->prog, shared, out);
}

static inline uint16_t entry_flags(const program* prog, const function_entry* f) {
    // func_flags covers the whole index space with inherited functions first, so an own entry's
    // position must be shifted by the inherited count.
    return prog->func_flags[(f - prog->functions) + prog->inherited_function_count];
}

const char* function_exists(const char* name, object* ob, int flag) {
    // Names starting with '#' are internal, such as the variable initialiser, and are reported as
    // absent whatever the flag.
    if (name[0] == '#')
        return nullptr;
    function_lookup l;
    if (!find_function_by_name(ob, name, &l))
        return nullptr;
    uint16_t flags = l.prog->func_flags[l.entry_index + l.prog->inherited_function_count];
    if (flags & FUNC_UNDEFINED)
        return nullptr;
    if (!flag && (flags & (DECL_HIDDEN | DECL_PRIVATE | DECL_PROTECTED)))
        return nullptr;
    return l.prog->file_name;
}

bool is_static(const char* name, object* ob) {
    function_lookup l;
    if (!find_function_by_name(ob, name, &l))
        return false;
    uint16_t flags = l.prog->func_flags[l.entry_index + l.prog->inherited_function_count];
    if (flags & FUNC_UNDEFINED)
        return false;
    return (flags & (DECL_HIDDEN | DECL_PRIVATE | DECL_PROTECTED)) != 0;
}

// ---------------------------------------------------------------------------
// apply

// The level the visibility bits of a function must reach for this call.
static inline unsigned required_level(int origin, const object* ob) {
    // The result is compared as a number with the function's DECL_ACCESS bits. The driver test
    // comes first, so a driver call gets the hidden level even when ob is also the current object.
    if (origin == ORIGIN_DRIVER)
        return DECL_HIDDEN;
    if (ob == current_object || origin == ORIGIN_INTERNAL)
        return DECL_PROTECTED;
    return DECL_VISIBLE;
}

// Finds `name` in ob's program through the cache.  Returns the entry when
// the program defines the function (visible or not), null otherwise.
static cache_entry* cached_lookup(const char* name, program* prog) {
    cache_entry* e = &cache[cache_index(name, prog)];
    if (e->oprogp == prog) {
        if (e->progp) {
            // The pointer comparison settles the common case; strcmp() is needed because callers
            // may pass an unshared copy of the name.
            const char* fname = e->target.func->name;
            if (fname == name || strcmp(fname, name) == 0) {
                apply_cache_hits++;
                return e;
            }
        } else if (e->target.name && (e->target.name == name || strcmp(e->target.name, name) == 0)) {
            apply_cache_hits++;
            return nullptr;
        }
    }
    apply_cache_misses++;
    // The old entry is released before findstring() runs. In the other order, the release could
    // free the very string just found.
    release_entry(e);
    char* shared = findstring(name);
    function_lookup l;
    if (shared && ffbn_recurse2(prog, shared, &l)) {
        reference_prog(prog, "apply cache");
        reference_prog(l.prog, "apply cache");
        e->oprogp = prog;
        e->progp = l.prog;
        e->target.func = &l.prog->functions[l.entry_index];
        e->function_offset = static_cast<uint16_t>(l.function_offset);
        e->variable_offset = static_cast<uint16_t>(l.variable_offset);
        return e;
    }
    // Failures are cached too, so repeated calls of a function an object lacks skip the inherit
    // walk. The entry owns one reference to the name, either added to the existing shared string
    // or obtained by making one.
    reference_prog(prog, "apply cache");
    e->oprogp = prog;
    e->progp = nullptr;
    e->target.name = shared ? ref_string(shared) : make_shared_string(name);
    return nullptr;
}

int apply_low(const char* name, object* ob, int n) {
    int origin = call_origin ? call_origin : ORIGIN_DRIVER;
    // The origin is taken and cleared at once, before any return or LPC code, so that it cannot
    // leak into a later or nested call.
    call_origin = 0;
    ob->time_of_ref = current_time;
    if (ob->flags & O_DESTRUCTED) {
        pop_n_elems(n);
        return 0;
    }
    ob->flags &= static_cast<uint16_t>(~O_RESET_STATE);
    // Climbs to the outermost live shadow but stops below current_object. A shadow that calls the
    // object it shadows therefore reaches that object's function instead of calling itself again.
    while (ob->shadowed_by && ob->shadowed_by != current_object &&
           !(ob->shadowed_by->flags & O_DESTRUCTED))
        ob = ob->shadowed_by;

    // Tries each object from the outermost shadow down to the shadowed one. The arguments stay on
    // the stack throughout and are popped only when the chain is exhausted.
    for (;;) {
        cache_entry* e = ob->prog ? cached_lookup(name, ob->prog) : nullptr;
        if (e) {
            function_entry* func = e->target.func;
            program* progp = e->progp;
            uint16_t flags = entry_flags(progp, func);
            // A function that exists but is not visible enough counts as missing here, so the
            // search goes on with the object below.
            if ((flags & DECL_ACCESS) >= required_level(origin, ob)) {
                // The frame is pushed before the csp fields are filled, as they belong to the new
                // frame. What is needed from the cache entry is read before evaluation, because
                // LPC code may reuse the slot.
                push_control_stack(FRAME_FUNCTION | FRAME_OBJECT_CHANGE);
                current_prog = progp;
                caller_type = origin;
                csp->frame_size = static_cast<uint32_t>(n);
                function_index_offset = e->function_offset;
                variable_index_offset = e->variable_offset;
                csp->u.index = static_cast<uint32_t>(func - progp->functions);
                func->calls++;
                start_frame_clock(csp);
                if (flags & FUNC_TRUE_VARARGS)
                    setup_varargs_variables(n, func->num_locals, func->num_args);
                else
                    setup_variables(n, func->num_locals, func->num_args);
                // previous_ob must take the old current_object before that is overwritten.
                previous_ob = current_object;
                current_object = ob;
                eval_instruction(progp->code + func->address);
                return 1;
            }
        }
        if (ob->shadowing) {
            ob = ob->shadowing;
            continue;
        }
        pop_n_elems(n);
        return 0;
    }
}

svalue* apply(const char* name, object* ob, int n, int origin) {
    call_origin = origin;
    if (!apply_low(name, ob, n))
        return nullptr;
    // The previous result is released before the new one is moved off the stack; the move
    // transfers the reference, so no count changes.
    free_svalue(&apply_ret_value);
    apply_ret_value = *sp--;
    return &apply_ret_value;
}

svalue* safe_apply(const char* name, object* ob, int n, int origin) {
    if (ob->flags & O_DESTRUCTED) {
        pop_n_elems(n);
        return nullptr;
    }
    error_context econ;
    if (!save_context(&econ)) {
        pop_n_elems(n);
        return nullptr;
    }
    // The called function may already have dropped some of the arguments
    // (it declares fewer parameters), so the stack is cut back to below
    // them rather than by their count.
    svalue* below_args = sp - n;
    svalue* result;
    try {
        result = apply(name, ob, n, origin);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        // Counts what is left above below_args. If three arguments were pushed and one was already
        // dropped, two are popped; popping three would eat a value of the caller.
        pop_n_elems(static_cast<int>(sp - below_args));
        result = nullptr;
    }
    pop_context(&econ);
    return result;
}

void call_direct(object* ob, int index, int origin, int n) {
    ob->time_of_ref = current_time;
    push_control_stack(FRAME_FUNCTION | FRAME_OBJECT_CHANGE);
    caller_type = origin;
    current_prog = ob->prog;
    csp->frame_size = static_cast<uint32_t>(n);
    // setup_new_frame() is not passed n, so frame_size and current_prog are set before it. The
    // code address is then taken from current_prog as that call leaves it, not from ob->prog.
    function_entry* e = setup_new_frame(index);
    previous_ob = current_object;
    current_object = ob;
    eval_instruction(current_prog->code + e->address);
}

void call___INIT(object* ob) {
    ob->flags &= static_cast<uint16_t>(~O_RESET_STATE);
    program* prog = ob->prog;
    if (!prog)
        return;
    const function_entry* init = global_init_entry(prog);
    if (!init)
        return;
    function_entry* e = const_cast<function_entry*>(init);
    push_control_stack(FRAME_FUNCTION | FRAME_OBJECT_CHANGE);
    current_prog = prog;
    caller_type = ORIGIN_DRIVER;
    csp->frame_size = 0;
    // The initialiser lies in the program's own table and runs for the whole object, so both
    // offsets are zero.
    function_index_offset = 0;
    variable_index_offset = 0;
    csp->u.index = static_cast<uint32_t>(e - prog->functions);
    e->calls++;
    start_frame_clock(csp);
    setup_variables(0, e->num_locals, 0);
    previous_ob = current_object;
    current_object = ob;
    eval_instruction(prog->code + e->address);
    // Evaluation leaves a result on the stack; nobody wants the initialiser's, and leaving it
    // would unbalance the caller's stack.
    pop_stack();
}

void call_simul_efun(int index, int n) {
    // A destructed caller gets an undefined value in place of its arguments, so the stack holds
    // one result just as after a real call.
    if (current_object->flags & O_DESTRUCTED) {
        pop_n_elems(n);
        push_undefined();
        return;
    }
    if (!simuls || !simuls[index].func || !simul_efun_ob)
        error("Function is no longer a simul_efun.\n");
    call_direct(simul_efun_ob, simuls[index].index, ORIGIN_SIMUL_EFUN, n);
}

// ---------------------------------------------------------------------------
// call_other

array* call_all_other(array* arr, const char* name, int n) {
    // Computed before the result array is pushed, which moves sp. With n = 2 it points to sp - 1,
    // the first of the two arguments.
    svalue* args = sp - n + 1;
    array* result = allocate_array(arr->size);
    push_refed_array(result);   // freed by the unwind if a call fails
    for (int i = 0; i < arr->size; i++) {
        svalue* v = &arr->item[i];
        object* ob;
        if (v->type == T_OBJECT)
            ob = v->u.ob;
        else if (v->type == T_STRING) {
            ob = vm_world.find_object2(v->u.string);
            if (ob && !vm_world.object_visible(ob))
                ob = nullptr;
        } else
            continue;
        if (!ob || (ob->flags & O_DESTRUCTED))
            continue;
        // Each call consumes its arguments, so every object gets fresh copies. call_origin is
        // likewise set again per call, since apply_low() clears it. Skipped or failed elements
        // keep the value allocate_array() gave them.
        push_some_svalues(args, n);
        call_origin = ORIGIN_CALL_OTHER;
        if (apply_low(name, ob, n)) {
            assign_svalue(&result->item[i], sp);
            pop_stack();
        }
    }
    sp--;   // the result array's reference passes to the caller
    pop_n_elems(n);
    return result;
}

// ---------------------------------------------------------------------------
// Efun callbacks

void process_efun_callback(int pos, function_to_call* ftc, int code) {
    int num_arg = st_num_arg;
    // With three arguments and pos 1 this is sp - 1, the second argument.
    svalue* arg = sp - num_arg + 1 + pos;
    ftc->f = nullptr;
    ftc->ob = nullptr;
    ftc->name = nullptr;
    if (arg->type == T_FUNCTION) {
        ftc->f = arg->u.fp;
        ftc->args = arg + 1;
        ftc->narg = num_arg - pos - 1;
        return;
    }
    if (arg->type != T_STRING)
        bad_argument(arg, T_STRING | T_FUNCTION, pos + 1, code);
    ftc->name = arg->u.string;
    // A name given as the last argument has no object after it, so it is called in current_object
    // without extra arguments.
    if (pos == num_arg - 1) {
        ftc->ob = current_object;
        ftc->args = arg + 1;
        ftc->narg = 0;
        return;
    }
    svalue* obarg = arg + 1;
    object* ob = nullptr;
    if (obarg->type == T_OBJECT) {
        ob = obarg->u.ob;
    } else if (obarg->type == T_STRING) {
        ob = vm_world.find_object2(obarg->u.string);
        if (ob && !vm_world.object_visible(ob))
            ob = nullptr;
    }
    if (!ob || (ob->flags & O_DESTRUCTED))
        bad_argument(obarg, T_STRING | T_OBJECT, pos + 2, code);
    ftc->ob = ob;
    ftc->args = obarg + 1;
    // The name and the object both precede the extras: five arguments with pos 1 leave two, where
    // a function pointer would leave three.
    ftc->narg = num_arg - pos - 2;
}

svalue* call_efun_callback(function_to_call* ftc, int n) {
    // The extras go above the n values already pushed, so the callback sees the efun's values
    // first. With n = 1 and two extras it receives three arguments.
    if (ftc->narg > 0)
        push_some_svalues(ftc->args, ftc->narg);
    int total = n + ftc->narg;
    if (ftc->f)
        return call_function_pointer(ftc->f, total);
    // Tested on every call, because an earlier round of the same efun may have destructed the
    // object.
    if (ftc->ob->flags & O_DESTRUCTED)
        error("Object destructed during efun callback.\n");
    return apply(ftc->name, ftc->ob, total, ORIGIN_EFUN);
}

// ---------------------------------------------------------------------------
// Shadows

// The first function of prog (own or inherited, recursively) that ob's
// program defines with the nomask flag, or null.
static const char* nomask_clash(program* prog, object* ob) {
    // Own names are shared strings and go straight into the search, which must have a program: the
    // caller checks ob->prog. Internal '#' names are skipped, as programs may each have their own.
    for (int i = 0; i < prog->num_own_functions; i++) {
        const char* name = prog->functions[i].name;
        if (!name || name[0] == '#')
            continue;
        function_lookup l;
        if (ffbn_recurse2(ob->prog, name, &l) &&
            (l.prog->func_flags[l.entry_index + l.prog->inherited_function_count] & DECL_NOMASK))
            return name;
    }
    for (int i = 0; i < prog->num_inherits; i++)
        if (const char* name = nomask_clash(prog->inherits[i].prog, ob))
            return name;
    return nullptr;
}

bool validate_shadowing(object* ob) {
    object* cob = current_object;
    if (cob->shadowing)
        error("shadow: Already shadowing.\n");
    if (cob->shadowed_by)
        error("shadow: Can't shadow when shadowed.\n");
    if (cob->environment)
        error("shadow: The shadow must not reside inside another object.\n");
    if (ob == master_ob)
        error("shadow: cannot shadow the master object.\n");
    if (ob->shadowing)
        error("shadow: Can't shadow a shadow.\n");
    if (cob->prog && ob->prog)
        if (const char* name = nomask_clash(cob->prog, ob))
            error("Illegal to shadow 'nomask' function \"%s\".\n", name);
    if (!master_ob || (master_ob->flags & O_DESTRUCTED))
        return true;
    // Reached only after all the fixed refusals, so the master is not asked about a hopeless case.
    // The pushed object is consumed by apply().
    push_object(ob);
    svalue* r = apply("valid_shadow", master_ob, 1, ORIGIN_DRIVER);
    // valid_shadow may have destructed ob, which makes its answer worthless.
    if (ob->flags & O_DESTRUCTED)
        return false;
    // A null result, from a master without the function, refuses just as the number 0 does; any
    // other value allows the shadow.
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}
