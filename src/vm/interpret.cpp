// vm/interpret.cpp - the interpreter loop.
//
// eval_instruction() runs bytecode until the frame it was entered with is
// popped.  A run remembers that entry frame; after every instruction that
// pops frames (return, end_catch, a catch whose body returned) it returns
// as soon as the control stack has dropped below it.  That one test ends
// every nested run whose frame a return has taken away, so a return from
// the inner of two catches in one function also ends the outer catch's
// run, and each do_catch() on the way pops its own error context.
//
// pc is the global register itself: every routine that may raise or run
// LPC code sees the true position, so traces and line numbers name the
// instruction being executed.
#include "vm/interpret.h"
#include "base/signals.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "values/program.h"
#include "base/fatal.h"
#include "base/limits.h"
#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/opcodes.h"
#include "values/object.h"

uint8_t* pc = nullptr;
svalue* fp = nullptr;
object* current_object = nullptr;
program* current_prog = nullptr;
int function_index_offset = 0;
int variable_index_offset = 0;
object* previous_ob = nullptr;
int caller_type = 0;
int num_varargs = 0;
int st_num_arg = 0;

uint64_t instructions_executed = 0;

// Instructions left in the budget; the loop counts it down.
static int64_t eval_left = 0;
static int64_t eval_armed = 0;   // the budget set_eval() gave

// The ring of recent instructions.
// Each entry keeps the instruction's address and its stack depth; the
// ring has TRACE_RING_ALLOC entries indexed by the low bits of a running
// count, of which the last TRACE_RING_SIZE are printed.  The opcode and
// operands are read from the code when the ring is printed; a program
// block released meanwhile first copies the bytes the ring points at into
// kept_bytes (deallocate_program calls trace_keep_code), so the printed
// trace is the same either way.  Every code area is followed by more of
// its program block, so 8 bytes from an instruction stay inside it.  The
// instruction code is the opcode, or for the prefixed efun calls the
// efun's own code.
constexpr unsigned TRACE_RING_ALLOC = 64;
static_assert((TRACE_RING_ALLOC & (TRACE_RING_ALLOC - 1)) == 0 && TRACE_RING_ALLOC > TRACE_RING_SIZE);
struct trace_entry {
    uint8_t* pc;
    int32_t stack_size;
};
static trace_entry trace_ring[TRACE_RING_ALLOC];
static uint64_t last = 0;   // instructions recorded; the next goes to last % TRACE_RING_ALLOC
// The bytes of entries whose code was released: kept_at[i] is the count
// (plus one) of the entry the copy belongs to, so a later entry in the
// same slot is never taken for it.
static uint64_t kept_bytes[TRACE_RING_ALLOC];
static uint64_t kept_at[TRACE_RING_ALLOC];

static void trace_keep_code(const program* prog) {
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(prog);
    const uint8_t* end = begin + prog->total_size;
    uint64_t first = last > TRACE_RING_ALLOC ? last - TRACE_RING_ALLOC : 0;
    for (uint64_t n = first; n < last; n++) {
        unsigned i = static_cast<unsigned>(n % TRACE_RING_ALLOC);
        const uint8_t* at = trace_ring[i].pc;
        if (at < begin || at >= end || kept_at[i] == n + 1)
            continue;
        uint8_t bytes[8] = {};
        std::memcpy(bytes, at, std::min<size_t>(8, static_cast<size_t>(end - at)));
        std::memcpy(&kept_bytes[i], bytes, 8);
        kept_at[i] = n + 1;
    }
}
static const bool trace_hook_set = (program_release_hook = trace_keep_code, true);

// The opcode and the seven bytes after it of the entry recorded as number n.
static void entry_bytes(uint64_t n, uint8_t* bytes) {
    unsigned i = static_cast<unsigned>(n % TRACE_RING_ALLOC);
    if (kept_at[i] == n + 1)
        std::memcpy(bytes, &kept_bytes[i], 8);
    else
        std::memcpy(bytes, trace_ring[i].pc, 8);
}

static int entry_code(const uint8_t* bytes) {
    int op = bytes[0];
    if (op >= OP_CALL_EFUN0 && op <= OP_CALL_EFUN3)
        return EFUN_PREFIX_BASE + bytes[1];
    if (op == OP_CALL_EFUNV)
        return EFUN_PREFIX_BASE + bytes[2];
    return op;
}

void set_eval(int64_t limit) {
    instructions_executed += static_cast<uint64_t>(eval_armed - eval_left);
    eval_left = eval_armed = limit;
    outoftime = 0;
}

int64_t get_eval() { return eval_left; }

void sigalrm_handler(int) { outoftime = 1; }

// The budget is spent (or a signal said so): abort the evaluation.  The
// new budget lets the master's error handler run; the handling of
// max_eval_error keeps any catch from resuming the aborted code.
[[gnu::noinline, noreturn]] static void out_of_eval() {
    debug_message("object /%s: eval_cost too big %d\n",
                  current_object && current_object->name ? current_object->name : "", max_cost);
    set_eval(max_cost);
    max_eval_error = 1;
    error("Too long evaluation. Execution aborted.\n");
}

void charge_eval_cost(int64_t units) {
    eval_left -= units;
    if (eval_left < 0 || outoftime) [[unlikely]] {
        check_pending_signal();
        out_of_eval();
    }
}

void reset_machine(int first) {
    csp = control_stack_empty;
    num_varargs = 0;
    // The stack starts out empty, so emptying it is right the first time too.
    (void)first;
    clear_value_stack();
}

// ---------------------------------------------------------------------------
// Frames: arguments and locals.

void setup_variables(int given, int locals, int declared) {
    if (given > declared) {
        pop_n_elems(given - declared);
        push_undefineds(locals);
    } else {
        push_undefineds(declared - given + locals);
    }
    csp->frame_size = static_cast<uint32_t>(declared + locals);
    fp = sp - (declared + locals) + 1;
}

