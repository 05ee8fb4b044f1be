// vm/function.cpp - making, calling, rebinding and freeing function pointers.
//
// A call runs inside a fake frame that switches current_object to the
// pointer's owner and remembers the caller as previous_object(); the code
// of a functional or a local function then runs in a frame of its own in a
// nested eval_instruction.  Whatever the kind, the result is moved from the
// stack into apply_ret_value before the fake frame is removed.
#include "vm/function.h"

#include <cstdlib>

#include "values/program.h"
#include "base/fatal.h"
#include "vm/efun_table.h"
#include "values/array.h"
#include "values/stack.h"
#include "values/svalue.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "vm/opcodes.h"
#include "vm/world_hooks.h"
#include "values/object.h"

// A new record owned by current_object with the bound arguments of `bound`.
// The object reference is taken first, so a refusal leaks nothing.
static funp* new_funp(uint16_t kind, const svalue* bound) {
    add_ref(current_object, "make_funp");
    funp* f = static_cast<funp*>(malloc(sizeof(funp)));
    if (!f)
        fatal("Out of memory!\n");
    f->ref = 1;
    f->kind = kind;
    f->owner = current_object;
    f->args = nullptr;
    if (bound && bound->type == T_ARRAY) {
        f->args = bound->u.arr;
        f->args->ref++;
    }
    return f;
}

funp* make_efun_funp(int code, const svalue* bound) {
    funp* f = new_funp(FP_EFUN, bound);
    f->f.efun.code = static_cast<uint16_t>(code);
    return f;
}

funp* make_simul_funp(int index, const svalue* bound) {
    funp* f = new_funp(FP_SIMUL, bound);
    f->f.simul.index = static_cast<uint16_t>(index);
    return f;
}

funp* make_lfun_funp(int index, const svalue* bound) {
    if (vm_world.replace_program_pending(current_object))
        error("cannot bind an lfun fp to an object with a pending replace_program()\n");
    program* prog = current_object->prog;
    unsigned i = resolve_alias_index(prog, static_cast<unsigned>(index + function_index_offset));
    funp* f = new_funp(FP_LOCAL, bound);
    f->f.local.index = static_cast<uint16_t>(i);
    f->f.local.prog = prog;
    prog->funp_ref_count++;
    return f;
}

funp* make_functional_funp(int num_arg, int num_local, int len, const svalue* bound, int flag) {
    if (vm_world.replace_program_pending(current_object))
        error("cannot bind a functional to an object with a pending replace_program()\n");
    funp* f = new_funp(static_cast<uint16_t>(FP_FUNCTIONAL + (flag & FP_NOT_BINDABLE)), bound);
    int bound_count = f->args ? f->args->size : 0;
    f->f.functional.num_args = static_cast<uint8_t>(num_arg + bound_count);
    f->f.functional.num_locals = static_cast<uint8_t>(num_local);
    f->f.functional.function_offset = static_cast<uint16_t>(function_index_offset);
    f->f.functional.variable_offset = static_cast<uint16_t>(variable_index_offset);
    f->f.functional.offset = static_cast<uint32_t>(pc - current_prog->code);
    f->f.functional.prog = current_prog;
    current_prog->funp_ref_count++;
    pc += len;
    return f;
}

// The program a pointer holds a funp reference to, or null.
int merge_arg_lists(int num_arg, array* arr, int start) {
    int extra = arr->size - start;
    if (extra <= 0)
        return num_arg;
    check_stack_room(extra);
    // Move the call's own arguments up, then copy the array's elements in
    // below them.  The slots in between hold numbers until they are filled,
    // so an error while copying (an object over its reference ceiling)
    // frees nothing twice.
    svalue* args = sp - num_arg + 1;
    for (int i = num_arg - 1; i >= 0; i--)
        args[i + extra] = args[i];
    for (int i = 0; i < extra; i++)
        args[i] = const0;
    sp += extra;
    for (int i = 0; i < extra; i++)
        assign_svalue_no_free(&args[i], &arr->item[start + i]);
    return num_arg + extra;
}

// Runs the efun of an efun pointer on the n arguments on the stack,
// leaving its result (const0 for a void efun) on the stack.
static void call_efun_pointer(int code, int n) {
    if (code < EFUN_FIRST_CODE || code > EFUN_LAST_CODE)
        error("Unsupported function pointer type.\n");
    const instr_entry& e = instrs[code];
    if (n + 1 == e.min_args && e.default_arg != DEFAULT_NONE) {
        if (e.default_arg == DEFAULT_THIS_OBJECT)
            push_object(current_object);
        else
            push_number(e.default_arg);
        n++;
    } else if (n < e.min_args) {
        error("Too few arguments to efun %s in efun pointer.\n", query_instr_name(code));
    } else if (e.max_args != -1 && n > e.max_args) {
        error("Too many arguments to efun %s in efun pointer.\n", query_instr_name(code));
    }
    int checked = (n <= 3 && e.max_args != -1) ? n : e.min_args;
    if (checked > EFUN_MAX_CHECKED_ARGS)
        checked = EFUN_MAX_CHECKED_ARGS;
    svalue* first = sp - n + 1;
    for (int i = 0; i < checked; i++)
        if (!(first[i].type & e.type[i]))
            bad_argument(&first[i], e.type[i], i + 1, code);
    st_num_arg = n;
    svalue* before = sp - n;
    efun_table[code - EFUN_FIRST_CODE]();
    if (sp == before)   // a void efun leaves nothing
        push_number(0);
}

