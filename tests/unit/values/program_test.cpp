// Tests of the program record: layout, the function index space across
// inheritance, variable numbering, name lookup, line information, limits
// and reference counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/program.h"
#include "values/stralloc.h"

namespace {

struct fn_spec {
    const char* name;
    uint16_t flags;
};

// Builds a program with the given own functions (stored in the order
// given, which callers keep sorted as the compiler would), own globals and
// inherits (each with its offsets).  Function flags of inherited indexes
// are FUNC_INHERITED unless `extra_flags` overrides an index.
program* build(const char* file, std::vector<fn_spec> own, std::vector<const char*> vars,
               std::vector<inherit_entry> inherits, unsigned inherited_count,
               std::vector<std::pair<unsigned, uint16_t>> extra_flags = {}) {
    program_sizes s;
    s.num_own_functions = (uint32_t)own.size();
    s.inherited_function_count = inherited_count;
    s.num_own_vars = (uint32_t)vars.size();
    s.num_inherits = (uint32_t)inherits.size();
    s.code_size = 16;
    program* p = allocate_program_block(s);
    EXPECT_NE(p, nullptr);
    p->file_name = make_shared_string(file);
    for (size_t i = 0; i < own.size(); i++) {
        p->functions[i].name = make_shared_string(own[i].name);
        p->func_flags[inherited_count + i] = own[i].flags;
    }
    for (unsigned i = 0; i < inherited_count; i++) p->func_flags[i] = FUNC_INHERITED;
    for (auto& [i, f] : extra_flags) p->func_flags[i] = f;
    unsigned total = 0;
    for (size_t i = 0; i < inherits.size(); i++) {
        p->inherits[i] = inherits[i];
        reference_prog(inherits[i].prog, "inheritance");
        total = inherits[i].variable_offset + inherits[i].prog->num_vars_total;
    }
    for (size_t i = 0; i < vars.size(); i++) {
        p->var_names[i] = make_shared_string(vars[i]);
        p->var_types[i] = (uint16_t)(TYPE_NUMBER + i);
    }
    p->num_vars_total = (uint16_t)(total + vars.size());
    // Ordinary names sorted by address, as the compiler stores them.
    int ord = num_ordinary_functions(p);
    std::sort(p->functions, p->functions + ord,
              [](const function_entry& a, const function_entry& b) { return a.name < b.name; });
    return p;
}

inherit_entry inh(program* p, uint16_t fo, uint16_t vo) {
    inherit_entry e{};
    e.prog = p;
    e.function_offset = fo;
    e.variable_offset = vo;
    return e;
}

class ProgRecord : public ::testing::Test {
protected:
    void SetUp() override {
        if (!base_table) init_strings(1024);
        blocks_before = total_num_prog_blocks;
        bytes_before = total_prog_block_size;
    }
    int blocks_before = 0, bytes_before = 0;
};

}  // namespace

TEST_F(ProgRecord, LayoutAreasAreAlignedAndInOrder) {
    program_sizes s;
    s.code_size = 13;
    s.num_own_functions = 3;
    s.inherited_function_count = 5;
    s.num_classes = 2;
    s.num_class_members = 3;
    s.num_strings = 7;
    s.num_own_vars = 3;
    s.num_inherits = 2;
    s.save_types = true;
    s.num_arg_types = 5;
    program_layout l = compute_program_layout(s);
    const size_t order[] = {l.code,    l.functions,     l.func_flags, l.arg_types, l.arg_type_index, l.classes,
                            l.class_members, l.strings, l.var_names,  l.var_types, l.inherits,       l.total};
    EXPECT_GE(l.code, sizeof(program));
    for (size_t i = 0; i < sizeof order / sizeof order[0]; i++) {
        EXPECT_EQ(order[i] % 8, 0u) << i;
        if (i) {
            EXPECT_GE(order[i], order[i - 1]) << i;
        }
    }
    EXPECT_GE(l.functions - l.code, 13u);
    EXPECT_GE(l.arg_types - l.func_flags, 8u * 2);
    EXPECT_GE(l.total - l.inherits, 2 * sizeof(inherit_entry));

    program* p = allocate_program_block(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->total_size, l.total);
    EXPECT_EQ(p->ref_count, 1u);
    EXPECT_EQ(reinterpret_cast<char*>(p->inherits) - reinterpret_cast<char*>(p), (long)l.inherits);
    EXPECT_NE(p->arg_types, nullptr);
    EXPECT_EQ(total_num_prog_blocks, blocks_before + 1);
    EXPECT_EQ(total_prog_block_size, bytes_before + (int)l.total);
    free_prog(p);
    EXPECT_EQ(total_num_prog_blocks, blocks_before);
    EXPECT_EQ(total_prog_block_size, bytes_before);
    // Without save_types and inherits those areas are absent.
    program_sizes plain;
    program* q = allocate_program_block(plain);
    EXPECT_EQ(q->arg_types, nullptr);
    EXPECT_EQ(q->inherits, nullptr);
    free_prog(q);
}