void setup_varargs_variables(int given, int locals, int declared) {
    if (declared < 1) {
        setup_variables(given, locals, declared);
        return;
    }
    if (given < declared) {
        push_undefineds(declared - given - 1);
        push_array(&the_null_array);
    } else {
        int n = given - declared + 1;
        array* a = allocate_empty_array(n);
        std::memcpy(a->item, sp - n + 1, sizeof(svalue) * static_cast<size_t>(n));
        sp -= n;
        push_refed_array(a);
    }
    push_undefineds(locals);
    csp->frame_size = static_cast<uint32_t>(declared + locals);
    fp = sp - (declared + locals) + 1;
}

// Walks `index` of prog's index space down aliases and inherits to the
// defining program, adding the inherits' offsets to the two offset
// registers; then sets up the top frame for that function.
static function_entry* setup_frame_in(program* prog, int index) {
    for (;;) {
        uint16_t flags = prog->func_flags[index];
        if (flags & FUNC_ALIAS) {
            index = flags & FUNC_ALIAS_MASK;
            continue;
        }
        if (!(flags & FUNC_INHERITED))
            break;
        const inherit_entry* ie = find_inherit_for_index(prog, static_cast<unsigned>(index));
        index -= ie->function_offset;
        function_index_offset += ie->function_offset;
        variable_index_offset += ie->variable_offset;
        prog = ie->prog;
    }
    current_prog = prog;
    int entry_index = index - prog->inherited_function_count;
    function_entry* e = &prog->functions[entry_index];
    csp->u.index = static_cast<uint32_t>(entry_index);
    e->calls++;
    start_frame_clock(csp);
    int given = static_cast<int>(csp->frame_size);
    if (prog->func_flags[index] & FUNC_TRUE_VARARGS)
        setup_varargs_variables(given, e->num_locals, e->num_args);
    else
        setup_variables(given, e->num_locals, e->num_args);
    return e;
}

function_entry* setup_new_frame(int index) {
    function_index_offset = 0;
    variable_index_offset = 0;
    return setup_frame_in(current_prog, index);
}

function_entry* setup_inherited_frame(int index) {
    return setup_frame_in(current_prog, index);
}

// ---------------------------------------------------------------------------
// Helpers of the loop.

// A destructed object read from a variable turns into the undefined 0 in
// the variable itself.
static inline void clear_if_destructed(svalue* slot) {
    if (slot->type == T_OBJECT && (slot->u.ob->flags & O_DESTRUCTED)) [[unlikely]] {
        free_svalue(slot);
        *slot = const0u;
    }
}

static inline void push_variable(svalue* slot) {
    check_stack_room(1);
    if (slot->type == T_NUMBER) {
        // Field by field: the slot was usually just written field by field,
        // and a whole-record load of it would wait for those stores.
        int32_t n = slot->u.number;
        uint16_t subtype = slot->subtype;
        ++sp;
        sp->type = T_NUMBER;
        sp->subtype = subtype;
        sp->u.ptr = nullptr;
        sp->u.number = n;
        return;
    }
    clear_if_destructed(slot);
    assign_svalue_no_free(sp + 1, slot);
    sp++;
}

static inline void push_lvalue(svalue* slot) {
    check_stack_room(1);
    ++sp;
    sp->type = T_LVALUE;
    sp->subtype = 0;
    sp->u.lvalue = slot;
}

static inline svalue* global_slot(int n) {
    return &current_object->variables[variable_index_offset + n];
}

// Replaces the index (sp[-1]) and the container on top by a copy of elem,
// which lives inside the container.
static inline void replace_by_element(svalue* elem) {
    clear_if_destructed(elem);
    svalue copy;
    assign_svalue_no_free(&copy, elem);
    free_svalue(sp);   // the container; may free elem
    sp--;
    free_svalue(sp);   // the index
    *sp = copy;
}

// The two operands on top are both ints (both floats).
static inline bool both_numbers() {
    return sp[-1].type == T_NUMBER && sp->type == T_NUMBER;
}
static inline bool both_reals() {
    return sp[-1].type == T_REAL && sp->type == T_REAL;
}

// Replaces the two number (or float) operands on top by the result.
static inline void put_number_result(int32_t n) {
    --sp;
    sp->subtype = 0;
    sp->u.ptr = nullptr;
    sp->u.number = n;
}
static inline void put_real_result(float r) {
    --sp;
    sp->subtype = 0;
    sp->u.ptr = nullptr;
    sp->u.real = r;
}

static inline bool is_zero(const svalue* v) {
    return v->type == T_NUMBER && v->u.number == 0;
}

