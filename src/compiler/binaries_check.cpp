// compiler/binaries_check.cpp - the check of a loaded program's bytecode.
//
// The interpreter trusts its code: operands index tables without bounds
// checks.  Code compiled here is sound by construction; code read from a
// file is not, so before a saved binary is used its code is walked once,
// the way the disassembler walks it: instruction after instruction, switch
// tables skipped as data, the inline code of functionals walked as a body
// of its own.  Every operand is checked against the table it indexes, every
// jump must land on an instruction of the same function (or functional
// body), and no code may run off the end of its function, its body or into
// a switch table.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "compiler/binaries.h"
#include "values/program.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"

namespace {

// A stretch of code with one frame: a function or the body of a functional.
struct context {
    unsigned end;           // first offset after it
    unsigned local_limit;   // local slots its code may use
    int id;
};

struct checker {
    const program* p;
    int num_simuls;
    const uint8_t* code;
    unsigned size;
    std::vector<int> owner;                      // context id of each instruction start, -1 elsewhere
    std::vector<std::pair<unsigned, int>> jumps; // target and the context of the jump
    std::map<unsigned, unsigned> tables;         // switch tables: start -> end
    std::vector<context> stack;
    int next_id = 0;
    bool expanded = false;                       // an expand_varargs since the last call
    const char* fault = nullptr;

    bool fail(const char* why) {
        if (!fault) fault = why;
        return false;
    }
    const context& here() const { return stack.back(); }
    void jump_to(long target) {
        if (target < 0 || target >= (long)size) {
            fail("jump outside the code");
            return;
        }
        jumps.emplace_back((unsigned)target, here().id);
    }
    bool local_ok(unsigned n) { return n < here().local_limit || fail("local variable out of range"); }
    bool global_ok(unsigned n) { return n < p->num_vars_total || fail("global variable out of range"); }
    bool string_ok(unsigned n) {
        return (n < p->num_strings && p->strings[n]) || fail("string index out of range");
    }
    bool efun_ok(int code) {
        if (code < EFUN_FIRST_CODE || code > EFUN_LAST_CODE || !instrs[code].name ||
            !efun_table[code - EFUN_FIRST_CODE])
            return fail("unknown efun");
        return true;
    }
    bool args_fit(int code, int n) {
        const instr_entry& e = instrs[code];
        return (n >= e.min_args && (e.max_args == -1 || n <= e.max_args)) || fail("efun argument count");
    }

