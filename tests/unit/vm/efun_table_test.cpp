// Tests of the efun table: rows, codes, instruction entries, dispatch.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vm/efun_table.h"

// Checks that the tables describing the efuns agree with each other. A visible name leads through
// lookup_efun_row to a row of predefs, and a code leads through efun_base_row to the one row that
// isn't an alias; the instrs entry for a code must repeat that base row. Aliases share a code with
// their base row but can differ in such things as the default argument or the types. The later
// tests follow the argument type lists and turn calls into bytes and back. The tests just read the
// shared tables, so their order doesn't matter.
TEST(ProgEfunTable, EveryCodeHasOneBaseRowAndARoutine) {
    std::set<int> base_codes;
    std::set<std::string> names;
    int aliases = 0, internal = 0;
    for (int r = 0; r < NUM_EFUN_ROWS; r++) {
        const efun_row& row = predefs[r];
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.code, EFUN_FIRST_CODE);
        EXPECT_LE(row.code, EFUN_LAST_CODE);
        // A row is marked as an alias in its flags, so the alias bit must not remain in the code,
        // which is used as an index elsewhere.
        EXPECT_EQ(row.code & EFUN_ALIAS_BIT, 0);
        if (row.flags & EFUN_ROW_ALIAS) {
            aliases++;
            // An alias has no instruction entry of its own, so its code must lead to a base row.
            EXPECT_EQ(efun_base_row(row.code) >= 0, true);
        } else {
            EXPECT_TRUE(base_codes.insert(row.code).second) << "two base rows for one code";
        }
        // Internal rows are left out of the name check because they can repeat a visible name, as
        // call_other does.
        if (row.flags & EFUN_ROW_INTERNAL) internal++;
        else EXPECT_TRUE(names.insert(row.name).second) << "visible name twice";
        // A maximum of -1 stands for no upper limit, so it is exempt from the comparison with the
        // minimum.
        EXPECT_TRUE(row.max_args == -1 || row.max_args >= row.min_args);
        // A call of a one-byte efun is just its opcode, with no place for an argument count, so
        // the count has to be fixed at one.
        if (row.code <= EFUN_LAST_ONE_BYTE) {
            EXPECT_EQ(row.min_args, 1);
            EXPECT_EQ(row.max_args, 1);
        }
    }
    EXPECT_EQ((int)base_codes.size(), NUM_EFUNS);
    EXPECT_EQ(internal, 6);
    EXPECT_EQ(aliases, NUM_EFUN_ROWS - NUM_EFUNS);
    // The dispatch table is indexed from 0 and not by code; an empty slot would be a call through
    // a null pointer.
    for (int i = 0; i < NUM_EFUNS; i++) EXPECT_NE(efun_table[i], nullptr);
}