// Float to LPC int: truncation toward zero, saturating at the int range;
// NaN gives 0.
int32_t real_to_int(float r) {
    if (std::isnan(r))
        return 0;
    if (r >= 2147483648.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The loop state of foreach keeps its position in the counter's payload:
// the index of the next element and the number still to come, both full
// 32-bit, so collections of any length iterate whole.
struct foreach_position {
    uint32_t next;
    uint32_t left;
};
static_assert(sizeof(foreach_position) == sizeof(svalue_u));

static inline foreach_position read_position(const svalue* counter) {
    foreach_position p;
    std::memcpy(&p, &counter->u, sizeof p);
    return p;
}

static inline void write_position(svalue* counter, foreach_position p) {
    std::memcpy(&counter->u, &p, sizeof p);
}

static void push_counter(uint32_t count) {
    check_stack_room(1);
    ++sp;
    sp->type = T_NUMBER;
    sp->subtype = 0;
    write_position(sp, foreach_position{0, count});
}

static void do_foreach(uint8_t flags) {
    if (flags & FOREACH_MAPPING) {
        uint8_t key_var = *pc++;
        uint8_t value_var = *pc++;
        if (sp->type != T_MAPPING)
            bad_argument(sp, T_MAPPING, 2, OP_FOREACH);
        array* keys = mapping_indices(sp->u.map);
        push_refed_array(keys);
        push_counter(keys->size);
        push_lvalue(flags & FOREACH_LEFT_GLOBAL ? global_slot(key_var) : fp + key_var);
        push_lvalue(flags & FOREACH_RIGHT_GLOBAL ? global_slot(value_var) : fp + value_var);
        return;
    }
    uint8_t var = *pc++;
    if (sp->type == T_STRING) {
        size_t len = svalue_strlen(sp);
        push_counter(static_cast<uint32_t>(len));
    } else if (sp->type == T_ARRAY) {
        push_counter(sp->u.arr->size);
    } else {
        bad_argument(sp, T_ARRAY, 2, OP_FOREACH);
    }
    push_lvalue(flags & FOREACH_RIGHT_GLOBAL ? global_slot(var) : fp + var);
}

// Returns true when another element was assigned (jump back to the body).
static bool do_next_foreach() {
    if (sp[-1].type == T_LVALUE) {   // mapping: map keys counter lv lv
        svalue* counter = sp - 2;
        foreach_position p = read_position(counter);
        if (p.left == 0)
            return false;
        array* keys = sp[-3].u.arr;
        mapping* m = sp[-4].u.map;
        svalue* key = &keys->item[p.next];
        p.next++;
        p.left--;
        write_position(counter, p);
        assign_svalue(sp[-1].u.lvalue, key);
        svalue* value = find_in_mapping(m, key);
        assign_svalue(sp->u.lvalue, value);
        return true;
    }
    svalue* counter = sp - 1;
    foreach_position p = read_position(counter);
    if (p.left == 0)
        return false;
    svalue* coll = sp - 2;
    uint32_t i = p.next;
    p.next++;
    p.left--;
    write_position(counter, p);
    if (coll->type == T_STRING) {
        svalue* target = sp->u.lvalue;
        free_svalue(target);
        target->type = T_NUMBER;
        target->subtype = 0;
        target->u.ptr = nullptr;
        target->u.number = static_cast<unsigned char>(coll->u.string[i]);
    } else {
        assign_svalue(sp->u.lvalue, &coll->u.arr->item[i]);
    }
    return true;
}

static void do_exit_foreach() {
    if (sp[-1].type == T_LVALUE) {   // mapping: the lvalues and counter own nothing
        sp -= 3;
        pop_2_elems();               // the key array and the mapping
    } else {
        sp -= 2;
        pop_stack();                 // the collection
    }
}

static bool local_less(svalue* a, svalue* b) {
    clear_if_destructed(a);
    clear_if_destructed(b);
    switch (a->type) {
    case T_NUMBER:
        if (b->type == T_NUMBER)
            return a->u.number < b->u.number;
        if (b->type == T_REAL)
            return static_cast<float>(a->u.number) < b->u.real;
        error("2nd argument to < is not numeric when the 1st is.\n");
    case T_REAL:
        if (b->type == T_REAL)
            return a->u.real < b->u.real;
        if (b->type == T_NUMBER)
            return a->u.real < static_cast<float>(b->u.number);
        error("2nd argument to < is not numeric when the 1st is.\n");
    case T_STRING:
        if (b->type == T_STRING)
            return std::strcmp(a->u.string, b->u.string) < 0;
        error("2nd argument to < is not string when the 1st is.\n");
    default:
        error("Bad 1st argument to <.\n");
    }
}

static bool local_less_number(svalue* a, int32_t n) {
    if (a->type == T_NUMBER)
        return a->u.number < n;
    if (a->type == T_REAL)
        return a->u.real < static_cast<float>(n);
    error("Right side of < is a number, left side is not.\n");
}

static void local_increment(svalue* a) {
    if (a->type == T_NUMBER) {
        a->u.number = static_cast<int32_t>(static_cast<uint32_t>(a->u.number) + 1u);
        a->subtype = 0;
    } else if (a->type == T_REAL) {
        a->u.real += 1.0f;
    } else {
        error("++ of non-numeric argument\n");
    }
}

// Decrements; returns the old value as an int.
static int32_t local_decrement(svalue* a) {
    if (a->type == T_NUMBER) {
        int32_t old = a->u.number;
        a->u.number = static_cast<int32_t>(static_cast<uint32_t>(old) - 1u);
        a->subtype = 0;
        return old;
    }
    if (a->type == T_REAL) {
        float old = a->u.real;
        a->u.real -= 1.0f;
        return real_to_int(old);
    }
    error("-- of non-numeric argument\n");
}

static void do_switch() {
    uint8_t* base = pc;
    switch_operands ops = read_switch_operands(base);
    switch_format fmt = decode_switch_type(ops.type);
    uint16_t off;
    switch (fmt.kind) {
    case SWITCH_DIRECT:
    case SWITCH_NUMBERS:
        if (sp->type != T_NUMBER)
            bad_argument(sp, T_NUMBER, 1, OP_SWITCH);
        off = switch_lookup_number(base, sp->u.number);
        break;
    case SWITCH_STRINGS:
        if (is_zero(sp))
            off = switch_lookup_string(base, nullptr, true, current_prog->strings, current_prog->num_strings);
        else if (sp->type == T_STRING)
            off = switch_lookup_string(base, sp->u.string, false, current_prog->strings,
                                           current_prog->num_strings);
        else
            bad_argument(sp, T_STRING, 1, OP_SWITCH);
        break;
    default:
        fatal("unsupported switch table format.\n");
    }
    if (off == 0)
        off = ops.deflt;
    pop_stack();
    pc = base + off;
}

static void do_local_call(int index, int n) {
    program* prog = current_object->prog;
    uint16_t flags = prog->func_flags[index];
    if (flags & FUNC_ALIAS) {
        index = flags & FUNC_ALIAS_MASK;
        flags = prog->func_flags[index];
    }
    if (flags & (FUNC_UNDEFINED | FUNC_PROTOTYPE)) {
        const function_entry* e = find_func_entry(prog, static_cast<unsigned>(index));
        error("Undefined function called: %s\n", e ? e->name : "");
    }
    push_control_stack(FRAME_FUNCTION);
    caller_type = ORIGIN_LOCAL;
    current_prog = prog;
    csp->frame_size = static_cast<uint32_t>(n);
    function_entry* e = setup_new_frame(index);
    pc = current_prog->code + e->address;
}

static void do_inherited_call(int inh, int index, int n) {
    const inherit_entry* ie = &current_prog->inherits[inh];
    push_control_stack(FRAME_FUNCTION);
    current_prog = ie->prog;
    caller_type = ORIGIN_LOCAL;
    csp->frame_size = static_cast<uint32_t>(n);
    function_index_offset += ie->function_offset;
    variable_index_offset += ie->variable_offset;
    function_entry* e = setup_inherited_frame(index);
    pc = current_prog->code + e->address;
}

// "return": the value on top goes back to the caller.
static void do_return(svalue ret) {
    if ((csp->kind & FRAME_MASK) == FRAME_CATCH) {
        free_svalue(&catch_value);
        catch_value = const0;
        while ((csp->kind & FRAME_MASK) == FRAME_CATCH)
            pop_control_stack();
        csp->kind |= FRAME_CATCH_RETURN;
    }
    int n = static_cast<int>(sp - fp) + 1;
    if (n > 0)
        pop_n_elems(n);
    *++sp = ret;
    pop_control_stack();
}

static void do_expand_varargs(int depth) {
    svalue* s = sp - depth;
    if (s->type != T_ARRAY)
        error("Item being expanded with ... is not an array\n");
    array* a = s->u.arr;
    int n = a->size;
    if (n > 1)
        check_stack_room(n - 1);
    std::memmove(s + n, s + 1, sizeof(svalue) * static_cast<size_t>(depth));
    sp += n - 1;
    if (a->ref == 1 && n > 0) {
        std::memcpy(s, a->item, sizeof(svalue) * static_cast<size_t>(n));
        free_empty_array(a);
    } else {
        // Keep every slot valid while copies are taken: a copy may raise.
        for (int i = 0; i < n; i++)
            s[i] = const0;
        svalue holder = {T_ARRAY, 0, {.arr = a}};
        for (int i = 0; i < n; i++)
            assign_svalue_no_free(&s[i], &a->item[i]);
        free_svalue(&holder);
    }
    num_varargs += n - 1;
}

static void do_function_constructor() {
    uint8_t kind = *pc++;
    funp* f;
    switch (kind) {
    case FPK_LOCAL: {
        int index = read_u16(pc);
        pc += 2;
        f = make_lfun_funp(index, sp);
        break;
    }
    case FPK_EFUN: {
        int code = read_u16(pc);
        pc += 2;
        f = make_efun_funp(code, sp);
        break;
    }
    case FPK_SIMUL: {
        int index = read_u16(pc);
        pc += 2;
        f = make_simul_funp(index, sp);
        break;
    }
    case FPK_FUNCTIONAL:
    case FPK_FUNCTIONAL | FPK_NOT_BINDABLE: {
        int args = *pc++;
        int len = read_u16(pc);
        pc += 2;
        f = make_functional_funp(args, 0, len, sp, kind & FPK_NOT_BINDABLE);
        break;
    }
    case FPK_ANONYMOUS:
    case FPK_ANONYMOUS | FPK_NOT_BINDABLE: {
        int args = *pc++;
        int locals = *pc++;
        int len = read_u16(pc);
        pc += 2;
        f = make_functional_funp(args, locals, len, &const0, kind & FPK_NOT_BINDABLE);
        push_refed_funp(f);
        return;
    }
    default:
        fatal("Tried to make unknown type of function pointer.\n");
    }
    free_svalue(sp);
    sp->type = T_FUNCTION;
    sp->subtype = 0;
    sp->u.fp = f;
}

static void check_varargs_count(int code, int n) {
    const instr_entry& in = instrs[code];
    if (n < in.min_args)
        error("Too few arguments to efun %s.\n", query_instr_name(code));
    if (in.max_args >= 0 && n > in.max_args)
        error("Too many arguments to efun %s.\n", query_instr_name(code));
}

// ---------------------------------------------------------------------------
// The trace ring.

void last_instructions() {
    debug_message("Recent instruction trace:\n");
    uint64_t first = last > TRACE_RING_SIZE ? last - TRACE_RING_SIZE : 0;
    for (uint64_t n = first; n < last; n++) {
        const trace_entry& e = trace_ring[n % TRACE_RING_ALLOC];
        uint8_t bytes[8];
        entry_bytes(n, bytes);
        int code = entry_code(bytes);
        char operand[16] = "";
        if (n + 1 < last) {
            long dist = trace_ring[(n + 1) % TRACE_RING_ALLOC].pc - e.pc;
            const uint8_t* p = bytes + 1;
            if (dist == 2)
                snprintf(operand, sizeof operand, "%d", static_cast<int8_t>(p[0]));
            else if (dist == 3)
                snprintf(operand, sizeof operand, "%d", read_u16(p));
            else if (dist == 5)
                snprintf(operand, sizeof operand, "%d", read_i32(p));
        }
        debug_message("%6lx: %3d %8s %-25s (%d)\n",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e.pc) & 0xffffff), code,
                      operand, query_instr_name(code), e.stack_size + 1);
    }
}