    bool check_switch(unsigned pc, unsigned len);
    bool check_function_constructor(unsigned pc, unsigned* len);
    bool check_instruction(unsigned pc, unsigned* len);
    bool walk();
};

bool checker::check_switch(unsigned pc, unsigned len) {
    unsigned base = pc + 1;
    switch_operands ops = read_switch_operands(code + base);
    switch_format fmt = decode_switch_type(ops.type);
    if (fmt.kind == SWITCH_INVALID) return fail("unknown switch table format");
    unsigned start = base + ops.table, end = base + ops.end;
    if (ops.table < SWITCH_OPERAND_BYTES || start < pc + len || end < start || end > here().end)
        return fail("switch table outside its function");
    auto next = tables.lower_bound(start);
    if (next != tables.end() && next->first < end) return fail("switch tables overlap");
    if (next != tables.begin() && std::prev(next)->second > start) return fail("switch tables overlap");
    jump_to(base + ops.deflt);
    const uint8_t* t = code + start;
    unsigned bytes = end - start;
    if (fmt.kind == SWITCH_DIRECT) {
        if (bytes < 4 || (bytes - 4) % SWITCH_DIRECT_ENTRY_SIZE) return fail("switch table size");
        for (unsigned i = 0; i < (bytes - 4) / SWITCH_DIRECT_ENTRY_SIZE; i++) {
            uint16_t off = read_u16(t + i * SWITCH_DIRECT_ENTRY_SIZE);
            if (off) jump_to((long)base + off);
        }
    } else {
        if (bytes % SWITCH_ENTRY_SIZE) return fail("switch table size");
        unsigned n = bytes / SWITCH_ENTRY_SIZE;
        for (unsigned i = 0; i < n; i++) {
            int32_t key = read_i32(t + i * SWITCH_ENTRY_SIZE);
            uint16_t off = read_u16(t + i * SWITCH_ENTRY_SIZE + 4);
            if (fmt.kind == SWITCH_STRINGS) {
                if (key != SWITCH_KEY_ZERO && (key < 0 || !string_ok((unsigned)key))) return fail("switch string");
                if (i > 0) {
                    int32_t prev = read_i32(t + (i - 1) * SWITCH_ENTRY_SIZE);
                    if (key == SWITCH_KEY_ZERO ||
                        (prev != SWITCH_KEY_ZERO && switch_string_order(p->strings[prev], p->strings[key]) >= 0))
                        return fail("switch strings out of order");
                }
                jump_to((long)base + off);
                continue;
            }
            if (i > 0 && read_i32(t + (i - 1) * SWITCH_ENTRY_SIZE) > key) return fail("switch keys out of order");
            if (off == SWITCH_RANGE_START) {
                if (i + 1 >= n) return fail("switch range without its end");
                continue;
            }
            jump_to((long)base + off);
        }
    }
    if (end > start) tables[start] = end;   // an empty table takes no room
    return true;
}

bool checker::check_function_constructor(unsigned pc, unsigned* len) {
    if (pc + 2 > here().end) return fail("instruction runs past its function");
    uint8_t kind = code[pc + 1] & (uint8_t)~FPK_NOT_BINDABLE;
    switch (kind) {
    case FPK_LOCAL:
    case FPK_EFUN:
    case FPK_SIMUL: {
        *len = 4;
        if (pc + 4 > here().end) return fail("instruction runs past its function");
        unsigned v = read_u16(code + pc + 2);
        if (kind == FPK_LOCAL) return v < num_function_indexes(p) || fail("function index out of range");
        if (kind == FPK_EFUN) return efun_ok((int)v);
        return (int)v < num_simuls || fail("simul_efun index out of range");
    }
    case FPK_FUNCTIONAL:
    case FPK_ANONYMOUS: {
        unsigned header = kind == FPK_FUNCTIONAL ? 5 : 6;
        if (pc + header > here().end) return fail("instruction runs past its function");
        unsigned body = read_u16(code + pc + header - 2);
        unsigned limit = kind == FPK_FUNCTIONAL ? PROG_MAX_FRAME_SLOTS : code[pc + 2] + code[pc + 3];
        if (body == 0 || pc + header + body > here().end) return fail("functional runs past its function");
        if (limit >= PROG_MAX_FRAME_SLOTS && kind == FPK_ANONYMOUS) return fail("too many locals");
        *len = header;
        // The body follows the header and is walked in line, in a frame of
        // its own.
        stack.push_back({pc + header + body, limit, next_id++});
        return true;
    }
    default:
        return fail("unknown kind of function pointer");
    }
}

bool checker::check_instruction(unsigned pc, unsigned* len) {
    uint8_t op = code[pc];
    const unsigned end = here().end;
    if (op >= NUM_MACHINE_INSTRS) {
        *len = 1;
        if (op > EFUN_LAST_ONE_BYTE || !efun_ok(op)) return fail("unknown efun");
        return args_fit(op, 1);
    }
    operand_format fmt = opcode_operand_format[op];
    if (fmt == OPF_FUNCTION) return check_function_constructor(pc, len);
    int fixed = opcode_operand_bytes[op];
    if (fixed != OPERANDS_VARIABLE)
        *len = 1 + (unsigned)fixed;
    else if (pc + 2 > end)
        return fail("instruction runs past its function");
    else if (op == OP_PUSH)
        *len = 2u + code[pc + 1];
    else
        *len = (code[pc + 1] & FOREACH_MAPPING) ? 4u : 3u;
    if (pc + *len > end) return fail("instruction runs past its function");
    const uint8_t* a = code + pc + 1;
    const unsigned at = pc + 1;
    switch (fmt) {
    case OPF_NONE:
        return op != OP_ZERO || fail("zero opcode");
    case OPF_RESERVED:
        return fail("reserved opcode");
    case OPF_PUSH:
        for (unsigned i = 0; i < a[0]; i++) {
            uint8_t item = a[1 + i];
            unsigned v = item & PUSH_MASK;
            switch (item & PUSH_WHAT) {
            case PUSH_STRING:
                if (!string_ok(v)) return false;
                break;
            case PUSH_GLOBAL:
                if (!global_ok(v)) return false;
                break;
            case PUSH_LOCAL:
                if (!local_ok(v)) return false;
                break;
            }
        }
        return true;
    case OPF_EFUN_PREFIX: {
        int code_ = EFUN_PREFIX_BASE + a[0];
        if (!efun_ok(code_)) return false;
        if (instrs[code_].max_args == -1) return fail("efun argument count");
        return args_fit(code_, op - OP_CALL_EFUN0);
    }
    case OPF_EFUNV: {
        int code_ = EFUN_PREFIX_BASE + a[1];
        if (!efun_ok(code_)) return false;
        bool ok = expanded || args_fit(code_, a[0]);
        expanded = false;
        return ok;
    }
    case OPF_STRING:
        return string_ok(read_u16(a));
    case OPF_SHORT_STRING:
        return string_ok(a[0]);
    case OPF_FORWARD:
    case OPF_CATCH:
        jump_to((long)at + read_u16(a));
        return true;
    case OPF_BACKWARD:
        jump_to((long)at - read_u16(a));
        return true;
    case OPF_FOREACH:
        if (a[0] & ~(FOREACH_LEFT_GLOBAL | FOREACH_RIGHT_GLOBAL | FOREACH_MAPPING)) return fail("foreach flags");
        if (a[0] & FOREACH_MAPPING) {
            if (!((a[0] & FOREACH_LEFT_GLOBAL) ? global_ok(a[1]) : local_ok(a[1]))) return false;
            return (a[0] & FOREACH_RIGHT_GLOBAL) ? global_ok(a[2]) : local_ok(a[2]);
        }
        return (a[0] & FOREACH_RIGHT_GLOBAL) ? global_ok(a[1]) : local_ok(a[1]);
    case OPF_LOOP_COND_LOCAL:
        jump_to((long)at + 2 - read_u16(a + 2));
        return local_ok(a[0]) && local_ok(a[1]);
    case OPF_LOOP_COND_NUMBER:
        jump_to((long)at + 5 - read_u16(a + 5));
        return local_ok(a[0]);
    case OPF_WHILE_DEC:
        jump_to((long)at + 1 - read_u16(a + 1));
        return local_ok(a[0]);
    case OPF_LOCAL:
        return local_ok(a[0]);
    case OPF_GLOBAL:
        return global_ok(a[0]);
    case OPF_CLASS:
        return a[0] < p->num_classes || fail("class index out of range");
    case OPF_EXPAND:
        expanded = true;
        return true;
    case OPF_SWITCH:
        return check_switch(pc, *len);
    case OPF_CALL:
        expanded = false;
        return read_u16(a) < num_function_indexes(p) || fail("function index out of range");
    case OPF_CALL_INHERITED:
        expanded = false;
        if (a[0] >= p->num_inherits) return fail("inherit index out of range");
        return read_u16(a + 1) < num_function_indexes(p->inherits[a[0]].prog) || fail("function index out of range");
    case OPF_SIMUL_EFUN:
        expanded = false;
        return (int)read_u16(a) < num_simuls || fail("simul_efun index out of range");
    case OPF_COUNT16:
        expanded = false;
        return true;
    default:   // numbers, bytes, member numbers (checked when run), counts
        return true;
    }
}

bool ends_flow(uint8_t op) {
    return op == OP_RETURN || op == OP_RETURN_ZERO || op == OP_BRANCH || op == OP_BBRANCH;
}

bool checker::walk() {
    // The functions: each own function with code starts a stretch that
    // ends where the next one starts.  Its frame is the smallest of the
    // entries starting there.  Entries without a body (only declared, or
    // only called) are never run; their address is whatever the compiler
    // left there (0 for a prototype), so their frame says nothing about
    // the code at that address.
    std::map<unsigned, unsigned> starts;   // address -> local limit
    for (unsigned j = 0; j < p->num_own_functions; j++) {
        const function_entry& e = p->functions[j];
        uint16_t flags = p->func_flags[p->inherited_function_count + j];
        if (flags & (FUNC_UNDEFINED | FUNC_PROTOTYPE | FUNC_ALIAS)) continue;
        if (e.address >= size) return fail("function address");
        unsigned frame = (unsigned)e.num_args + e.num_locals;
        auto it = starts.find(e.address);
        starts[e.address] = it == starts.end() ? frame : std::min(it->second, frame);
    }
    if (size && (starts.empty() || starts.begin()->first != 0)) return fail("code outside every function");
    owner.assign(size, -1);
    unsigned pc = 0;
    uint8_t last_op = OP_RETURN;
    for (auto f = starts.begin(); f != starts.end(); ++f) {
        auto next = std::next(f);
        unsigned fend = next == starts.end() ? size : next->first;
        stack.assign(1, context{fend, f->second, next_id++});
        expanded = false;
        pc = f->first;
        while (pc < fend) {
            while (stack.size() > 1 && pc == here().end) {
                if (!ends_flow(last_op)) return fail("functional does not end with a return");
                stack.pop_back();
            }
            if (stack.size() > 1 && pc > here().end) return fail("instruction runs past its functional");
            auto table = tables.find(pc);
            if (table != tables.end()) {
                if (!ends_flow(last_op)) return fail("code runs into a switch table");
                pc = table->second;
                continue;
            }
            auto after = tables.upper_bound(pc);
            owner[pc] = here().id;
            unsigned len = 0;
            if (!check_instruction(pc, &len)) return false;
            last_op = code[pc];
            if (after != tables.end() && pc + len > after->first) return fail("instruction overlaps a switch table");
            pc += len;
        }
        while (stack.size() > 1 && pc == here().end) stack.pop_back();
        if (stack.size() > 1 || pc != fend) return fail("functional runs past its function");
        if (!ends_flow(last_op)) return fail("function does not end with a return or branch");
    }
    for (const auto& j : jumps)
        if (owner[j.first] != j.second) return fail("jump to no instruction of its function");
    return true;
}

}  // namespace

const char* verify_program_code(const program* prog, int num_simul_efuns) {
    checker c{prog, num_simul_efuns, prog->code, prog->code_size, {}, {}, {}, {}, 0, false, nullptr};
    if (!c.walk()) return c.fault ? c.fault : "bad code";
    return nullptr;
}
