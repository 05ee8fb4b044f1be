// Tests of the bytecode encoding: opcode table, operand round trips,
// branch offsets, switch tables and instruction lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vm/opcodes.h"

// Pins the bytecode format down to its single bytes, because stored numbers, operand widths and
// type bytes have to agree between whatever writes an instruction and whatever decodes it. Values
// are written into small buffers and then read back through the matching reader, target or lookup
// function. The sorted switch tests get their buffers from make_sorted, while the direct table and
// the instruction rows are laid out by hand. The tests share no state and can run in whatever
// order.
TEST(ProgOpcodes, NumbersAndNamesOfTheTable) {
    struct Case { int code; const char* name; int operands; };
    const Case cases[] = {
        {OP_POP, "pop", 0},           {OP_CALL_EFUNV, "efun7", 2},   {OP_SHORT_INT, "efun8", 2},
        {OP_NUMBER, "number", 4},     {OP_NBYTE, "-byte", 1},        {OP_STRING, "string", 2},
        {OP_BRANCH, "branch", 2},     {OP_BBRANCH_LT, "bbranch_lt", 2},
        {OP_LOOP_COND_LOCAL, "loop_cond_local", 4}, {OP_LOOP_COND_NUMBER, "loop_cond_number", 7},
        {OP_WHILE_DEC, "while_dec", 3}, {OP_LOR, "||", 2},          {OP_SWITCH, "switch", 7},
        {OP_CALL, "call", 3},         {OP_CALL_INHERITED, "call_inherited", 4},
        {OP_INC, "inc(x)", 0},        {OP_VOID_ASSIGN_LOCAL, "(void)assign_local", 1},
        {OP_SUBTRACT, "subtract", 0}, {OP_FUNCTION_CONSTRUCTOR, "(::)", OPERANDS_VARIABLE},
        {OP_SIMUL_EFUN, "simul_efun", 3}, {OP_EXPAND_VARARGS, "expand_varargs", 1},
        {OP_TYPE_CHECK, "efun119", 0}, {OP_ZERO, "efun0", 0},
    };
    // The trace prints the opcode number, so a failing row can be found although all rows share
    // the same two checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Some rows expect a name built from the number, such as "efun8" for OP_SHORT_INT, so
        // giving one of those opcodes a real name means changing its row here.
        EXPECT_STREQ(query_instr_name(c.code), c.name);
        // The count leaves out the opcode byte itself: OP_NUMBER has 4 operand bytes, and the
        // length test below expects 5 for the whole instruction. OPERANDS_VARIABLE marks an
        // instruction whose size depends on its own operands.
        EXPECT_EQ(opcode_operand_bytes[c.code], c.operands);
    }
    // Fixed numbers the format depends on.
    EXPECT_EQ(OP_PUSH, 2);
    EXPECT_EQ(OP_FOREACH, 30);
    EXPECT_EQ(OP_CATCH, 39);
    EXPECT_EQ(OP_RETURN, 46);
    EXPECT_EQ(OP_ASSIGN, 95);
    EXPECT_EQ(OP_ADD, 99);
    EXPECT_EQ(OP_COMPL, 111);
    EXPECT_EQ(OP_TYPE_CHECK, 119);
    // Efun names come from the efun table; internal rows lose their "_".
    EXPECT_STREQ(query_instr_name(225), "call_other");
    // Code 120 follows directly on OP_TYPE_CHECK at 119, so an internal opcode added at the end of
    // that range would collide with an efun number.
    EXPECT_STREQ(query_instr_name(120), "to_int");
    EXPECT_STREQ(query_instr_name(230), "explode");
    // A number without a name still yields printable text, and that includes a negative one, so
    // the index has to be checked at both ends before the table is read.
    EXPECT_STREQ(query_instr_name(400), "efun400");
    EXPECT_STREQ(query_instr_name(-1), "efun-1");
}