// ---------------------------------------------------------------------------
// The loop.

// The registers of the loop that change with every instruction: the
// position, the ring slot and the budget.  The loop works on these local
// copies, so that no instruction waits for the previous one's store to
// memory, and stores each new value into the global at once, so the
// globals are always up to date for everything else.  The copies are
// reloaded from the globals after any instruction that calls out.
struct loop_registers {
    uint8_t* ip;
    uint64_t slot;
    int64_t left;
};

static inline void load_registers(loop_registers& r) {
    r.ip = pc;
    r.slot = last;
    r.left = eval_left;
}

// What every instruction does first: it goes into the trace ring, counts
// against the budget, and its opcode is fetched from ip, which then points
// at the operands.  The register pc is set to ip here.  The budget is
// tested on every instruction; the flag a signal handler sets (poll) only
// where the code can go on for long: at the top of the loop, which every
// call, return and out-of-line instruction passes, and after backward
// jumps.  A flag set by the driver itself is always seen at once, since
// nothing runs after the routine that sets it without passing the top.
template <bool poll>
[[gnu::always_inline]] static inline int begin_instruction(loop_registers& r) {
    trace_entry& t = trace_ring[r.slot % TRACE_RING_ALLOC];
    t.pc = r.ip;
    t.stack_size = static_cast<int32_t>(sp - fp) + 1 - static_cast<int32_t>(csp->frame_size);
    last = ++r.slot;
    int instruction = *r.ip++;
    pc = r.ip;
    eval_left = --r.left;
    if (r.left < 0 || (poll && outoftime)) [[unlikely]] {
        check_pending_signal();   // a termination request waits for this safe point
        out_of_eval();
    }
    return instruction;
}

