// Saved binaries: a program read back equals the compiled one, and no
// damaged image is ever used or crashes the loader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/limits.h"
#include "compiler/binaries.h"
#include "compiler/binaries_fixture.h"
#include "vm/disassembler.h"
#include "vm/opcodes.h"

namespace {

// Programs that use every part of the record: inherits, classes, string
// and number switches (the label 0 among strings), function pointers of
// every kind, catch, foreach, loops and varargs.
const char* const parent_source =
    "int counter = 5;\n"
    "class point { int x; string name; }\n"
    "int base() { return 100 + counter; }\n"
    "varargs int sum(int a, int b) { return a + b; }\n";

const char* const child_source =
    "inherit \"parent\";\n"
    "string extra = \"x\";\n"
    "mapping m = ([ \"a\": 1 ]);\n"
    "class pair { mixed left, right; }\n"
    "string pick(mixed s) {\n"
    "    switch (s) { case \"apple\": return \"A\"; case 0: return \"zero\";\n"
    "    case \"pear\": return \"P\"; default: return \"?\"; }\n"
    "}\n"
    "string number(int n) {\n"
    "    switch (n) { case -5..-1: return \"neg\"; case 7: return \"7\"; case 10..20: return \"t\";\n"
    "    default: return \"d\"; }\n"
    "}\n"
    "string dense(int n) { switch (n) { case 1: return \"a\"; case 2: return \"b\"; case 3: return \"c\"; } return \"-\"; }\n"
    "int loops(int *a) {\n"
    "    int t, i;\n"
    "    foreach (int x in a) t += x;\n"
    "    foreach (string k, int v in m) t += v;\n"
    "    for (i = 0; i < 10; i++) t++;\n"
    "    while (i--) t--;\n"
    "    catch(error(\"boom\"));\n"
    "    return t + base() + ::sum(1, 2);\n"
    "}\n"
    "mixed pointers(mixed *args...) {\n"
    "    function f = (: pick :), g = (: $1 + 1 :), h = function(int a) { int b = a; return b * 2; };\n"
    "    function e = (: sizeof :);\n"
    "    class pair p = new(class pair);\n"
    "    p->left = evaluate(f, \"apple\");\n"
    "    return ({ p->left, evaluate(g, 1), evaluate(h, 3), evaluate(e, args), sprintf(\"%d\", 1.5 > 1) });\n"
    "}\n"
    "void heart_beat() { counter++; }\n";

const char* const small_source =
    "int x = 3;\n"
    "string s(mixed v) { switch (v) { case \"a\": return \"1\"; case 0: return \"2\"; } return \"3\"; }\n"
    "int f(int a) { return a * x + strlen(s(\"a\")); }\n";

struct Binaries : CompiledPrograms {
    std::vector<uint8_t> image_of(const program* p, std::vector<uint16_t> switches = {}) {
        // The string switches of a compilation are not kept in the program;
        // list every string switch of the code as the compiler would.
        if (switches.empty())
            for (unsigned pc = 0; pc + 1 < p->code_size; pc++)
                if (p->code[pc] == OP_SWITCH && decode_switch_type(p->code[pc + 1]).kind == SWITCH_STRINGS &&
                    verify_at_instruction(p, pc))
                    switches.push_back(static_cast<uint16_t>(pc));
        std::vector<uint8_t> out;
        bool too_long = false;
        EXPECT_TRUE(build_binary_image(p, "", 0, switches.data(), switches.size(), &out, &too_long));
        return out;
    }

    // True when pc starts an instruction in the disassembly of p.
    static bool verify_at_instruction(const program* p, unsigned pc) {
        std::string text = captured([p](FILE* f) { disassemble(f, p, 0, p->code_size, nullptr); });
        char label[16];
        std::snprintf(label, sizeof label, "%04x: switch", pc);
        return text.find(label) != std::string::npos;
    }