TEST_F(ProgRecord, FunctionIndexSpaceAcrossInheritance) {
    // B: a, b and its global initialiser (which inheritors do not count).
    program* B = build("b.c", {{"a", 0}, {"b", 0}, {"#global_init#", 0}}, {"x", "y"}, {}, 0);
    EXPECT_EQ(inherited_index_span(B), 2u);
    // C inherits B: indexes 0, 1 are B's; index 2 is C's own c.
    program* C = build("c.c", {{"c", 0}}, {"z"}, {inh(B, 0, 0)}, 2);
    // D inherits B (indexes 0..1, globals 0..1) and C (indexes 2..4,
    // globals 2..4); its own d is index 5, its own global w is 5.  Index 1
    // is an alias standing for index 4 (C's c).
    program* D = build("d.c", {{"d", 0}}, {"w"}, {inh(B, 0, 0), inh(C, 2, 2)}, 5,
                       {{1, (uint16_t)(FUNC_ALIAS | 4)}});
    free_prog(B);   // the inheriting programs hold it now
    free_prog(C);

    // Expected: the defining program, the index there and its offset.
    struct Case {
        const program* p;
        unsigned index;
        const program* owner;
        unsigned owner_index, offset, var_offset;
    };
    const Case cases[] = {
        {B, 0, B, 0, 0, 0}, {B, 1, B, 1, 0, 0},
        {C, 0, B, 0, 0, 0}, {C, 1, B, 1, 0, 0}, {C, 2, C, 2, 0, 0},
        {D, 0, B, 0, 0, 0}, {D, 1, C, 2, 2, 2}, {D, 2, B, 0, 2, 2}, {D, 3, B, 1, 2, 2}, {D, 4, C, 2, 2, 2},
        {D, 5, D, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.p->file_name) + ":" + std::to_string(c.index));
        const program* owner = nullptr;
        unsigned offset = 99, var_offset = 99;
        const function_entry* e = find_func_entry(c.p, c.index, &owner, &offset, &var_offset);
        EXPECT_EQ(var_offset, c.var_offset);
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(e, &c.owner->functions[c.owner_index - c.owner->inherited_function_count]);
        EXPECT_EQ(offset, c.offset);
    }
    EXPECT_STREQ(find_func_entry(D, 1)->name, "c");
    EXPECT_EQ(find_func_entry(D, 6), nullptr);   // past the index space
    EXPECT_EQ(find_func_entry(B, 3), nullptr);
    EXPECT_STREQ(find_func_entry(D, 5)->name, "d");
    EXPECT_EQ(resolve_alias_index(D, 1), 4u);
    EXPECT_EQ(resolve_alias_index(D, 2), 2u);
    EXPECT_EQ(find_inherit_for_index(D, 0)->prog, B);
    EXPECT_EQ(find_inherit_for_index(D, 1)->prog, B);
    EXPECT_EQ(find_inherit_for_index(D, 2)->prog, C);
    EXPECT_EQ(find_inherit_for_index(D, 4)->prog, C);
    EXPECT_EQ(find_inherit_for_index(B, 0), nullptr);

    // Globals: B's block, then C's (B's again, then z), then w.
    const char* names[] = {"x", "y", "x", "y", "z", "w"};
    for (unsigned n = 0; n < 6; n++) EXPECT_STREQ(variable_name(D, n), names[n]) << n;
    EXPECT_EQ(variable_type(D, 4), TYPE_NUMBER);   // z is C's first own global
    EXPECT_EQ(variable_name(D, 6), nullptr);
    EXPECT_STREQ(variable_name(C, 2), "z");

    // Lookup by shared name: own table first, then inherits last to first.
    char* a = findstring("a");
    char* c = findstring("c");
    char* d = findstring("d");
    char* init = findstring("#global_init#");
    EXPECT_EQ(find_function_index(D, d), 5);
    EXPECT_EQ(find_function_index(D, c), 4);
    // a is found through C, the last inherit, at C's offset 2.
    EXPECT_EQ(find_function_index(D, a), 2 + find_function_index(B, a));
    EXPECT_STREQ(find_func_entry(B, (unsigned)find_function_index(B, a))->name, "a");
    EXPECT_EQ(find_function_index(D, findstring("w")), -1);
    EXPECT_GE(lookup_own_function(B, init), 0);
    ASSERT_NE(global_init_entry(B), nullptr);
    EXPECT_STREQ(global_init_entry(B)->name, "#global_init#");
    EXPECT_EQ(global_init_entry(D), nullptr);

    free_prog(D);   // releases C and B with it
    EXPECT_EQ(total_num_prog_blocks, blocks_before);
}