TEST(ProgOpcodes, OperandRoundTrips) {
    uint8_t buf[8];
    // The values sit on both sides of the byte boundary (0xff, 0x100) and of the sign bit (0x7fff,
    // 0x8000), where a swapped byte or an unwanted sign extension would show.
    for (uint16_t v : {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff}) {
        write_u16(buf, v);
        EXPECT_EQ(read_u16(buf), v);
        EXPECT_EQ(buf[0], v & 0xff);   // little-endian
    }
    // -1 is stored as 0xffff and must come back as -1, not as 65535, so the reader has to restore
    // the sign.
    for (int16_t v : {(int16_t)0, (int16_t)-1, (int16_t)-32768, (int16_t)32767}) {
        write_i16(buf, v);
        EXPECT_EQ(read_i16(buf), v);
    }
    for (int32_t v : {0, 1, -1, 255, 256, -256, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), 0x12345678}) {
        // An operand follows a one-byte opcode and can start at an odd address, so the accessors
        // must not rely on alignment.
        write_i32(buf + 1, v);   // unaligned
        EXPECT_EQ(read_i32(buf + 1), v);
    }
    // A round trip would also pass with a consistent but wrong byte order. Looking at the raw
    // bytes fixes it: 0x12345678 is stored as 78 56 34 12.
    write_u32(buf, 0x12345678);
    EXPECT_EQ(buf[0], 0x78);
    EXPECT_EQ(buf[3], 0x12);
    for (float f : {0.0f, -0.0f, 1.5f, -3.25e10f, std::numeric_limits<float>::infinity()}) {
        write_real(buf + 3, f);
        float back = read_real(buf + 3);
        // 0.0f and -0.0f compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(f));
        EXPECT_EQ(back, f);
    }
    // A NaN is unequal to itself, so it cannot go through the loop above and is tested with isnan.
    write_real(buf, std::nanf(""));
    EXPECT_TRUE(std::isnan(read_real(buf)));
}

TEST(ProgOpcodes, BranchOffsets) {
    std::vector<uint8_t> code(70000);
    uint16_t op;
    // Forward: from the offset's own first byte.
    ASSERT_TRUE(encode_forward_offset(10, 110, &op));
    // The stored distance is 110 - 10 = 100. The opcode byte before the offset plays no part in
    // it, so the emitter and the interpreter must both measure from position 10.
    write_u16(&code[10], op);
    EXPECT_EQ(forward_target(&code[10]), &code[110]);
    // 0xffff is the longest distance that 16 bits can hold, and it must still be accepted.
    ASSERT_TRUE(encode_forward_offset(0, 0xffff, &op));
    EXPECT_EQ(op, 0xffff);
    // Backward.
    ASSERT_TRUE(encode_backward_offset(500, 20, &op));
    // The distance is stored as the positive number 500 - 20 = 480 and subtracted by
    // backward_target, so the same 16 bits mean different places in the two directions.
    write_u16(&code[500], op);
    EXPECT_EQ(backward_target(&code[500]), &code[20]);
    // Out of range or the wrong way: refused, low bits kept.
    EXPECT_FALSE(encode_forward_offset(0, 0x10005, &op));
    // 0x10005 cut to 16 bits is 5. The output is written even on failure, so a caller has to look
    // at the returned bool and not at op.
    EXPECT_EQ(op, 5);
    EXPECT_FALSE(encode_forward_offset(10, 5, &op));
    EXPECT_FALSE(encode_backward_offset(5, 10, &op));
    // A distance of 0x10000 is one more than fits, in the backward direction too.
    EXPECT_FALSE(encode_backward_offset(0x10000, 0, &op));
}

TEST(ProgOpcodes, PushItems) {
    // An item packs its kind into the top two bits and its value into the low six: 0x40 for a
    // number plus 5 gives 0x45. The largest value is therefore 63, as in the next line, where 0xc0
    // + 63 gives 0xff.
    EXPECT_EQ(push_item(PUSH_NUMBER, 5), 0x45);
    EXPECT_EQ(push_item(PUSH_LOCAL, 63), 0xff);
    EXPECT_EQ(push_item(PUSH_GLOBAL, 0), 0x80);
    EXPECT_EQ(push_item(PUSH_STRING, 7), 0x07);
    // PUSH_WHAT leaves the kind in its high bits, so the result compares directly with the PUSH_
    // constants without a shift.
    EXPECT_EQ(0x45 & PUSH_WHAT, PUSH_NUMBER);
    EXPECT_EQ(0xff & PUSH_MASK, 63);
}