// The loop keeps the position in the local ip, so that reading operands
// and moving on never waits for the store of the global pc that came just
// before.  The rule: pc is always up to date whenever anything outside the
// loop can see it.  At the start of an instruction both are equal.
//
//  - Instructions written with ip (the common ones) store every new
//    position into pc at once (a store is cheap; only loading it back is
//    slow) and end with NEXT: the next instruction starts at ip and its
//    dispatch jumps straight to its label, one indirect jump per
//    instruction, which the processor predicts far better than one shared
//    jump.
//  - All others work on pc itself, as any routine they call does, and end
//    with `break`: back at the top of the loop ip is reloaded from pc.
#define CASE(name) case OP_##name: op_##name
#define NEXT                                       \
    do {                                           \
        instruction = begin_instruction<false>(r); \
        goto *dispatch[instruction];               \
    } while (0)
// NEXT after a backward jump.
#define NEXT_BACK                                 \
    do {                                          \
        instruction = begin_instruction<true>(r); \
        goto *dispatch[instruction];              \
    } while (0)

void eval_instruction(uint8_t* address) {
    // Opcode to label: every machine instruction, and the one-argument
    // efun codes.
    static void* dispatch[256];
    if (!dispatch[0]) [[unlikely]] {
        for (void*& d : dispatch)
            d = &&op_efun;
#define OPCODE(code, ename, rname, operands, format) dispatch[code] = &&op_##ename;
#include "vm/opcodes.def"
#undef OPCODE
    }

    control_frame* const entry = csp;
    csp->kind |= FRAME_OUTERMOST;
    pc = address;
    loop_registers r;
    uint8_t*& ip = r.ip;
    int instruction;
    for (;;) {
        load_registers(r);
        instruction = begin_instruction<true>(r);
        switch (instruction) {
        CASE(POP):
            pop_stack();
            NEXT;
        CASE(PUSH): {
            int n = *ip++;
            pc = ip;
            check_stack_room(n);
            for (int i = 0; i < n; i++) {
                uint8_t item = *ip++;
                pc = ip;
                unsigned v = item & PUSH_MASK;
                switch (item & PUSH_WHAT) {
                case PUSH_STRING:
                    push_shared_string(current_prog->strings[v]);
                    break;
                case PUSH_NUMBER:
                    push_number(static_cast<int32_t>(v));
                    break;
                case PUSH_GLOBAL:
                    push_variable(global_slot(static_cast<int>(v)));
                    break;
                default:
                    push_variable(fp + v);
                    break;
                }
            }
            NEXT;
        }
        CASE(CALL_EFUN0):
        CASE(CALL_EFUN1):
        CASE(CALL_EFUN2):
        CASE(CALL_EFUN3): {
            int n = instruction - OP_CALL_EFUN0;
            int code = EFUN_PREFIX_BASE + *pc++;
            if (n)
                check_efun_args(sp, n, code);
            st_num_arg = n;
            efun_table[code - EFUN_FIRST_CODE]();
            break;
        }
        CASE(CALL_EFUNV): {
            int n = *pc++;
            int code = EFUN_PREFIX_BASE + *pc++;
            if (num_varargs) {
                n += num_varargs;
                num_varargs = 0;
                check_varargs_count(code, n);
            }
            int checked = instrs[code].min_args;
            if (checked > n)
                checked = n;
            if (checked > EFUN_MAX_CHECKED_ARGS)
                checked = EFUN_MAX_CHECKED_ARGS;
            if (checked > 0)
                check_efun_args(sp - n + checked, checked, code);
            st_num_arg = n;
            efun_table[code - EFUN_FIRST_CODE]();
            break;
        }
        CASE(SHORT_INT):
            push_number(read_i16(ip));
            ip += 2;
            NEXT;
        CASE(NUMBER):
            push_number(read_i32(ip));
            ip += 4;
            NEXT;
        CASE(REAL):
            push_real(read_real(ip));
            ip += 4;
            NEXT;
        CASE(BYTE):
            pc = ++ip;
            push_number(ip[-1]);
            NEXT;
        CASE(NBYTE):
            pc = ++ip;
            push_number(-static_cast<int32_t>(ip[-1]));
            NEXT;
        CASE(STRING):
            push_shared_string(current_prog->strings[read_u16(ip)]);
            ip += 2;
            NEXT;
        CASE(SHORT_STRING):
            pc = ++ip;
            push_shared_string(current_prog->strings[ip[-1]]);
            NEXT;
        CASE(CONST0):
            push_number(0);
            NEXT;
        CASE(CONST1):
            push_number(1);
            NEXT;
        CASE(AGGREGATE): {
            int n = read_u16(pc) + num_varargs;
            num_varargs = 0;
            pc += 2;
            array* a = allocate_empty_array(n);
            if (n)
                std::memcpy(a->item, sp - n + 1, sizeof(svalue) * static_cast<size_t>(n));
            sp -= n;
            push_refed_array(a);
            break;
        }
        CASE(AGGREGATE_ASSOC): {
            int n = read_u16(pc) + num_varargs;
            num_varargs = 0;
            pc += 2;
            sp -= n;
            mapping* m = load_mapping_from_aggregate(sp + 1, n / 2);
            push_refed_mapping(m);
            break;
        }
        CASE(BRANCH_WHEN_ZERO):
            if (is_zero(sp)) {
                sp--;
                ip += read_u16(ip);
            } else {
                pop_stack();
                ip += 2;
            }
            NEXT;
        CASE(BRANCH_WHEN_NON_ZERO):
            if (is_zero(sp)) {
                sp--;
                ip += 2;
            } else {
                pop_stack();
                ip += read_u16(ip);
            }
            NEXT;
        CASE(BRANCH):
            ip += read_u16(ip);
            NEXT;
        CASE(BBRANCH_WHEN_ZERO):
            if (is_zero(sp)) {
                sp--;
                ip -= read_u16(ip);
            } else {
                pop_stack();
                ip += 2;
            }
            NEXT_BACK;
        CASE(BBRANCH_WHEN_NON_ZERO):
            if (is_zero(sp)) {
                sp--;
                ip += 2;
            } else {
                pop_stack();
                ip -= read_u16(ip);
            }
            NEXT_BACK;
        CASE(BBRANCH):
            ip -= read_u16(ip);
            NEXT_BACK;
        CASE(BRANCH_NE):
        CASE(BRANCH_GE):
        CASE(BRANCH_LE):
        CASE(BRANCH_EQ): {
            bool jump;
            if (sp[-1].type == T_NUMBER && sp->type == T_NUMBER) {
                int32_t a = sp[-1].u.number, b = sp->u.number;
                jump = instruction == OP_BRANCH_NE   ? a != b
                       : instruction == OP_BRANCH_GE ? a >= b
                       : instruction == OP_BRANCH_LE ? a <= b
                                                     : a == b;
                sp -= 2;
            } else {
                switch (instruction) {
                case OP_BRANCH_NE: jump = !lpc_equal(sp - 1, sp); break;
                case OP_BRANCH_GE: jump = !lpc_less(sp - 1, sp, OP_LT); break;
                case OP_BRANCH_LE: jump = lpc_less_equal(sp - 1, sp, OP_LE); break;
                default: jump = lpc_equal(sp - 1, sp); break;
                }
                pop_2_elems();
            }
            ip += jump ? read_u16(ip) : 2;
            NEXT;
        }
        CASE(BBRANCH_LT): {
            bool jump;
            if (sp[-1].type == T_NUMBER && sp->type == T_NUMBER) {
                jump = sp[-1].u.number < sp->u.number;
                sp -= 2;
            } else {
                jump = lpc_less(sp - 1, sp, OP_LT);
                pop_2_elems();
            }
            if (jump)
                ip -= read_u16(ip);
            else
                ip += 2;
            NEXT_BACK;
        }
        CASE(FOREACH):
            do_foreach(*pc++);
            break;
        CASE(NEXT_FOREACH):
            if (do_next_foreach()) {
                pc -= read_u16(pc);
            } else {
                pc += 2;
                do_exit_foreach();
            }
            break;
        CASE(EXIT_FOREACH):
            do_exit_foreach();
            break;
        CASE(LOOP_COND_LOCAL):
        loop_cond_local:
            if (local_less(fp + ip[0], fp + ip[1]))
                ip = ip + 2 - read_u16(ip + 2);
            else
                ip += 4;
            NEXT_BACK;
        CASE(LOOP_COND_NUMBER):
        loop_cond_number:
            if (local_less_number(fp + ip[0], read_i32(ip + 1)))
                ip = ip + 5 - read_u16(ip + 5);
            else
                ip += 7;
            NEXT_BACK;
        CASE(LOOP_INCR):
            pc = ++ip;
            local_increment(fp + ip[-1]);
            if (*ip == OP_LOOP_COND_LOCAL) {
                pc = ++ip;
                goto loop_cond_local;
            }
            if (*ip == OP_LOOP_COND_NUMBER) {
                pc = ++ip;
                goto loop_cond_number;
            }
            NEXT;
        CASE(WHILE_DEC):
            if (local_decrement(fp + ip[0]) != 0)
                ip = ip + 1 - read_u16(ip + 1);
            else
                ip += 3;
            NEXT_BACK;
        CASE(LOR):
            if (is_zero(sp)) {
                sp--;
                ip += 2;
            } else {
                ip += read_u16(ip);
            }
            NEXT;
        CASE(LAND):
            if (is_zero(sp)) {
                ip += read_u16(ip);
            } else {
                pop_stack();
                ip += 2;
            }
            NEXT;
        CASE(CATCH): {
            uint8_t* after = pc + read_u16(pc);
            pc += 2;
            do_catch(pc, after);
            if (csp < entry)
                return;
            break;
        }
        CASE(END_CATCH):
            free_svalue(&catch_value);
            catch_value = const0;
            pop_control_stack();
            push_number(0);
            if (csp < entry)
                return;
            break;
        CASE(TIME_EXPRESSION): {
            timeval tv;
            gettimeofday(&tv, nullptr);
            push_number(static_cast<int32_t>(tv.tv_sec));
            push_number(static_cast<int32_t>(tv.tv_usec));
            break;
        }
        CASE(END_TIME_EXPRESSION): {
            timeval tv;
            gettimeofday(&tv, nullptr);
            int64_t then = static_cast<int64_t>(sp[-1].u.number) * 1000000 + sp->u.number;
            int64_t now = static_cast<int64_t>(static_cast<int32_t>(tv.tv_sec)) * 1000000 + tv.tv_usec;
            pop_2_elems();
            push_number(static_cast<int32_t>(now - then));
            break;
        }
        CASE(SWITCH):
            do_switch();
            break;
        CASE(CALL): {
            int index = read_u16(pc) + function_index_offset;
            int n = pc[2] + num_varargs;
            num_varargs = 0;
            pc += 3;
            do_local_call(index, n);
            break;
        }
        CASE(CALL_INHERITED): {
            int inh = pc[0];
            int index = read_u16(pc + 1);
            int n = pc[3] + num_varargs;
            num_varargs = 0;
            pc += 4;
            do_inherited_call(inh, index, n);
            break;
        }
        CASE(RETURN): {
            svalue ret = *sp--;
            do_return(ret);
            if (csp < entry)
                return;
            break;
        }
        CASE(RETURN_ZERO):
            do_return(const0);
            if (csp < entry)
                return;
            break;
        CASE(EQ):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number == sp->u.number);
                NEXT;
            }
            f_eq();
            break;
        CASE(NE):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number != sp->u.number);
                NEXT;
            }
            f_ne();
            break;
        CASE(LE):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number <= sp->u.number);
                NEXT;
            }
            f_le();
            break;
        CASE(LT):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number < sp->u.number);
                NEXT;
            }
            f_lt();
            break;
        CASE(GE):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number >= sp->u.number);
                NEXT;
            }
            f_ge();
            break;
        CASE(GT):
            if (both_numbers()) {
                put_number_result(sp[-1].u.number > sp->u.number);
                NEXT;
            }
            f_gt();
            break;
        CASE(INC):
            f_inc();
            break;
        CASE(DEC):
            f_dec();
            break;
        CASE(PRE_INC):
            f_pre_inc();
            break;
        CASE(POST_INC):
            f_post_inc();
            break;
        CASE(PRE_DEC):
            f_pre_dec();
            break;
        CASE(POST_DEC):
            f_post_dec();
            break;
        CASE(TRANSFER_LOCAL): {
            svalue* slot = fp + *ip++;
            pc = ip;
            clear_if_destructed(slot);
            check_stack_room(1);
            *++sp = *slot;
            slot->type |= T_FREED;
            NEXT;
        }
        CASE(LOCAL):
            pc = ++ip;
            push_variable(fp + ip[-1]);
            NEXT;
        CASE(LOCAL_LVALUE):
            pc = ++ip;
            push_lvalue(fp + ip[-1]);
            NEXT;
        CASE(GLOBAL):
            pc = ++ip;
            push_variable(global_slot(ip[-1]));
            NEXT;
        CASE(GLOBAL_LVALUE):
            pc = ++ip;
            push_lvalue(global_slot(ip[-1]));
            NEXT;
        CASE(MEMBER):
            f_member(*pc++);
            break;
        CASE(MEMBER_LVALUE):
            f_member_lvalue(*pc++);
            break;
        CASE(INDEX):
            // Arrays by an index in range, and mappings; strings, buffers
            // and every error take the full path.
            if (sp->type == T_ARRAY && sp[-1].type == T_NUMBER) {
                array* a = sp->u.arr;
                uint32_t pos = static_cast<uint32_t>(sp[-1].u.number);
                if (pos < a->size) {
                    replace_by_element(&a->item[pos]);
                    NEXT;
                }
            } else if (sp->type == T_MAPPING) {
                replace_by_element(find_in_mapping(sp->u.map, sp - 1));
                NEXT;
            }
            f_index();
            break;
        CASE(INDEX_LVALUE):
            push_indexed_lvalue(false);
            break;
        CASE(RINDEX):
            f_rindex();
            break;
        CASE(RINDEX_LVALUE):
            push_indexed_lvalue(true);
            break;
        CASE(NN_RANGE):
            f_range(0);
            break;
        CASE(NN_RANGE_LVALUE):
            push_lvalue_range(0);
            break;
        CASE(RN_RANGE):
            f_range(RANGE_FIRST_FROM_END);
            break;
        CASE(RN_RANGE_LVALUE):
            push_lvalue_range(RANGE_FIRST_FROM_END);
            break;
        CASE(RR_RANGE):
            f_range(RANGE_FIRST_FROM_END | RANGE_SECOND_FROM_END);
            break;
        CASE(RR_RANGE_LVALUE):
            push_lvalue_range(RANGE_FIRST_FROM_END | RANGE_SECOND_FROM_END);
            break;
        CASE(NR_RANGE):
            f_range(RANGE_SECOND_FROM_END);
            break;
        CASE(NR_RANGE_LVALUE):
            push_lvalue_range(RANGE_SECOND_FROM_END);
            break;
        CASE(NE_RANGE):
            f_extract_range(false);
            break;
        CASE(RE_RANGE):
            f_extract_range(true);
            break;
        CASE(ADD_EQ):
            f_add_eq(false);
            break;
        CASE(SUB_EQ):
            f_sub_eq();
            break;
        CASE(AND_EQ):
            f_and_eq();
            break;
        CASE(OR_EQ):
            f_or_eq();
            break;
        CASE(XOR_EQ):
            f_xor_eq();
            break;
        CASE(LSH_EQ):
            f_lsh_eq();
            break;
        CASE(RSH_EQ):
            f_rsh_eq();
            break;
        CASE(MULT_EQ):
            f_mult_eq();
            break;
        CASE(DIV_EQ):
            f_div_eq();
            break;
        CASE(MOD_EQ):
            f_mod_eq();
            break;
        CASE(ASSIGN):
            f_assign();
            break;
        CASE(VOID_ADD_EQ):
            if (sp->type == T_LVALUE && sp->u.lvalue->type == T_NUMBER && sp[-1].type == T_NUMBER) {
                svalue* target = sp->u.lvalue;   // the common "i += n" on an int
                target->u.number = static_cast<int32_t>(static_cast<uint32_t>(target->u.number) +
                                                        static_cast<uint32_t>(sp[-1].u.number));
                target->subtype = 0;
                sp -= 2;
                NEXT;
            }
            f_add_eq(true);
            break;
        CASE(VOID_ASSIGN):
            f_void_assign();
            break;
        CASE(VOID_ASSIGN_LOCAL): {
            svalue* slot = fp + *ip++;
            pc = ip;
            if ((sp->type | slot->type) == T_NUMBER || (sp->type | slot->type) == T_REAL ||
                ((sp->type | slot->type) == (T_NUMBER | T_REAL))) {
                *slot = *sp--;   // nothing to free on either side
                NEXT;
            }
            f_void_assign_local(slot);
            break;
        }
        CASE(ADD):
            if (both_numbers()) {
                put_number_result(static_cast<int32_t>(static_cast<uint32_t>(sp[-1].u.number) +
                                                       static_cast<uint32_t>(sp->u.number)));
                NEXT;
            }
            if (both_reals()) {
                put_real_result(sp[-1].u.real + sp->u.real);
                NEXT;
            }
            f_add();
            break;
        CASE(SUBTRACT):
            if (both_numbers()) {
                put_number_result(static_cast<int32_t>(static_cast<uint32_t>(sp[-1].u.number) -
                                                       static_cast<uint32_t>(sp->u.number)));
                NEXT;
            }
            if (both_reals()) {
                put_real_result(sp[-1].u.real - sp->u.real);
                NEXT;
            }
            f_subtract();
            break;
        CASE(MULTIPLY):
            if (both_numbers()) {
                put_number_result(static_cast<int32_t>(static_cast<uint32_t>(sp[-1].u.number) *
                                                       static_cast<uint32_t>(sp->u.number)));
                NEXT;
            }
            if (both_reals()) {
                put_real_result(sp[-1].u.real * sp->u.real);
                NEXT;
            }
            f_multiply();
            break;
        CASE(DIVIDE):
            // Zero and -1 divisors (errors, the INT_MIN case) take the full path.
            if (both_numbers() && static_cast<uint32_t>(sp->u.number) + 1u > 1u) {
                put_number_result(sp[-1].u.number / sp->u.number);
                NEXT;
            }
            if (both_reals() && sp->u.real != 0.0f) {
                put_real_result(sp[-1].u.real / sp->u.real);
                NEXT;
            }
            f_divide();
            break;
        CASE(MOD):
            if (both_numbers() && static_cast<uint32_t>(sp->u.number) + 1u > 1u) {
                put_number_result(sp[-1].u.number % sp->u.number);
                NEXT;
            }
            f_mod();
            break;
        CASE(AND):
            f_and();
            break;
        CASE(OR):
            f_or();
            break;
        CASE(XOR):
            f_xor();
            break;
        CASE(LSH):
            f_lsh();
            break;
        CASE(RSH):
            f_rsh();
            break;
        CASE(NOT):
            f_not();
            break;
        CASE(NEGATE):
            f_negate();
            break;
        CASE(COMPL):
            f_compl();
            break;
        CASE(FUNCTION_CONSTRUCTOR):
            do_function_constructor();
            break;
        CASE(SIMUL_EFUN): {
            int index = read_u16(pc);
            int n = pc[2] + num_varargs;
            num_varargs = 0;
            pc += 3;
            call_simul_efun(index, n);
            break;
        }
        CASE(SSCANF):
            f_sscanf(*pc++);
            break;
        CASE(PARSE_COMMAND):
            f_parse_command(*pc++);
            break;
        CASE(NEW_CLASS): {
            class_value* c = allocate_class(&current_prog->classes[*pc++], 1);
            push_refed_class(c);
            break;
        }
        CASE(NEW_EMPTY_CLASS): {
            class_value* c = allocate_class(&current_prog->classes[*pc++], 0);
            push_refed_class(c);
            break;
        }
        CASE(EXPAND_VARARGS):
            do_expand_varargs(*pc++);
            break;
        CASE(TYPE_CHECK): {
            svalue* v = sp - 1;
            int t = sp->u.number;
            if (v->type != t && !is_zero(v) && v->type != T_LVALUE)
                error("Trying to put %s in %s\n", type_name(v->type), type_name(t));
            sp--;
            break;
        }
        CASE(ZERO):
        CASE(MAKE_REF):
        CASE(KILL_REFS):
        CASE(REF):
        CASE(REF_LVALUE):
            error("Undefined instruction %s (%d)\n", query_instr_name(instruction), instruction);
        default:
        op_efun: {
            // A one-argument efun encoded as its own code.
            uint16_t mask = instrs[instruction].type[0];
            if (!(sp->type & mask))
                bad_argument(sp, mask, 1, instruction);
            st_num_arg = 1;
            efun_table[instruction - EFUN_FIRST_CODE]();
            break;
        }
        }
    }
}