    binary_read read(const std::vector<uint8_t>& image, const char* name) {
        return read_binary_image(image.data(), image.size(), name, nullptr);
    }
};

// Everything a program holds, compared field by field.
void expect_same_program(const program* a, const program* b) {
    EXPECT_STREQ(a->file_name, b->file_name);
    EXPECT_EQ(a->total_size, b->total_size);
    EXPECT_EQ(a->inherited_function_count, b->inherited_function_count);
    EXPECT_EQ(a->heart_beat_index, b->heart_beat_index);
    EXPECT_EQ(a->code_size, b->code_size);
    EXPECT_EQ(a->num_classes, b->num_classes);
    EXPECT_EQ(a->num_own_functions, b->num_own_functions);
    EXPECT_EQ(a->num_strings, b->num_strings);
    EXPECT_EQ(a->num_vars_total, b->num_vars_total);
    EXPECT_EQ(a->num_own_vars, b->num_own_vars);
    EXPECT_EQ(a->num_inherits, b->num_inherits);
    EXPECT_EQ(b->ref_count, 1u);
    EXPECT_EQ(b->funp_ref_count, 0u);
    EXPECT_EQ(std::memcmp(a->code, b->code, a->code_size), 0);
    for (unsigned i = 0; i < a->num_own_functions; i++) {
        const function_entry &x = a->functions[i], &y = b->functions[i];
        EXPECT_EQ(x.name, y.name) << i;   // the same shared string
        EXPECT_EQ(x.return_type, y.return_type);
        EXPECT_EQ(x.num_args, y.num_args);
        EXPECT_EQ(x.num_locals, y.num_locals);
        EXPECT_EQ(x.address, y.address);
    }
    EXPECT_EQ(std::memcmp(a->func_flags, b->func_flags, num_function_indexes(a) * 2), 0);
    EXPECT_EQ(std::memcmp(a->classes, b->classes, a->num_classes * sizeof(class_def)), 0);
    for (unsigned i = 0; i < a->num_strings; i++) EXPECT_EQ(a->strings[i], b->strings[i]) << i;
    for (unsigned i = 0; i < a->num_own_vars; i++) {
        EXPECT_EQ(a->var_names[i], b->var_names[i]);
        EXPECT_EQ(a->var_types[i], b->var_types[i]);
    }
    for (unsigned i = 0; i < a->num_inherits; i++) {
        EXPECT_EQ(a->inherits[i].prog, b->inherits[i].prog);
        EXPECT_EQ(a->inherits[i].function_offset, b->inherits[i].function_offset);
        EXPECT_EQ(a->inherits[i].variable_offset, b->inherits[i].variable_offset);
        EXPECT_EQ(a->inherits[i].modifiers, b->inherits[i].modifiers);
    }
    ASSERT_EQ(!a->file_table, !b->file_table);
    if (a->file_table) {
        EXPECT_EQ(std::memcmp(a->file_table, b->file_table, a->file_table[0]), 0);
        EXPECT_EQ(a->line_table - reinterpret_cast<uint8_t*>(a->file_table),
                  b->line_table - reinterpret_cast<uint8_t*>(b->file_table));
    }
    // Lookups by name find the same functions.
    for (unsigned i = 0; i < a->num_own_functions; i++)
        EXPECT_EQ(lookup_own_function(b, a->functions[i].name), lookup_own_function(a, a->functions[i].name));
}

TEST_F(Binaries, ReadBackEqualsTheCompiledProgram) {
    program* parent = compile(parent_source, "parent.c");
    ASSERT_TRUE(parent);
    load(parent);
    program* child = compile(child_source, "child.c");
    ASSERT_TRUE(child);
    for (program* p : {parent, child}) {
        EXPECT_EQ(verify_program_code(p, 0), nullptr) << p->file_name;   // compiled code passes the check
        int blocks = total_num_prog_blocks, bytes = total_prog_block_size;
        unsigned parent_refs = parent->ref_count;
        binary_read r = read(image_of(p), p->file_name);
        ASSERT_TRUE(r.prog) << r.reason;
        EXPECT_EQ(total_num_prog_blocks, blocks + 1);
        EXPECT_EQ(total_prog_block_size, bytes + static_cast<int>(p->total_size));
        if (p == child) {
            EXPECT_EQ(parent->ref_count, parent_refs + 1);   // the inherit holds it
        }
        expect_same_program(p, r.prog);
        free_prog(r.prog);
    }
}

// A prototype never defined has no code: its address (0) and its frame
// must not narrow the frame of the function whose code starts there.
TEST_F(Binaries, PrototypesWithoutBodyDoNotLimitTheFirstFunction) {
    program* p = compile("string first(mixed v) { string s = \"\" + v; return s; }\n"
                         "int never_defined(int x);\n"
                         "int call() { return never_defined(1); }\n",
                         "prototype.c");
    ASSERT_TRUE(p);
    EXPECT_EQ(verify_program_code(p, 0), nullptr);
    binary_read r = read(image_of(p), p->file_name);
    ASSERT_TRUE(r.prog) << r.reason;
    free_prog(r.prog);
}

TEST_F(Binaries, InheritedProgramsMustBeLoadedAndUnchanged) {
    program* parent = compile(parent_source, "parent.c");
    ASSERT_TRUE(parent);
    load(parent);
    program* child = compile(child_source, "child.c");
    ASSERT_TRUE(child);
    std::vector<uint8_t> image = image_of(child);

    loaded_objects().clear();   // the parent is not loaded
    binary_read r = read(image, "child.c");
    EXPECT_FALSE(r.prog);
    EXPECT_STREQ(r.reason, "missing inherited prog.\n");
    EXPECT_EQ(r.missing_inherit, "parent.c");

    // A parent that was compiled again with another shape: the child's
    // indexes would point elsewhere, so its binary is out of date.
    program* other = compile("int counter;\nint more;\nint base() { return 1; }\n", "parent.c");
    ASSERT_TRUE(other);
    load(other);
    r = read(image, "child.c");
    EXPECT_FALSE(r.prog);
    EXPECT_STREQ(r.reason, "out of date (inherited program changed).\n");

    r = read(image, "other.c");
    EXPECT_STREQ(r.reason, "binary name inconsistent with file.\n");
}

TEST_F(Binaries, IdentificationAndChecksumRejectImages) {
    program* p = compile(small_source, "small.c");
    ASSERT_TRUE(p);
    std::vector<uint8_t> image = image_of(p);
    struct {
        size_t at;
        const char* reason;
    } cases[] = {
        {0, "out of date. (bad magic number)\n"},
        {4, "out of date. (driver changed)\n"},
        {8, "out of date. (config file changed)\n"},
        {12, "out of date. (driver changed)\n"},   // another build
        {BINARY_HEADER_SIZE + 3, "out of date. (bad checksum)\n"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = image;
        bad[c.at] ^= 0x40;
        binary_read r = read(bad, "small.c");
        EXPECT_FALSE(r.prog);
        EXPECT_STREQ(r.reason, c.reason) << c.at;
    }
}

// Fills in the checksum again, so that a mutation reaches the checks
// behind it, as a file written by hand would.
void reseal(std::vector<uint8_t>& image) {
    if (image.size() < BINARY_HEADER_SIZE) return;
    write_u32(image.data() + BINARY_CHECKSUM_OFFSET,
              binary_checksum(image.data() + BINARY_HEADER_SIZE, image.size() - BINARY_HEADER_SIZE));
}

// What an accepted program must survive: every lookup and a full dump.
void exercise(const program* p) {
    for (unsigned i = 0; i < num_function_indexes(p); i++) ASSERT_TRUE(find_func_entry(p, i)) << i;
    for (unsigned n = 0; n < p->num_vars_total; n++) ASSERT_TRUE(variable_name(p, n));
    for (unsigned off = 0; off < p->code_size; off += 7) program_offset_to_line(p, off);
    FILE* sink = std::fopen("/dev/null", "w");
    write_program_dump(sink, p, DUMP_DISASSEMBLE | DUMP_LINE_NUMBERS, nullptr);
    std::fclose(sink);
}

TEST_F(Binaries, FuzzedImagesAreOutOfDateOrSound) {
    program* parent = compile(parent_source, "parent.c");
    ASSERT_TRUE(parent);
    load(parent);
    program* child = compile(child_source, "child.c");
    program* small = compile(small_source, "small.c");
    ASSERT_TRUE(child && small);

    long accepted = 0, rejected = 0;
    auto attempt = [&](const std::vector<uint8_t>& image, const char* name) {
        binary_read r = read(image, name);
        if (!r.prog) {
            rejected++;
            EXPECT_TRUE(r.reason);
            return;
        }
        accepted++;
        exercise(r.prog);
        free_prog(r.prog);
    };

    // Every single-byte change of the small program: with the checksum
    // as written every one is caught by it; resealed, each must still be
    // rejected or give a program that holds together.
    std::vector<uint8_t> base = image_of(small);
    for (size_t at = 0; at < base.size(); at++) {
        for (int v = 0; v < 256; v++) {
            if (v == base[at]) continue;
            std::vector<uint8_t> m = base;
            m[at] = static_cast<uint8_t>(v);
            if (at >= BINARY_HEADER_SIZE) {
                binary_read r = read(m, "small.c");
                ASSERT_FALSE(r.prog) << at;
                reseal(m);
            }
            attempt(m, "small.c");
        }
    }
    // Every truncation of both programs.
    for (program* p : {small, child}) {
        std::vector<uint8_t> img = image_of(p);
        for (size_t len = 0; len < img.size(); len++) {
            std::vector<uint8_t> m(img.begin(), img.begin() + static_cast<long>(len));
            attempt(m, p->file_name);
            reseal(m);
            attempt(m, p->file_name);
        }
    }
    // Random changes of a few bytes of the larger program.
    std::mt19937 rng(1234);
    std::vector<uint8_t> img = image_of(child);
    for (int round = 0; round < 20000; round++) {
        std::vector<uint8_t> m = img;
        int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; k++) m[BINARY_HEADER_SIZE + rng() % (m.size() - BINARY_HEADER_SIZE)] = rng();
        reseal(m);
        attempt(m, "child.c");
    }
    EXPECT_GT(rejected, 0);
    EXPECT_GT(accepted, 0);   // changes of plain numbers and flags still load
}

TEST_F(Binaries, OverlongStringsAndLongIncludeListsAreNotStored) {
    program* p = compile(small_source, "small.c");
    ASSERT_TRUE(p);
    std::vector<uint8_t> out;
    bool too_long = false;
    // A string constant of more than 65535 bytes (folded from pieces).
    int limit = max_string_length;
    max_string_length = 1 << 20;
    char* big = make_shared_string(std::string(70000, 'y').c_str());
    max_string_length = limit;
    std::swap(p->strings[1], big);
    EXPECT_FALSE(build_binary_image(p, "", 0, nullptr, 0, &out, &too_long));
    EXPECT_TRUE(too_long);
    std::swap(p->strings[1], big);
    free_string(big);
    too_long = false;
    std::string includes(70000, 'a');
    EXPECT_FALSE(build_binary_image(p, includes.c_str(), includes.size(), nullptr, 0, &out, &too_long));
    EXPECT_FALSE(too_long);
    EXPECT_TRUE(build_binary_image(p, "a.h", 4, nullptr, 0, &out, &too_long));
}

TEST_F(Binaries, IdentificationNumbersFollowTheCommandLine) {
    uint32_t saved_driver = driver_id, saved_config = config_id, saved_build = build_id;
    char exe[] = "/tmp/binaries_exe_XXXXXX", cfg[] = "/tmp/binaries_cfg_XXXXXX";
    close(mkstemp(exe));
    close(mkstemp(cfg));
    struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
    utimensat(AT_FDCWD, exe, times, 0);
    times[0].tv_sec = times[1].tv_sec = 2000000;
    utimensat(AT_FDCWD, cfg, times, 0);
    auto ids = [&](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        init_binaries(static_cast<int>(args.size()), argv.data());
        return std::make_pair(driver_id, config_id);
    };
    auto plain = ids({exe, cfg});
    EXPECT_EQ(plain.first, 1000000u);
    EXPECT_EQ(plain.second, 2000000u);
    uint32_t h = whashstr("X=1", 32) & 0xffff;
    EXPECT_EQ(ids({exe, "-DX=1", cfg}).second, 2000000u ^ (h << 16));
    EXPECT_EQ(ids({exe, cfg, "-DX=1", "-N", "-c"}).second, 2000000u ^ (h << 16));   // other flags do not count
    EXPECT_NE(ids({exe, "-DA", "-DB", cfg}).second, ids({exe, "-DB", "-DA", cfg}).second);
    EXPECT_NE(ids({exe, "-m/x", cfg}).second, plain.second);
    EXPECT_NE(build_id, 0u);
    // A driver that cannot be found makes every old binary out of date.
    testing::internal::CaptureStderr();
    EXPECT_NE(ids({"/nonexistent/driver", cfg}).first, 1000000u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't find \"/nonexistent/driver\", ignoring old binaries."),
              std::string::npos);
    unlink(exe);
    unlink(cfg);
    driver_id = saved_driver;
    config_id = saved_config;
    build_id = saved_build;
}

}  // namespace