static void call_local_pointer(funp* f, int n) {
    program* prog = f->owner->prog;
    unsigned index = f->f.local.index;
    uint16_t flags = prog->func_flags[index];
    if (flags & (FUNC_UNDEFINED | FUNC_PROTOTYPE)) {
        const function_entry* e = find_func_entry(prog, index);
        error("Undefined lfun pointer called: %s\n", e && e->name ? e->name : "(unknown)");
    }
    push_control_stack(FRAME_FUNCTION);
    current_prog = prog;
    caller_type = ORIGIN_LOCAL;
    csp->frame_size = static_cast<uint32_t>(n);
    function_entry* entry = setup_new_frame(static_cast<int>(index));
    eval_instruction(current_prog->code + entry->address);
}

static void call_functional(funp* f, int n) {
    push_control_stack(FRAME_FUNP);
    csp->u.fp = f;
    current_prog = f->f.functional.prog;
    caller_type = ORIGIN_FUNCTIONAL;
    setup_variables(n, f->f.functional.num_locals, f->f.functional.num_args);
    function_index_offset = f->f.functional.function_offset;
    variable_index_offset = f->f.functional.variable_offset;
    eval_instruction(current_prog->code + f->f.functional.offset);
}

svalue* call_function_pointer(funp* f, int num_arg) {
    if (!f->owner)
        error("Owner (/%s) of function pointer is destructed.\n", "(null)");
    if (f->owner->flags & O_DESTRUCTED)
        error("Owner (/%s) of function pointer is destructed.\n", f->owner->name);
    setup_fake_frame(f);
    if (f->args) {
        check_for_destr(f->args);
        num_arg = merge_arg_lists(num_arg, f->args, 0);
    }
    switch (f->kind) {
    case FP_EFUN:
        call_efun_pointer(f->f.efun.code, num_arg);
        break;
    case FP_SIMUL:
        call_simul_efun(f->f.simul.index, num_arg);
        break;
    case FP_LOCAL:
        call_local_pointer(f, num_arg);
        break;
    case FP_FUNCTIONAL:
    case FP_FUNCTIONAL | FP_NOT_BINDABLE:
        call_functional(f, num_arg);
        break;
    default:
        error("Unsupported function pointer type.\n");
    }
    free_svalue(&apply_ret_value);
    apply_ret_value = *sp--;
    remove_fake_frame();
    return &apply_ret_value;
}

svalue* safe_call_function_pointer(funp* f, int num_arg) {
    error_context econ;
    if (!save_context(&econ)) {
        pop_n_elems(num_arg);
        return nullptr;
    }
    // The called code may already have dropped some of the arguments (a
    // functional declaring fewer parameters), so the stack is cut back to
    // below them rather than by their count.
    svalue* below_args = sp - num_arg;
    svalue* r = nullptr;
    try {
        r = call_function_pointer(f, num_arg);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        pop_n_elems(static_cast<int>(sp - below_args));
        r = nullptr;
    }
    pop_context(&econ);
    return r;
}

funp* bind_funp(funp* f, object* ob) {
    if (ob == f->owner)
        return f;
    if (f->kind == FP_LOCAL)
        error("Illegal to rebind a pointer to a local function.\n");
    if (f->kind & FP_NOT_BINDABLE)
        error("Illegal to rebind a functional that references globals or local functions.\n");
    if (master_ob && !(master_ob->flags & O_DESTRUCTED)) {
        push_object(current_object);
        push_object(f->owner);
        push_object(ob);
        svalue* r = apply("valid_bind", master_ob, 3, ORIGIN_DRIVER);
        if (!r || (r->type == T_NUMBER && r->u.number == 0))
            error("Master object denied permission to bind() function pointer.\n");
    }
    add_ref(ob, "bind");
    funp* n = static_cast<funp*>(malloc(sizeof(funp)));
    if (!n) {
        free_object(ob, "bind");
        fatal("Out of memory!\n");
    }
    *n = *f;
    n->ref = 1;
    n->owner = ob;
    if (n->args)
        n->args->ref++;
    if (program* prog = funp_program(n))
        prog->funp_ref_count++;
    free_funp(f);
    return n;
}
