// The program dump and the disassembly: the exact text for compiled
// programs, and the text of every instruction of the instruction set.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "compiler/binaries_fixture.h"
#include "vm/disassembler.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"

namespace {

// Compiles small programs from source text and compares what the dump and the disassembler print
// for them with expected text. Short programs are checked in full or by fragments. The instruction
// set is checked by swapping hand-written bytes into a compiled program, so that operands still
// resolve against real strings, functions, globals, classes and inherits. Output reaches the tests
// through captured(), which hands the printing code a FILE and gives back what was written. The
// expected offsets follow from exact instruction lengths, so a change of an encoding or of the
// generated code shows up here as a text difference.
struct Disassembler : CompiledPrograms {};

const char* const small_source =
    "int x, *list = ({ 1, 2 });\n"
    "string name = \"a\\nb\";\n"
    "\n"
    "int add(int a, int b) { int c, d, e; c = a + b; return c; }\n"
    "varargs string pick(mixed s) {\n"
    "    switch (s) { case \"one\": return \"1\"; case 0: return \"z\"; default: return \"?\"; }\n"
    "}\n"
    "int loop() { int i, t; for (i = 0; i < 10; i++) t += i; foreach (int v in list) t += v; return t; }\n";

// The PROGRAM bytes are decimal while the offsets before them are hexadecimal, 16 bytes to a row.
// The offset column of FUNCTIONS is an entry number and no code address: loop has entry 1 but its
// code comes after that of pick. Locals are counted without the arguments, so add shows 3 (c, d,
// e) and 2.
const char* const small_head =
    "NAME: /t.c\n"
    "INHERITS:\n"
    "\tname                    fio    vio\n"
    "\t----------------        ---    ---\n"
    "PROGRAM:\n"
    "\t0000: 02 02 192 193 99 98 02 63 02 46 63 00 43 31 19 00 \n"
    "\t0010: 31 00 13 00 14 03 46 14 04 46 14 05 46 21 14 00 \n"
    "\t0020: 255 255 255 255 10 00 02 00 00 00 07 00 47 15 98 00 \n"
    "\t0030: 21 09 00 63 00 64 01 96 35 00 34 00 10 00 00 00 \n"
    "\t0040: 13 00 67 01 30 00 02 21 07 00 63 02 64 01 96 31 \n"
    "\t0050: 06 00 63 01 46 47 02 02 65 66 17 02 00 11 08 119 \n"
    "\t0060: 68 01 97 14 01 68 02 97 47 \n"
    "FUNCTIONS:\n"
    "      name                  offset  flags  fio  # locals  # args\n"
    "      --------------------- ------ ------- ---  --------  ------\n"
    "   0: add                       0  --s----            3       2\n"
    "   1: loop                      1  --s----            3       0\n"
    "   2: pick                      2  --s---v            0       1\n"
    "   3: #global_init#             3  --s----            0       0\n"
    "VARIABLES:\n"
    "   0: x           \n"
    "   1: list        \n"
    "   2: name        \n"
    "STRINGS:\n"
    "   0: t.c\n"
    "   1: a\\nb\n"
    "   2: one\n"
    "   3: 1\n"
    "   4: z\n"
    "   5: ?\n";

// Jump operands are relative to their own address. The branch at 001d has its operand at 001e, and
// 001e + 000e gives 002c; the loop condition at 003a has its operand at 0040, and 0040 - 000d
// gives 0033. The switch counts from its type byte at 000d instead: the operands 19, 31 and 13
// give table start 0020, table end 002c and default 001a. A table entry is a four-byte key and a
// two-byte target, so "one" is stored as string index 2 with target 7, which is 0014, and the zero
// key as four 255 bytes.
const char* const small_disassembly =
    "\n;;;  *** Disassembly ***\n"
    "\n;; Function add\n"
    "0000: push local 0, local 1\n"
    "0004: + \n"
    "0005: (void)assign_local LV2\n"
    "0007: local LV2\n"
    "0009: return \n"
    "\n;; Function pick\n"
    "000a: local LV0\n"
    "000c: switch\n"
    "      type: 1f table: 0020-002c deflt: 001a\n"
    "0014: short_string \"1\"\n"
    "0016: return \n"
    "0017: short_string \"z\"\n"
    "0019: return \n"
    "001a: short_string \"?\"\n"
    "001c: return \n"
    "001d: branch 000e (002c)\n"
    "      switch table (for 000c)\n"
    "\t0   \t0017\n"
    "\t\"one\"\t0014\n"
    "002c: return_zero \n"
    "\n;; Function loop\n"
    "002d: const0 \n"
    "002e: (void)assign_local LV0\n"
    "0030: branch 0009 (003a)\n"
    "0033: local LV0\n"
    "0035: local_lvalue LV1\n"
    "0037: (void)+= \n"
    "0038: loop_incr LV0\n"
    "003a: loop_cond_number LV0 < 10 bbranch_when_non_zero 000d (0033)\n"
    "0042: global list\n"
    "0044: foreach (array) local 2\n"
    "0047: branch 0007 (004f)\n"
    "004a: local LV2\n"
    "004c: local_lvalue LV1\n"
    "004e: (void)+= \n"
    "004f: next_foreach 0006 (004a)\n"
    "0052: local LV1\n"
    "0054: return \n"
    "0055: return_zero \n"
    "\n;; Function #global_init#\n"
    "0056: push number 1, number 2\n"
    "005a: aggregate 2\n"
    "005d: byte 8\n"
    "005f: efun119 \n"
    "0060: global_lvalue list\n"
    "0062: (void)assign \n"
    "0063: short_string \"a\\nb\"\n"
    "0065: global_lvalue name\n"
    "0067: (void)assign \n"
    "0068: return_zero \n";

const char* const small_lines =
    "\n;;;  *** Line Number Info ***\n"
    "\nabsolute line -> (file, line) table:\n"
    "9 lines from 1 [t.c]\n"
    "\naddress -> absolute line table:\n"
    "   0-   9: 4\n"
    "   a-  2b: 6\n"
    "  2c-  2c: 7\n"
    "  2d-  55: 8\n"
    "  56-  62: 1\n"
    "  63-  68: 2\n";

// Returns the dump as a string. Without a namer the disassembler gets a null pointer, which will
// do here because the programs dumped this way call no simul efuns.
std::string dump(const program* p, int flags, simul_efun_namer simuls = nullptr) {
    return captured([&](FILE* f) { write_program_dump(f, p, flags, simuls); });
}

// The head is the same for each flag value, and a flag appends its own section after it. Comparing
// whole strings also proves that neither flag brings in the section of the other.
TEST_F(Disassembler, DumpOfAProgramWithEachFlag) {
    program* p = compile(small_source, "t.c");
    ASSERT_TRUE(p);
    EXPECT_EQ(dump(p, 0), small_head);
    EXPECT_EQ(dump(p, DUMP_DISASSEMBLE), std::string(small_head) + small_disassembly);
    EXPECT_EQ(dump(p, DUMP_LINE_NUMBERS), std::string(small_head) + small_lines);
}

// The fragments checked here are those that inheritance changes: the inherit list, the function
// table with inherited entries first, and the call through ::base(). In the flags of v, the small
// v comes from the varargs keyword, as with pick in the small program, and the capital V from the
// "r..." argument.
TEST_F(Disassembler, DumpOfAnInheritingProgram) {
    program* parent = compile("int counter;\nint base() { return counter; }\nstatic varargs int v(int a, int *r...) { return a; }\n",
                              "lib/parent.c");
    ASSERT_TRUE(parent);
    // The parent is loaded before the child is compiled, since the child's source names it in its
    // inherit statement.
    load(parent);
    program* child = compile("inherit \"lib/parent\";\nint own;\nint base() { return ::base() + 1; }\nint f();\n",
                             "child.c");
    ASSERT_TRUE(child);
    std::string text = dump(child, DUMP_DISASSEMBLE);
    EXPECT_NE(text.find("INHERITS:\n"
                        "\tname                    fio    vio\n"
                        "\t----------------        ---    ---\n"
                        "\tlib/parent.c              0      0\n"),
              std::string::npos)
        << text;
    // Inherited indexes name the inherit and their index there; own ones
    // their entry, locals and arguments.  The redefined base is an alias
    // of the own one (a), f only a prototype (p).
    EXPECT_NE(text.find("FUNCTIONS:\n"
                        "      name                  offset  flags  fio  # locals  # args\n"
                        "      --------------------- ------ ------- ---  --------  ------\n"
                        "   0: base                      0  --s-a--            0       0\n"
                        "   1: v                         0  i-s--Vv     1\n"
                        "   2: base                      0  --s----            0       0\n"
                        "   3: f                         1  --sp---            0       0\n"),
              std::string::npos)
        << text;
    // The child's table starts with own at 0; the inherited counter is not listed among its
    // variables.
    EXPECT_NE(text.find("VARIABLES:\n   0: own         \n"), std::string::npos) << text;
    // The number at the end is the index of base in the parent's function table, not in the
    // child's, where base also appears as 2.
    EXPECT_NE(text.find("call_inherited                   lib/parent.c::base             0\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find(";; Function f\n"), std::string::npos) << text;   // prototypes have no code
}

// Covers two table forms that the string switch of the small program doesn't reach. The cases 1 to
// 5 without gaps give a table listed by position together with its lowest value, minval = 1. The
// scattered cases give value and target pairs, in which -5..-1 begins with a line marked as a
// range start. Fragments are searched for, so the test doesn't depend on code addresses.
TEST_F(Disassembler, NumberSwitchTables) {
    program* p = compile(
        "string dense(int n) { switch (n) { case 1: return \"a\"; case 2: return \"b\"; case 3: return \"c\";\n"
        "    case 4: return \"d\"; case 5: return \"e\"; } return \"-\"; }\n"
        "string ranges(int n) { switch (n) { case -5..-1: return \"neg\"; case 7: return \"7\"; case 100: return \"c\"; } return \"-\"; }\n",
        "s.c");
    ASSERT_TRUE(p);
    std::string text = captured([p](FILE* f) { disassemble(f, p, 0, p->code_size, nullptr); });
    EXPECT_NE(text.find("      type: fe table:"), std::string::npos) << text;
    EXPECT_NE(text.find("\t 0: "), std::string::npos) << text;
    EXPECT_NE(text.find("\tminval = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t-5  \t<range start>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t100 \t"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Every instruction, on a program built by hand.

struct instruction_case {
    // The opcode comes first, then its operands, with multi-byte values low byte first. The
    // elements are int so that computed operands can stand in the braces without a narrowing
    // error; they are cut to bytes when the code is assembled.
    std::vector<int> bytes;
    std::string text;   // after the offset
};

// Knows index 3 alone. The null for other indexes is what leads to the "<invalid 9>" text in the
// cases below.
const char* simul_names(int index) { return index == 3 ? "simul_three" : nullptr; }

// Wraps the name in a std::string so that the table below can append to it with +.
std::string efun_name(int code) { return query_instr_name(code); }

// Lays the cases end to end in one code block, lets a compiled program point at that block, and
// disassembles each case through its own start and end. Names and indexes that depend on the
// compiler are looked up first and put into both the bytes and the expected text.
TEST_F(Disassembler, EveryInstructionHasItsText) {
    program* parent = compile("int pf() { return 1; }\n", "parent.c");
    ASSERT_TRUE(parent);
    load(parent);
    // A real program supplies the tables: strings, functions, a global, a
    // class and an inherit.
    program* p = compile(
        "inherit \"parent\";\n"
        "class cls { int a; }\n"
        "int gv;\n"
        "int f() { return 1; }\n"
        "string s() { return \"hello\\nworld and more than twenty-nine characters\"; }\n",
        "every.c");
    ASSERT_TRUE(p);
    // The place of the literal in the string table is up to the compiler, so it is found by its
    // first five letters. The literal is longer than 29 characters and holds a newline, so its
    // printed form is both cut and escaped.
    int hello = -1;
    for (int i = 0; i < p->num_strings; i++)
        if (std::string(p->strings[i]).rfind("hello", 0) == 0) hello = i;
    ASSERT_GE(hello, 0);
    int fidx = find_function_index(p, findstring("f"));
    ASSERT_GE(fidx, 0);
    // call_inherited takes an index into the parent's own table, so this is looked up in parent
    // and not in p, unlike fidx.
    int pf_in_parent = find_function_index(parent, findstring("pf"));
    // One efun with a fixed count of two and one with a variable count are needed, because the
    // argument count is printed just for the variable one. The first named entry that fits is
    // taken, which keeps the cases independent of particular efuns.
    int exactly_two = -1, any_count = -1;   // efuns behind a prefix
    for (int code = EFUN_PREFIX_BASE; code < NUM_INSTRS; code++) {
        if (!instrs[code].name) continue;
        if (exactly_two < 0 && instrs[code].min_args == 2 && instrs[code].max_args == 2) exactly_two = code;
        if (any_count < 0 && instrs[code].min_args != instrs[code].max_args) any_count = code;
    }
    // Behind a prefix an efun is written as its distance from EFUN_PREFIX_BASE, so that codes
    // above 255 still fit in one byte.
    const int e2 = exactly_two - EFUN_PREFIX_BASE, ev = any_count - EFUN_PREFIX_BASE;
    char hello_text[64];
    std::snprintf(hello_text, sizeof hello_text, "string \"%s\"", disassem_string(p->strings[hello]).c_str());
    char call_text[64];
    // The number printed is the function index. The argument count, the last byte of the call,
    // doesn't appear in the text.
    std::snprintf(call_text, sizeof call_text, "call %-12s %5d", "f", fidx);
    char inh_text[96];
    std::snprintf(inh_text, sizeof inh_text, "call_inherited %30s::%-12s %5d", "parent.c", "pf", pf_in_parent);

    // Each case starts at offset `at` (written below), so branch targets
    // are computed from it.
    auto lo = [](int v) { return v & 0xff; };
    // Together with lo this splits a value into two bytes, low byte first. For -300, which is fed4
    // in 16 bits, lo gives d4 and hi gives fe.
    auto hi = [](int v) { return (v >> 8) & 0xff; };
    // Distances count from the address of the two-byte operand. In {19, 0x10, 0} it lies at start
    // + 1, so 16 forward is @+17; in {34, ...} it lies at start + 6, so 9 back is @-3. A push
    // operand keeps its kind in the top two bits: 0x40 | 5 is number 5 and 0xc0 | 2 is local 2.
    // The function cases with kinds 5 and 0x48 carry a body length and then the body, which is
    // disassembled too. Indexes such as 99 lie beyond the tables on purpose, to get the out of
    // range texts.
    std::vector<instruction_case> cases = {
        {{0}, "*** zero opcode ***"},
        {{1}, "pop "},
        {{2, 4, 0x00 | 1, 0x40 | 5, 0x80 | 0, 0xc0 | 2}, "push string 1, number 5, global 0, local 2"},
        {{5, e2}, efun_name(exactly_two) + " "},
        {{4, ev}, efun_name(any_count) + " 1"},
        {{3, ev}, efun_name(any_count) + " 0"},
        {{6, ev}, efun_name(any_count) + " 3"},
        {{7, 5, ev}, efun_name(any_count) + " 5"},
        {{8, lo(-300), hi(-300)}, "efun8 -300"},
        {{9, 0x40, 0xe2, 0x01, 0x00}, "number 123456"},
        {{10, 0x00, 0x00, 0xc0, 0x3f}, "real 1.500000"},
        {{11, 200}, "byte 200"},
        {{12, 7}, "-byte -7"},
        {{13, lo(hello), hi(hello)}, hello_text},
        {{13, 99, 0}, "string <out of range 99>"},
        {{14, 0}, "short_string \"every.c\""},
        {{15}, "const0 "},
        {{16}, "const1 "},
        {{17, 3, 0}, "aggregate 3"},
        {{18, 4, 0}, "aggregate_assoc 4"},
        {{19, 0x10, 0}, "branch_when_zero 0010 (@+17)"},
        {{20, 0x10, 0}, "branch_when_non_zero 0010 (@+17)"},
        {{21, 0x10, 0}, "branch 0010 (@+17)"},
        {{22, 4, 0}, "bbranch_when_zero 0004 (@-3)"},
        {{23, 4, 0}, "bbranch_when_non_zero 0004 (@-3)"},
        {{24, 4, 0}, "bbranch 0004 (@-3)"},
        {{25, 8, 0}, "branch_ne 0008 (@+9)"},
        {{26, 8, 0}, "branch_ge 0008 (@+9)"},
        {{27, 8, 0}, "branch_le 0008 (@+9)"},
        {{28, 8, 0}, "branch_eq 0008 (@+9)"},
        {{29, 4, 0}, "bbranch_lt 0004 (@-3)"},
        {{30, 0x8 | 0x1, 0, 1}, "foreach (mapping) global 0, local 1"},
        {{30, 0x2, 0}, "foreach (array) global 0"},
        {{30, 0, 3}, "foreach (array) local 3"},
        {{31, 4, 0}, "next_foreach 0004 (@-3)"},
        {{32}, "exit_foreach "},
        {{33, 1, 2, 5, 0}, "loop_cond_local LV1 < LV2 bbranch_when_non_zero 0005 (@-2)"},
        {{34, 1, 0xe8, 0x03, 0, 0, 9, 0}, "loop_cond_number LV1 < 1000 bbranch_when_non_zero 0009 (@-3)"},
        {{35, 3}, "loop_incr LV3"},
        {{36, 1, 4, 0}, "while_dec LV1--, branch 0004 (@-2)"},
        {{37, 6, 0}, "|| 0006 (@+7)"},
        {{38, 6, 0}, "&& 0006 (@+7)"},
        {{39, 6, 0}, "catch @+7"},
        {{40}, "end_catch "},
        {{41}, "time_expression "},
        {{42}, "end_time_expression "},
        {{44, lo(fidx), hi(fidx), 2}, call_text},
        {{44, 99, 0, 2}, "call <out of range 99>"},
        {{45, 0, lo(pf_in_parent), hi(pf_in_parent), 1}, inh_text},
        {{46}, "return "},
        {{47}, "return_zero "},
        {{48}, "== "},
        {{49}, "!= "},
        {{50}, "<= "},
        {{51}, "< "},
        {{52}, ">= "},
        {{53}, "> "},
        {{54}, "inc(x) "},
        {{55}, "dec(x) "},
        {{56}, "++x "},
        {{57}, "x++ "},
        {{58}, "--x "},
        {{59}, "x-- "},
        {{60, 4}, "transfer_local LV4"},
        {{61, 1}, "make_ref 1"},
        {{62, 1}, "kill_refs 1"},
        {{63, 2}, "local LV2"},
        {{64, 2}, "local_lvalue LV2"},
        {{65, 1}, "ref 1"},
        {{66, 1}, "ref_lvalue 1"},
        {{67, 0}, "global gv"},
        {{67, 9}, "global <out of range 9>"},
        {{68, 0}, "global_lvalue gv"},
        {{69, 2}, "member 2"},
        {{70, 2}, "member_lvalue 2"},
        {{71}, "index "},
        {{72}, "index_lvalue "},
        {{73}, "rindex "},
        {{74}, "rindex_lvalue "},
        {{75}, "nn_range "},
        {{76}, "nn_range_lvalue "},
        {{77}, "rn_range "},
        {{78}, "rn_range_lvalue "},
        {{79}, "rr_range "},
        {{80}, "rr_range_lvalue "},
        {{81}, "nr_range "},
        {{82}, "nr_range_lvalue "},
        {{83}, "ne_range "},
        {{84}, "re_range "},
        {{85}, "+= "},
        {{86}, "-= "},
        {{87}, "&= "},
        {{88}, "|= "},
        {{89}, "^= "},
        {{90}, "<<= "},
        {{91}, ">>= "},
        {{92}, "*= "},
        {{93}, "/= "},
        {{94}, "%= "},
        {{95}, "assign "},
        {{96}, "(void)+= "},
        {{97}, "(void)assign "},
        {{98, 1}, "(void)assign_local LV1"},
        {{99}, "+ "},
        {{100}, "subtract "},
        {{101}, "* "},
        {{102}, "/ "},
        {{103}, "% "},
        {{104}, "& "},
        {{105}, "| "},
        {{106}, "^ "},
        {{107}, "<< "},
        {{108}, ">> "},
        {{109}, "! "},
        {{110}, "- "},
        {{111}, "~ "},
        {{112, 2, lo(fidx), hi(fidx)}, "(::) <local_fun> f"},
        {{112, 2, 99, 0}, "(::) <local_fun> <out of range 99>"},
        {{112, 3, lo(exactly_two), hi(exactly_two)}, "(::) <efun> " + efun_name(exactly_two)},
        {{112, 4, 3, 0}, "(::) <simul_efun> \"simul_three\""},
        {{112, 5, 2, 2, 0, 15, 46}, "(::) <functional, 2 args>\nCode:\n@+5: const0 \n@+6: return "},
        {{112, 0x48, 1, 2, 2, 0, 16, 46}, "(::) <anonymous function, 1 args, 2 locals, ends at @+7>\nCode:\n@+6: const1 \n@+7: return "},
        {{113, 3, 0, 2}, "simul_efun \"simul_three\" 2"},
        {{113, 9, 0, 1}, "simul_efun <invalid 9> 1\n"},
        {{114, 3}, "sscanf 3"},
        {{115, 4}, "parse_command 4"},
        {{116, 0}, "new_class cls"},
        {{117, 0}, "new_empty_class cls"},
        {{118, 0}, "expand_varargs top of stack"},
        {{118, 2}, "expand_varargs 2 from top of stack"},
        {{119}, "efun119 "},
        {{122}, efun_name(122) + " "},
    };

    // Collects the opcodes that have a case, for the completeness check at the end. A new machine
    // instruction without a case fails there.
    std::set<int> covered;
    // Each case is written into a copy of the program's code, one after
    // another from offset 1 (offset 0 would add the function names).
    std::vector<uint8_t> code(1, OP_POP);
    // Start offsets, parallel to cases; each is recorded before the bytes of its case are
    // appended.
    std::vector<unsigned> at;
    for (const auto& c : cases) {
        at.push_back(static_cast<unsigned>(code.size()));
        for (int b : c.bytes) code.push_back(static_cast<uint8_t>(b));
        covered.insert(c.bytes[0]);
    }
    program_sizes sz;
    sz.code_size = static_cast<uint32_t>(code.size());
    program* block = allocate_program_block(sz);   // only for its code area
    ASSERT_TRUE(block);
    // The program keeps its strings, functions and other tables and just its code pointer and size
    // are exchanged. The old values are kept because they have to be put back before the temporary
    // block is freed. The check of the block comes before the exchange, so a failure there leaves
    // the program as it was.
    uint8_t* saved_code = p->code;
    uint16_t saved_size = p->code_size;
    std::memcpy(block->code, code.data(), code.size());
    p->code = block->code;
    p->code_size = static_cast<uint16_t>(code.size());

    for (size_t i = 0; i < cases.size(); i++) {
        // The end is the first byte after the case, so an instruction decoded with the wrong
        // length shows up as truncated text or as extra lines.
        unsigned start = at[i], end = start + static_cast<unsigned>(cases[i].bytes.size());
        std::string want;
        char offset[16];
        std::snprintf(offset, sizeof offset, "%04x: ", start);
        want = offset;
        // "@+n" and "@-n" stand for the offset of the case plus or minus n.
        const std::string& t = cases[i].text;
        for (size_t k = 0; k < t.size(); k++) {
            // A marker needs a sign after the @; otherwise the character is copied as it is.
            if (t[k] == '@' && k + 1 < t.size() && (t[k + 1] == '+' || t[k + 1] == '-')) {
                size_t used = 0;
                // The number is decimal and ends at the first character that isn't a digit; used
                // receives how many characters were read.
                int n = std::stoi(t.substr(k + 2), &used);
                // Offsets are printed in hexadecimal, four digits wide. With start at 0020, "@+17"
                // becomes 0031.
                std::snprintf(offset, sizeof offset, "%04x", t[k + 1] == '+' ? start + n : start - n);
                want += offset;
                // Skips the sign and the digits, and the loop's own k++ accounts for the @. For
                // "@+17" used is 2, so k moves by 3 and then by 1, past the four characters.
                k += 1 + used;
            } else {
                want += t[k];
            }
        }
        // Ends the line of the instruction. The invalid simul efun case has a newline of its own
        // as well, so an empty line is expected after it.
        want += "\n";
        std::string got = captured([&](FILE* f) { disassemble(f, p, start, end, simul_names); });
        // An EXPECT carries on after a mismatch, so one run reports each wrong case and the code
        // pointer is still restored below.
        EXPECT_EQ(got, want) << "case " << i;
    }
    // The program must point at its own code again before the block is released, or it would be
    // left with a dangling pointer.
    p->code = saved_code;
    p->code_size = saved_size;
    deallocate_program(block);

    // Every machine instruction but the switch (tested on compiled
    // programs) has a case.
    for (int op = 0; op < NUM_MACHINE_INSTRS; op++)
        if (op != OP_SWITCH) {
            EXPECT_TRUE(covered.count(op)) << "opcode " << op;
        }
}

// The number instruction is five bytes long, an opcode and four of operand, and the end at 3
// leaves two of the four. The disassembler has to notice this and print a marker instead of
// reading on past the end.
TEST_F(Disassembler, DamagedCodeIsCutShort) {
    program* p = compile("int f() { return 123456; }\n", "d.c");
    ASSERT_TRUE(p);
    // Stop in the middle of the "number" operand.
    std::string got = captured([p](FILE* f) { disassemble(f, p, 0, 3, nullptr); });
    // A search is used because disassembly from offset 0 also prints the function heading.
    EXPECT_NE(got.find("0000: number <truncated>\n"), std::string::npos) << got;
    // The remaining checks cover disassem_string alone: null gives "0", a newline becomes a
    // backslash and an n, and 40 characters are cut to 29.
    EXPECT_EQ(disassem_string(nullptr), "0");
    EXPECT_EQ(disassem_string("a\nb"), "a\\nb");
    EXPECT_EQ(disassem_string(std::string(40, 'q').c_str()), std::string(29, 'q'));
}

}  // namespace