TEST_F(ProgRecord, UndefinedAndPrototypeFunctionsAreNotFoundByName) {
    program* B = build("b2.c", {{"hb", 0}}, {}, {}, 0);
    program* P = build("p.c", {{"hb", FUNC_PROTOTYPE}, {"u", FUNC_UNDEFINED}}, {}, {inh(B, 0, 0)}, 1);
    free_prog(B);
    // P's own hb is only a prototype: the inherited definition is found.
    EXPECT_EQ(find_function_index(P, findstring("hb")), 0);
    EXPECT_EQ(find_function_index(P, findstring("u")), -1);
    free_prog(P);
}

TEST_F(ProgRecord, ReferenceCountingWithFunctionPointers) {
    program* p = build("r.c", {}, {}, {}, 0);
    reference_prog(p, "epilog");
    EXPECT_EQ(p->ref_count, 2u);
    free_prog(p);
    // A function pointer still holds it: the last ordinary reference does
    // not free it; the function-pointer code releases it later.
    p->funp_ref_count = 1;
    free_prog(p);
    EXPECT_EQ(total_num_prog_blocks, blocks_before + 1);
    EXPECT_EQ(p->ref_count, 0u);
    p->funp_ref_count = 0;
    deallocate_program(p);
    EXPECT_EQ(total_num_prog_blocks, blocks_before);
}

TEST_F(ProgRecord, LineInformation) {
    program* p = build("l.c", {}, {}, {}, 0);
    // Segments: 3 lines of file 1 ("l.c"), 5 of file 2 (an include), 4 more
    // of file 1.  Records: 4 bytes on line 1, 2 on line 5, 255 + 10 on 11.
    std::vector<uint16_t> segs = {3, 1, 5, 2, 4, 1};
    std::vector<uint8_t> recs = {4, 1, 0, 2, 5, 0, 255, 11, 0, 10, 11, 0};
    size_t header = 2, words = header + segs.size();
    size_t bytes = words * 2 + recs.size();
    uint16_t* block = static_cast<uint16_t*>(std::calloc(1, bytes + 1));
    block[0] = (uint16_t)bytes;
    block[1] = (uint16_t)words;
    for (size_t i = 0; i < segs.size(); i++) block[header + i] = segs[i];
    std::memcpy(block + words, recs.data(), recs.size());
    p->file_table = block;
    p->line_table = reinterpret_cast<uint8_t*>(block + words);

    struct OffCase { unsigned off; int line; };
    const OffCase offs[] = {{0, 1}, {1, 1}, {4, 1}, {5, 5}, {6, 5}, {7, 11}, {200, 11}, {270, 11}, {5000, 11}};
    for (const OffCase& c : offs) EXPECT_EQ(program_offset_to_line(p, c.off), c.line) << c.off;

    struct LineCase { int abs; int file; int line; };
    const LineCase lines[] = {{1, 0, 1}, {3, 0, 3}, {4, 1, 1}, {8, 1, 5}, {9, 0, 4}, {12, 0, 7}};
    for (const LineCase& c : lines) {
        int file = -5, line = -5;
        ASSERT_TRUE(program_line_to_file(p, c.abs, &file, &line)) << c.abs;
        EXPECT_EQ(file, c.file) << c.abs;
        EXPECT_EQ(line, c.line) << c.abs;
    }
    int f, l;
    EXPECT_FALSE(program_line_to_file(p, 13, &f, &l));
    EXPECT_FALSE(program_line_to_file(p, 0, &f, &l));
    free_prog(p);   // releases the line block too

    program* none = build("n.c", {}, {}, {}, 0);
    EXPECT_EQ(program_offset_to_line(none, 3), 0);
    EXPECT_FALSE(program_line_to_file(none, 1, &f, &l));
    free_prog(none);
}

TEST_F(ProgRecord, LimitsTheCompilerChecks) {
    struct Case { program_sizes s; uint32_t indexes; uint32_t vars; const char* err; };
    program_sizes ok;
    program_sizes big_code;
    big_code.code_size = 65536;
    program_sizes max_code;
    max_code.code_size = 65535;
    program_sizes many_classes;
    many_classes.num_classes = 65;
    program_sizes classes64;
    classes64.num_classes = 64;
    program_sizes own_funcs;
    own_funcs.num_own_functions = 0x8001;
    const Case cases[] = {
        {ok, 0, 0, nullptr},
        {max_code, 0, 0, nullptr},
        {big_code, 0, 0, "Program too large"},
        {ok, 0x8000, 0, nullptr},
        {ok, 0x8001, 0, "Too many functions"},
        {own_funcs, 0, 0, "Too many functions"},
        {classes64, 0, 0, nullptr},
        {many_classes, 0, 0, "Too many classes"},
        {ok, 0, 256, nullptr},
        {ok, 0, 257, "Too many global variables"},
    };
    for (const Case& c : cases) {
        const char* got = check_program_limits(c.s, c.indexes, c.vars);
        if (c.err)
            EXPECT_STREQ(got, c.err);
        else
            EXPECT_EQ(got, nullptr) << got;
    }
    EXPECT_EQ(allocate_program_block(big_code), nullptr);
}
