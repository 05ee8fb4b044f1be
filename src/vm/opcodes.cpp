// vm/opcodes.cpp - instruction names, switch table search, instruction
// lengths.
#include "vm/opcodes.h"

#include <cstdio>

#include "vm/efun_table.h"

const char* query_instr_name(int code) {
    if (code >= 0 && code < NUM_INSTRS) {
        const char* name = instrs[code].name;
        if (name) return name[0] == '_' ? name + 1 : name;
    }
    // Unnamed codes print as "efun" and the number; one static text per
    // call is enough because callers copy it into their message at once.
    static char buf[24];
    std::snprintf(buf, sizeof buf, "efun%d", code);
    return buf;
}

void int_add_instr_name(const char* name, int code, int type) {
    if (code < 0 || code >= NUM_MACHINE_INSTRS) return;
    instrs[code].name = name;
    instrs[code].ret_type = (int16_t)type;
}

// The largest entry index whose key is <= value (or -1), probing entry
// 2^k - 1 first and halving the step, never past the last entry.
template <typename Less>
static int sorted_floor(unsigned k, unsigned n, Less key_le_value) {
    int i = -1;
    for (unsigned step = 1u << k; step; step >>= 1)
        if (i + (int)step < (int)n && key_le_value((unsigned)(i + (int)step))) i += (int)step;
    return i;
}

static inline int32_t entry_key(const uint8_t* table, unsigned i) { return read_i32(table + i * SWITCH_ENTRY_SIZE); }
static inline uint16_t entry_offset(const uint8_t* table, unsigned i) {
    return read_u16(table + i * SWITCH_ENTRY_SIZE + 4);
}

// Resolves a floor hit in a sorted table: an exact key jumps to its target
// (a range start to the next entry's), a value strictly inside a range to
// the range's target, anything else to the default.
static uint16_t resolve_sorted_hit(const uint8_t* table, unsigned n, int i, bool exact, uint16_t deflt) {
    if (i < 0) return deflt;
    uint16_t off = entry_offset(table, (unsigned)i);
    if (off == SWITCH_RANGE_START) {
        if ((unsigned)i + 1 >= n) return deflt;   // malformed: a range without its end
        return entry_offset(table, (unsigned)i + 1);
    }
    return exact ? off : deflt;
}

uint16_t switch_lookup_number(const uint8_t* base, int32_t value) {
    switch_operands ops = read_switch_operands(base);
    const uint8_t* table = base + ops.table;
    unsigned n = switch_table_entries(ops);
    if (ops.type == SWITCH_TYPE_DIRECT) {
        int32_t minval = read_i32(base + ops.end - 4);
        int64_t slot = (int64_t)value - minval;
        if (slot < 0 || slot >= (int64_t)n) return ops.deflt;
        uint16_t off = read_u16(table + slot * SWITCH_DIRECT_ENTRY_SIZE);
        return off ? off : ops.deflt;
    }
    switch_format fmt = decode_switch_type(ops.type);
    int i = sorted_floor(fmt.log2, n, [&](unsigned e) { return entry_key(table, e) <= value; });
    return resolve_sorted_hit(table, n, i, i >= 0 && entry_key(table, (unsigned)i) == value, ops.deflt);
}

uint16_t switch_lookup_string(const uint8_t* base, const char* str, bool is_zero, char* const* strings,
                              unsigned num_strings) {
    switch_operands ops = read_switch_operands(base);
    const uint8_t* table = base + ops.table;
    unsigned n = switch_table_entries(ops);
    if (is_zero) {
        // The label 0 sorts before every string: it can only be entry 0.
        if (n > 0 && entry_key(table, 0) == SWITCH_KEY_ZERO) return entry_offset(table, 0);
        return ops.deflt;
    }
    switch_format fmt = decode_switch_type(ops.type);
    // Compare the value with an entry's string: the label 0 is below all.
    auto cmp_entry = [&](unsigned e) {
        int32_t key = entry_key(table, e);
        if (key < 0) return -1;
        if ((unsigned)key >= num_strings || !strings[key]) return 1;   // damaged table: never matches
        return switch_string_order(strings[key], str);
    };
    int i = sorted_floor(fmt.log2, n, [&](unsigned e) { return cmp_entry(e) <= 0; });
    return resolve_sorted_hit(table, n, i, i >= 0 && cmp_entry((unsigned)i) == 0, ops.deflt);
}

unsigned instruction_length(const uint8_t* pc) {
    uint8_t op = pc[0];
    if (op >= NUM_MACHINE_INSTRS) return 1;
    int fixed = opcode_operand_bytes[op];
    if (fixed != OPERANDS_VARIABLE) return 1 + (unsigned)fixed;
    switch (op) {
    case OP_PUSH:
        return 2 + pc[1];
    case OP_FOREACH:
        return (pc[1] & FOREACH_MAPPING) ? 4 : 3;
    case OP_FUNCTION_CONSTRUCTOR:
        switch (pc[1] & ~FPK_NOT_BINDABLE) {
        case FPK_FUNCTIONAL:
            return 5 + read_u16(pc + 3);
        case FPK_ANONYMOUS:
            return 6 + read_u16(pc + 4);
        default:
            return 4;
        }
    }
    return 1;
}