TEST(ProgOpcodes, InstructionLengths) {
    struct Case { std::vector<uint8_t> code; unsigned len; };
    // The expected length counts the opcode. OP_PUSH with count 3 takes 1 + 1 + 3 = 5 bytes, and a
    // functional with a 2-byte body takes 5 + 2 = 7. OP_SWITCH stays at 8 because its table is not
    // part of the instruction.
    const Case cases[] = {
        {{OP_POP}, 1},
        {{OP_PUSH, 3, 0x41, 0xc0, 0x02}, 5},
        {{OP_NUMBER, 1, 2, 3, 4}, 5},
        {{OP_FOREACH, 0, 1}, 3},
        {{OP_FOREACH, FOREACH_MAPPING | FOREACH_LEFT_GLOBAL, 1, 2}, 4},
        {{OP_FUNCTION_CONSTRUCTOR, FPK_LOCAL, 0, 0}, 4},
        {{OP_FUNCTION_CONSTRUCTOR, FPK_EFUN, 230, 0}, 4},
        {{OP_FUNCTION_CONSTRUCTOR, FPK_FUNCTIONAL, 1, 2, 0, OP_CONST1, OP_RETURN}, 7},
        {{OP_FUNCTION_CONSTRUCTOR, FPK_FUNCTIONAL | FPK_NOT_BINDABLE, 0, 1, 0, OP_RETURN_ZERO}, 6},
        {{OP_FUNCTION_CONSTRUCTOR, FPK_ANONYMOUS, 1, 2, 1, 0, OP_RETURN_ZERO}, 7},
        {{OP_LOOP_COND_NUMBER, 0, 1, 2, 3, 4, 5, 6}, 8},
        {{OP_CALL_INHERITED, 0, 1, 0, 2}, 5},
        {{OP_SWITCH, 0xfe, 7, 0, 9, 0, 11, 0}, 8},
        {{129}, 1},
        {{OP_CALL_EFUNV, 3, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.code[0]);
        // The function gets a pointer and no size, so a row has to contain all the bytes from
        // which the length is worked out.
        EXPECT_EQ(instruction_length(c.code.data()), c.len);
    }
}

// Builds a switch instruction's operands and table in a code buffer: the
// type byte at position 0, table right after the operands, code offsets as
// given.  Returns the buffer.
struct built_switch {
    std::vector<uint8_t> code;
    // The pointer goes stale when code is resized or the struct goes away, so the struct must
    // outlive the lookups made on it.
    const uint8_t* base() const { return code.data(); }
};

// The entries are written in the order given and are not sorted here. The caller must pass them in
// search order: ascending for numbers, label 0 and then text order for strings.
static built_switch make_sorted(bool strings, const std::vector<std::pair<int32_t, uint16_t>>& entries,
                                uint16_t deflt) {
    built_switch s;
    unsigned table = SWITCH_OPERAND_BYTES;
    unsigned end = table + (unsigned)entries.size() * SWITCH_ENTRY_SIZE;
    s.code.resize(end);
    s.code[0] = switch_sorted_type(strings, (unsigned)entries.size());
    write_u16(&s.code[1], (uint16_t)table);
    // The end position must fit 16 bits. With six-byte entries the largest table built here, 10000
    // entries, ends at 7 + 60000 = 60007.
    write_u16(&s.code[3], (uint16_t)end);
    write_u16(&s.code[5], deflt);
    for (size_t i = 0; i < entries.size(); i++) {
        // An entry is a 4-byte key followed by a 2-byte code offset, which is why the offset goes
        // to position 4 of the entry.
        write_i32(&s.code[table + i * SWITCH_ENTRY_SIZE], entries[i].first);
        write_u16(&s.code[table + i * SWITCH_ENTRY_SIZE + 4], entries[i].second);
    }
    return s;
}

TEST(ProgOpcodes, SwitchTypeBytes) {
    // One nibble is 0xf and the other holds the rounded-down base-2 logarithm of the entry count.
    // Numbers have the 0xf on top, strings at the bottom: 2 numbers give 0xf1, 4 strings give
    // 0x2f.
    EXPECT_EQ(switch_sorted_type(false, 1), 0xf0);
    EXPECT_EQ(switch_sorted_type(false, 2), 0xf1);
    EXPECT_EQ(switch_sorted_type(true, 4), 0x2f);
    // An empty table has no logarithm and gets 0, the same byte as a string table with one entry.
    EXPECT_EQ(switch_sorted_type(true, 0), 0x0f);
    EXPECT_EQ(switch_sorted_type(false, 4095), 0xfb);
    EXPECT_EQ(switch_sorted_type(false, 8191), 0xfc);
    // Tables of 8192 entries and more have a format of their own.
    EXPECT_EQ(switch_sorted_type(false, 8192), 0xfd);
    EXPECT_EQ(switch_sorted_type(true, 10922), 0xdf);
    // 16384 entries would need the logarithm 14 and so the byte 0xfe, which already means a direct
    // table. The result 0 reports that no type byte exists for this size.
    EXPECT_EQ(switch_sorted_type(false, 16384), 0);
    EXPECT_EQ(decode_switch_type(0xfd).kind, SWITCH_NUMBERS);
    EXPECT_EQ(decode_switch_type(0xfd).log2, 13u);
    EXPECT_EQ(decode_switch_type(0xdf).kind, SWITCH_STRINGS);
    EXPECT_EQ(decode_switch_type(0xfe).kind, SWITCH_DIRECT);
    EXPECT_EQ(decode_switch_type(0xff).kind, SWITCH_INVALID);
    // 0xef would be a string table with logarithm 14, which is refused just as for numbers. 0x3e
    // in the next line has no 0xf nibble at all and so belongs to neither kind.
    EXPECT_EQ(decode_switch_type(0xef).kind, SWITCH_INVALID);
    EXPECT_EQ(decode_switch_type(0x3e).kind, SWITCH_INVALID);
}

TEST(ProgOpcodes, SwitchDirectTable) {
    // Values 5..8; slot 7 is empty (offset 0) and goes to the default.
    std::vector<uint8_t> code(7 + 4 * 2 + 4);
    // The layout is 7 operand bytes, four 2-byte slots at 7 to 14 and the lowest case value at 15
    // to 18, which makes 19 bytes.
    code[0] = SWITCH_TYPE_DIRECT;
    write_u16(&code[1], 7);
    write_u16(&code[3], (uint16_t)code.size());
    write_u16(&code[5], 999);
    const uint16_t slots[] = {100, 101, 0, 103};
    for (int i = 0; i < 4; i++) write_u16(&code[7 + 2 * i], slots[i]);
    // The lowest value stands after the slots. A lookup takes the slot numbered v - 5, so 8 reads
    // slot 3 and gets 103.
    write_i32(&code[15], 5);
    struct Case { int32_t v; uint16_t off; };
    // 4 and 9 lie just outside the slots on either side. For the smallest int32_t, v - 5 does not
    // fit 32 bits, so the bounds must hold without relying on that difference.
    const Case cases[] = {{5, 100}, {6, 101}, {7, 999}, {8, 103}, {4, 999}, {9, 999},
                          {std::numeric_limits<int32_t>::min(), 999},
                          {std::numeric_limits<int32_t>::max(), 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(switch_lookup_number(code.data(), c.v), c.off);
    }
}

TEST(ProgOpcodes, SwitchSortedNumbersWithRanges) {
    // -10, 1..5 (range), 7, 100..200 (range), 2^31-1.
    auto s = make_sorted(false,
                         {{-10, 20}, {1, SWITCH_RANGE_START}, {5, 21}, {7, 22}, {100, SWITCH_RANGE_START},
                          {200, 23}, {std::numeric_limits<int32_t>::max(), 24}},
                         99);
    struct Case { int32_t v; uint16_t off; };
    // A range takes two entries: its start carries SWITCH_RANGE_START, and the entry after it
    // holds the upper end and the real offset. Looking up 3 lands between keys 1 and 5 and gives
    // 21. Looking up 1 hits the marker itself and must also give 21, not the marker.
    const Case cases[] = {{-10, 20}, {-11, 99}, {0, 99}, {1, 21}, {3, 21}, {5, 21}, {6, 99}, {7, 22},
                          {8, 99}, {100, 23}, {150, 23}, {200, 23}, {201, 99},
                          {std::numeric_limits<int32_t>::max(), 24},
                          {std::numeric_limits<int32_t>::min(), 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(switch_lookup_number(s.base(), c.v), c.off);
    }
}

TEST(ProgOpcodes, SwitchSortedNumbersEverySize) {
    // Every key found and every gap missed, for sizes around the powers of
    // two, including a table of more than 8192 entries.
    for (unsigned n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 31u, 32u, 33u, 8191u, 8192u, 8193u, 10000u}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<int32_t, uint16_t>> e;
        // Keys are three apart, starting -50, -47, -44, so the numbers next to a key are never
        // keys themselves. Offsets start at 10 and cannot be mistaken for the default 7.
        for (unsigned i = 0; i < n; i++) e.push_back({(int32_t)(i * 3) - 50, (uint16_t)(10 + i % 50000)});
        auto s = make_sorted(false, e, 7);
        ASSERT_NE(s.code[0], 0);
        ASSERT_EQ(decode_switch_type(s.code[0]).kind, SWITCH_NUMBERS);
        bool ok = true;
        // Results are collected in one flag and the loop stops at the first miss, so a broken
        // search gives one failure per size instead of thousands.
        for (unsigned i = 0; i < n && ok; i++) {
            int32_t key = (int32_t)(i * 3) - 50;
            ok = switch_lookup_number(s.base(), key) == 10 + i % 50000 &&
                 switch_lookup_number(s.base(), key + 1) == 7 && switch_lookup_number(s.base(), key - 1) == 7;
        }
        EXPECT_TRUE(ok);
        // The last key is 3n - 53, so 3n + 100 lies well past the end of the table and must give
        // the default.
        EXPECT_EQ(switch_lookup_number(s.base(), (int32_t)(n * 3) + 100), 7);
    }
}

TEST(ProgOpcodes, SwitchStrings) {
    char s_apple[] = "apple", s_pear[] = "pear", s_fig[] = "fig", s_kiwi[] = "kiwi";
    // A string label's key is its index in this array, whose order differs from the text order.
    // The search therefore has to compare the texts behind the keys, not the keys.
    char* strings[] = {s_pear, s_apple, s_kiwi, s_fig};
    // Sorted: label 0 first, then by text: apple(1) fig(3) kiwi(2) pear(0).
    auto s = make_sorted(true, {{SWITCH_KEY_ZERO, 40}, {1, 41}, {3, 42}, {2, 43}, {0, 44}}, 9);
    EXPECT_EQ(decode_switch_type(s.code[0]).kind, SWITCH_STRINGS);
    struct Case { const char* str; bool zero; uint16_t off; };
    // "appl" is a prefix of a label and must not match it. The empty string is a string like the
    // others and goes to the default, while the number 0 comes with a null pointer and the flag
    // set and finds label 0.
    const Case cases[] = {{"apple", false, 41}, {"fig", false, 42}, {"kiwi", false, 43}, {"pear", false, 44},
                          {"", false, 9},       {"banana", false, 9}, {"zzz", false, 9}, {"appl", false, 9},
                          {nullptr, true, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str ? c.str : "0");
        EXPECT_EQ(switch_lookup_string(s.base(), c.str, c.zero, strings, 4), c.off);
    }
    // Without a label 0, the number 0 goes to the default.
    auto t = make_sorted(true, {{1, 41}, {0, 44}}, 9);
    EXPECT_EQ(switch_lookup_string(t.base(), nullptr, true, strings, 4), 9);
    EXPECT_EQ(switch_lookup_string(t.base(), "pear", false, strings, 4), 44);
    // A key outside the string table never matches and never reads past it.
    auto bad = make_sorted(true, {{1, 41}, {70, 44}}, 9);
    // Key 70 has no string among the four. The search for "pear" meets it and ends at the default,
    // while "apple" in the same table is still found, so one bad entry does not spoil the rest.
    EXPECT_EQ(switch_lookup_string(bad.base(), "pear", false, strings, 4), 9);
    EXPECT_EQ(switch_lookup_string(bad.base(), "apple", false, strings, 4), 41);
}