TEST(ProgEfunTable, SignaturesOfSampleRows) {
    // The fields m1 and m2 are the type masks of the first two arguments, and deflt is the value
    // for an omitted argument, or DEFAULT_NONE.
    struct Case { const char* name; int code; int min, max; int result; int deflt; uint16_t m1, m2; };
    // Pairs such as find_object and load_object share code 254 and differ in the default, 0
    // against 1, which is how one routine can tell them apart.
    const Case cases[] = {
        {"this_player", 122, 1, 1, TYPE_OBJECT, 0, 0x2, EFUN_MASK_ANY},
        {"this_interactive", 122, 1, 1, TYPE_OBJECT, 1, 0x2, EFUN_MASK_ANY},
        {"all_previous_objects", 123, 1, 1, TYPE_OBJECT | TYPE_MOD_ARRAY, -1, 0x2, EFUN_MASK_ANY},
        {"strlen", 125, 1, 1, TYPE_NUMBER, DEFAULT_NONE, 0x4, EFUN_MASK_ANY},
        {"sizeof", 125, 1, 1, TYPE_NUMBER, DEFAULT_NONE, EFUN_MASK_ANY, EFUN_MASK_ANY},
        {"all_inventory", 130, 1, 1, TYPE_OBJECT | TYPE_MOD_ARRAY, DEFAULT_THIS_OBJECT, 0x10, EFUN_MASK_ANY},
        {"destruct", 126, 1, 1, TYPE_NOVALUE, DEFAULT_THIS_OBJECT, 0x10, EFUN_MASK_ANY},
        {"call_other", 225, 2, -1, TYPE_ANY, DEFAULT_NONE, 0x4 | 0x8 | 0x10, 0x4 | 0x8},
        {"clone_object", 228, 1, -1, TYPE_OBJECT, DEFAULT_NONE, 0x4, EFUN_MASK_ANY},
        {"explode", 230, 2, 2, TYPE_STRING | TYPE_MOD_ARRAY, DEFAULT_NONE, 0x4, 0x4},
        {"member_array", 233, 2, 4, TYPE_NUMBER, DEFAULT_NONE, EFUN_MASK_ANY, 0x4 | 0x8},
        {"find_object", 254, 2, 2, TYPE_OBJECT, 0, 0x4, 0x2},
        {"load_object", 254, 2, 2, TYPE_OBJECT, 1, 0x4, 0x2},
        {"tell_room", 237, 2, 3, TYPE_NOVALUE, DEFAULT_NONE, 0x4 | 0x10, 0x2 | 0x4 | 0x10 | 0x80},
        {"read_buffer", 263, 1, 3, TYPE_ANY, DEFAULT_NONE, 0x4 | 0x100, 0x2},
        {"filter_mapping", 305, 2, -1, TYPE_MAPPING, DEFAULT_NONE, 0x20, 0x4 | 0x40},
        {"shadow", 288, 2, 2, TYPE_OBJECT, 1, 0x10, 0x2},
        {"pow", 351, 2, 2, TYPE_REAL, DEFAULT_NONE, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int r = lookup_efun_row(c.name);
        // A failed lookup is negative, so the test must stop here before the result is used as an
        // index.
        ASSERT_GE(r, 0);
        const efun_row& row = predefs[r];
        EXPECT_EQ(row.code, c.code);
        EXPECT_EQ(row.min_args, c.min);
        EXPECT_EQ(row.max_args, c.max);
        EXPECT_EQ(row.result_type, c.result);
        EXPECT_EQ(row.default_arg, c.deflt);
        EXPECT_EQ(row.type[0], c.m1);
        EXPECT_EQ(row.type[1], c.m2);
    }
    // Internal rows are not visible names.
    EXPECT_LT(lookup_efun_row("_call_other"), 0);
    // Hidden internal names and unknown names give the same negative result.
    EXPECT_LT(lookup_efun_row("new"), 0);
    EXPECT_LT(lookup_efun_row("no_such_efun"), 0);
}

// Each global holds a row index into predefs. Such rows can't be found by lookup_efun_row as
// internal ones, so these globals are how they are reached.
TEST(ProgEfunTable, InternalRowsAndTheirGlobals) {
    struct Case { int row; const char* name; int code; };
    const Case cases[] = {{to_int_efun, "to_int", 120},       {to_float_efun, "to_float", 121},
                          {arrow_efun, "call_other", 225},    {evaluate_efun, "evaluate", 226},
                          {this_efun, "this_object", 227},    {new_efun, "new", 228}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.row, 0);
        EXPECT_STREQ(predefs[c.row].name, c.name);
        EXPECT_EQ(predefs[c.row].code, c.code);
        EXPECT_TRUE(predefs[c.row].flags & EFUN_ROW_INTERNAL);
        // Being no alias makes the internal row the base row of its code. That is why code 228
        // prints as "new" below, though clone_object has the same code.
        EXPECT_FALSE(predefs[c.row].flags & EFUN_ROW_ALIAS);
    }
    // The instruction entries keep the underscore; names printed skip it.
    EXPECT_STREQ(instrs[225].name, "_call_other");
    EXPECT_STREQ(query_instr_name(228), "new");
    // _call_other's result is unknown, its visible twin's mixed.
    EXPECT_EQ(predefs[arrow_efun].result_type, TYPE_UNKNOWN);
    EXPECT_EQ(predefs[lookup_efun_row("call_other")].result_type, TYPE_ANY);
}

TEST(ProgEfunTable, InstructionEntriesComeFromBaseRows) {
    for (int code = EFUN_FIRST_CODE; code <= EFUN_LAST_CODE; code++) {
        SCOPED_TRACE(code);
        int r = efun_base_row(code);
        ASSERT_GE(r, 0);
        const instr_entry& e = instrs[code];
        EXPECT_EQ(e.min_args, predefs[r].min_args);
        EXPECT_EQ(e.max_args, predefs[r].max_args);
        EXPECT_EQ(e.default_arg, predefs[r].default_arg);
        // Equal indexes mean that the entry and the row refer to the same run of argument types.
        EXPECT_EQ(e.arg_index, predefs[r].arg_index);
        for (int a = 0; a < EFUN_MAX_CHECKED_ARGS; a++) EXPECT_EQ(e.type[a], predefs[r].type[a]);
    }
    // this_player's entry has its own default 0, not this_interactive's 1.
    EXPECT_EQ(instrs[122].default_arg, 0);
}

// The type lists are compared in order as well as in content.
TEST(ProgEfunTable, ArgumentTypeLists) {
    auto list = [](int r, int a) {
        std::vector<int> out;
        // A list ends at a zero entry, so an argument position without types gives an empty
        // vector.
        for (const uint16_t* p = efun_arg_list(r, a); *p; p++) out.push_back(*p);
        return out;
    };
    int explode = lookup_efun_row("explode");
    EXPECT_EQ(list(explode, 0), std::vector<int>{TYPE_STRING});
    EXPECT_EQ(list(explode, 1), std::vector<int>{TYPE_STRING});
    // Positions count from 0, so 2 is the third argument, which explode doesn't have.
    EXPECT_TRUE(list(explode, 2).empty());
    EXPECT_TRUE(list(lookup_efun_row("pow"), 3).empty());
    EXPECT_TRUE(list(lookup_efun_row("time"), 0).empty());
    int say = lookup_efun_row("say");
    EXPECT_EQ(list(say, 1), (std::vector<int>{TYPE_OBJECT, TYPE_OBJECT | TYPE_MOD_ARRAY}));
    int to_int = lookup_efun_row("to_int");
    EXPECT_EQ(list(to_int, 0), (std::vector<int>{TYPE_NUMBER, TYPE_STRING, TYPE_REAL, TYPE_BUFFER}));
    // Rows with identical lists share one run.
    EXPECT_EQ(predefs[lookup_efun_row("living")].arg_index, predefs[lookup_efun_row("interactive")].arg_index);
    // Puts a ceiling on the pool of types, which would grow if rows stopped sharing equal lists.
    EXPECT_LE(num_efun_arg_types, 1200);
}

TEST(ProgEfunTable, CallEncodings) {
    // One-byte efuns are their own opcode; the others go behind a prefix.
    struct Case { const char* name; int nargs; std::vector<uint8_t> bytes; };
    // The prefixes cover 0 to 3 arguments. For member_array, 233 - 225 is 8, so three arguments
    // give the prefix and 8, while four need OP_CALL_EFUNV, the count 4 and then 8.
    const Case cases[] = {
        {"sizeof", 1, {125}},
        {"this_object", 0, {OP_CALL_EFUN0, 227 - 225}},
        {"explode", 2, {OP_CALL_EFUN2, 230 - 225}},
        {"member_array", 3, {OP_CALL_EFUN3, 233 - 225}},
        {"member_array", 4, {OP_CALL_EFUNV, 4, 233 - 225}},
        {"sprintf", 1, {OP_CALL_EFUNV, 1, 294 - 225}},   // varargs: always counted
        {"pow", 2, {OP_CALL_EFUN2, 351 - 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const efun_row& row = predefs[lookup_efun_row(c.name)];
        // Three bytes hold the longest form: prefix, count and efun.
        uint8_t out[3];
        // The maximum is passed along because the form depends on it: sprintf with one argument is
        // counted, though a prefix for one argument exists.
        unsigned n = encode_efun_call(row.code, c.nargs, row.max_args, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes);
        // The interpreter's view: the code back from the bytes.
        int code = n == 1 ? out[0] : EFUN_PREFIX_BASE + out[n - 1];
        EXPECT_EQ(code, row.code);
    }
}
