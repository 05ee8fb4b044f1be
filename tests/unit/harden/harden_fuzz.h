// Hostile-input generators and a compile-and-run harness for LPC source.
//
// Shared by the fast fuzz test of the unit suite and by the exploratory
// fuzzer under tests/fuzz/.  Every generator is driven by a caller-seeded
// std::mt19937, so a case is reproduced from its seed alone.
//
// The harness compiles a source as /fuzz.c in a scratch root that also
// holds a copy of the LPC test world's files (for inherits and includes)
// and a few hostile headers and inheritables (self-including, mutually
// including, self-inheriting).  A compiled program becomes an object; its global
// initialisers and every function it defines run under the default
// evaluation cost limit, with no arguments and with a few odd ones.  Any
// LPC error is a normal outcome; only crashes, hangs and sanitizer reports
// are findings.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "compiler/ident.h"
#include "values/program.h"
#include "base/debug_log.h"
#include "base/rc.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/simulate.h"

// Produces one text of LPC source per call and feeds such texts to a real compiler and
// interpreter. A caller asks generate() for a text, which picks a generator by number, and hands
// it to harness::run(), which writes it to a scratch directory, compiles it, calls its functions
// and then discards the object. The generators share the caller's random engine, so an added or
// removed draw changes what later draws yield for the same seed. The harness redirects
// process-wide state (working directory, hook, debug stream) while it lives, so one should be
// alive at a time. An LPC error is unwound and the run goes on, while leftover compiler or stack
// state aborts the process.
void init_identifiers();

namespace harden {

// ---------------------------------------------------------------------------
// Source material.

// The LPC test world (tests/mudlib), found from this header's own path.
inline std::filesystem::path lpc_test_root() {
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();   // tests/unit/harden
    // The path is normalised as text, without touching the disk: tests/unit/harden/../../mudlib
    // becomes tests/mudlib. It stays relative when __FILE__ is relative, and then depends on the
    // working directory.
    return (here / ".." / ".." / "mudlib").lexically_normal();
}

// Every .c file of the LPC test world, as text, in path order.
inline const std::vector<std::string>& corpus() {
    // Built by the first call and kept for the life of the process, so references into it stay
    // valid and the files are read once.
    static std::vector<std::string> files = [] {
        std::vector<std::filesystem::path> paths;
        // With an error code the iterator does not throw. A directory that can't be opened yields
        // the end iterator at once, which leaves the list of paths empty.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(lpc_test_root(), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file() && it->path().extension() == ".c")
                paths.push_back(it->path());
        }
        // Directory iteration has no fixed order. Without the sort the same seed could pick a
        // different file on another machine.
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> out;
        for (const auto& p : paths) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            // A file that can end the process (the test world's runner)
            // is no material: its pieces would stop the fuzzing.
            if (ss.str().find("shutdown") != std::string::npos)
                continue;
            out.push_back(ss.str());
        }
        // Callers index the result with pick(rng, size()), and pick() returns 0 for a size of 0,
        // so an empty list would be read out of bounds. One tiny program keeps index 0 valid.
        if (out.empty())
            out.push_back("int test() { return 1; }\n");
        return out;
    }();
    return files;
}

// Vocabulary for token_soup() and for the foreign tokens that mutate() puts in. Directives carry
// their own newlines, because a # is only read as a directive at the start of a line. Entries are
// chosen by index, so adding or reordering them changes what an existing seed produces.
inline const std::vector<std::string>& tokens() {
    static const std::vector<std::string> t = {
        // keywords and type names
        "asm", "break", "buffer", "case", "catch", "class", "continue", "default", "do", "efun", "else",
        "float", "for", "foreach", "function", "if", "in", "inherit", "int", "mapping", "mixed", "new",
        "nomask", "object", "parse_command", "private", "protected", "public", "return", "sscanf", "static",
        "string", "switch", "time_expression", "varargs", "void", "while",
        // operators and punctuation
        "+", "-", "*", "/", "%", "&", "|", "^", "~", "!", "<", ">", "<=", ">=", "==", "!=", "&&", "||",
        "<<", ">>", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "++", "--", "?",
        ":", "::", ";", ",", ".", "..", "...", "->", "(", ")", "[", "]", "{", "}", "({", "})", "([",
        "])", "(:", ":)", "(<", "[<", "<..", "..<", "$", "$1", "$2", "$9", "$(", "#", "##", "@", "@@",
        "'a'", "'\\n'", "'", "\"", "\\",
        // literals and names
        "0", "1", "-1", "2147483647", "-2147483648", "0x7fffffff", "0xffffffff", "1.5", "1e38", "1e39",
        "0.0", "\"\"", "\"s\"", "\"a\\\"b\"", "x", "y", "f", "g", "test", "create", "this_object",
        "previous_object", "call_other", "evaluate", "bind", "throw", "sizeof", "undefinedp", "__INIT",
        "#global_init#",
        // preprocessor
        "\n#define X X\n", "\n#define F(a) F(a)\n", "\n#if 1\n", "\n#else\n", "\n#endif\n", "\n#undef X\n",
        "\n#include \"loop.h\"\n", "\n#pragma warnings\n", "\n#pragma optimize\n", "\n#elif\n", "\n#ifdef\n",
        "\n@END\n", "\n", "\t", " ",
    };
    return t;
}

// Gives a number from 0 to n - 1; a draw of 17 with n = 5 gives 2. For n = 0 it returns 0 without
// a division and without drawing from the engine. That 0 is no valid index into an empty
// container, so callers test for emptiness first or pass size() + 1.
inline size_t pick(std::mt19937& rng, size_t n) { return n ? rng() % n : 0; }

// ---------------------------------------------------------------------------
// Generators.

inline std::string random_bytes(std::mt19937& rng) {
    // The length runs from 0 to 599, so an empty source is among the cases.
    size_t n = pick(rng, 600);
    std::string s;
    for (size_t i = 0; i < n; i++) {
        // The two low bits choose the kind of byte and the bits from 8 upward choose its value, so
        // one draw serves both. With r = 0x4101, r % 4 is 1 and r >> 8 is 65, which gives 32 + 65
        // = 97, the letter a. One byte in four takes any value from 0 to 255, NUL included.
        unsigned r = rng();
        // Mostly printable text so the lexer gets past the first byte.
        if (r % 4)
            s += static_cast<char>(32 + (r >> 8) % 95);
        else
            s += static_cast<char>((r >> 8) & 0xff);
    }
    return s;
}

// Strings together 1 to 200 tokens with no regard for grammar. Half of the texts begin inside a
// function body, so that the parser meets the tokens as statements and not only as top-level
// declarations.
inline std::string token_soup(std::mt19937& rng) {
    const auto& t = tokens();
    size_t n = 1 + pick(rng, 200);
    std::string s = pick(rng, 2) ? "int f(int a, mixed b) {\n" : "";
    for (size_t i = 0; i < n; i++) {
        s += t[pick(rng, t.size())];
        // About one token in three gets no space after it and fuses with its successor: "<" before
        // "<=" reads as "<<=", and "int" before "x" as the name "intx".
        if (pick(rng, 3)) s += ' ';
    }
    return s;
}

// Splits text into rough tokens (runs of word characters, single other
// characters, whitespace runs) for token-level mutations.
inline std::vector<std::string> rough_tokens(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < text.size()) {
        // Starting at i + 1 makes each token at least one character long, so the loop always
        // advances. Nothing is dropped, so join() restores the exact text. For example "a1 += 2;"
        // splits into "a1", " ", "+", "=", " ", "2" and ";".
        size_t j = i + 1;
        if (word(text[i]))
            while (j < text.size() && word(text[j])) j++;
        else if (std::isspace(static_cast<unsigned char>(text[i])))
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) j++;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Each line gets a newline back, even a last line that had none, so splitting and joining may add
// one at the end. An empty text gives no lines, which the callers check for.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) out.push_back(line + "\n");
    return out;
}

inline std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

// A test-layer file with a few edits: truncation, deleted, doubled, swapped
// or foreign tokens and lines, literals made huge.
inline std::string mutate(std::mt19937& rng, const std::string& base) {
    // Edits are applied one after another to the same copy, so a later edit works on what the
    // earlier ones left, which may be an empty text.
    std::string text = base;
    int edits = 1 + static_cast<int>(pick(rng, 6));
    for (int e = 0; e < edits; e++) {
        // Token edits and line edits own two of the ten values each and are twice as likely as the
        // others. An edit that finds nothing to work on is skipped but still counts towards the
        // total.
        switch (pick(rng, 10)) {
        case 0:   // truncate
            // The + 1 lets the cut fall anywhere from 0, which empties the text, to the full
            // length, which leaves it unchanged.
            text.resize(pick(rng, text.size() + 1));
            break;
        case 1: case 2: {   // delete, duplicate or swap tokens
            std::vector<std::string> t = rough_tokens(text);
            if (t.empty()) break;
            size_t i = pick(rng, t.size());
            // The four ways are: remove token i, insert before it a copy of a token from elsewhere
            // in the text, swap it with another, or replace it with an entry of tokens(). Both
            // picks in a swap may hit the same token, which changes nothing.
            int how = static_cast<int>(pick(rng, 4));
            if (how == 0) t.erase(t.begin() + static_cast<long>(i));
            else if (how == 1) t.insert(t.begin() + static_cast<long>(i), t[pick(rng, t.size())]);
            else if (how == 2) std::swap(t[i], t[pick(rng, t.size())]);
            else t[i] = tokens()[pick(rng, tokens().size())];
            text = join(t);
            break;
        }
        case 3: case 4: {   // delete, duplicate or swap lines
            std::vector<std::string> l = split_lines(text);
            if (l.empty()) break;
            size_t i = pick(rng, l.size());
            int how = static_cast<int>(pick(rng, 3));
            if (how == 0) l.erase(l.begin() + static_cast<long>(i));
            else if (how == 1) l.insert(l.begin() + static_cast<long>(i), l[pick(rng, l.size())]);
            else std::swap(l[i], l[pick(rng, l.size())]);
            text = join(l);
            break;
        }
        case 5: {   // a number becomes huge or extreme
            std::vector<std::string> t = rough_tokens(text);
            // Positions of the tokens that begin with a digit. A hexadecimal literal is one token,
            // but 1.5 was split into "1", "." and "5", so either half of it can be replaced by
            // itself.
            std::vector<size_t> nums;
            for (size_t i = 0; i < t.size(); i++)
                if (std::isdigit(static_cast<unsigned char>(t[i][0]))) nums.push_back(i);
            if (nums.empty()) break;
            static const char* const big[] = {"2147483647", "2147483648", "4294967296", "99999999999999999999999",
                                              "0", "65535", "65536", "255", "256", "32767", "32768"};
            t[nums[pick(rng, nums.size())]] = big[pick(rng, sizeof big / sizeof big[0])];
            text = join(t);
            break;
        }
        case 6: {   // random bytes inserted
            size_t at = pick(rng, text.size() + 1);
            std::string junk;
            for (size_t n = 1 + pick(rng, 8); n; n--) junk += static_cast<char>(rng() & 0xff);
            text.insert(at, junk);
            break;
        }
        case 7: {   // a slice of another test file spliced in
            const auto& c = corpus();
            const std::string& other = c[pick(rng, c.size())];
            // The start may equal the file's length, where substr() returns an empty string; a
            // larger start would throw. A length that runs past the end is clipped.
            size_t from = pick(rng, other.size() + 1);
            size_t len = pick(rng, 400);
            text.insert(pick(rng, text.size() + 1), other.substr(from, len));
            break;
        }
        case 8: {   // a character flipped
            if (text.empty()) break;
            // The 18 is the number of characters in the literal, with each escape counted once. It
            // has to change together with the string.
            text[pick(rng, text.size())] = static_cast<char>(" (){}[];,:$\"'\\#\n0a"[pick(rng, 18)]);
            break;
        }
        default: {  // a line repeated many times
            std::vector<std::string> l = split_lines(text);
            if (l.empty()) break;
            size_t i = pick(rng, l.size());
            // Copied out first, because the inserts below shift and reallocate the vector that
            // holds the original.
            std::string line = l[i];
            for (size_t n = 1 + pick(rng, 300); n; n--) l.insert(l.begin() + static_cast<long>(i), line);
            text = join(l);
            break;
        }
        }
    }
    return text;
}

inline std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; i++) out += s;
    return out;
}

// Deeply nested constructs of every kind, closed or left open.
inline std::string deep_nesting(std::mt19937& rng) {
    // Nesting depths from shallow to very deep, so that parser, code generator and interpreter are
    // each driven both with moderate and with extreme recursion.
    static const size_t depths[] = {10, 60, 200, 260, 1000, 5000, 30000};
    size_t d = depths[pick(rng, sizeof depths / sizeof depths[0])];
    // Three texts in four are closed properly. The rest end with the constructs open, so the
    // parser runs into the closing brace of f(), or the end of the file, at full depth.
    bool close = pick(rng, 4) != 0;
    std::string open, shut, pre = "mixed f(mixed a) {\n", post = "\n}\nint test() { f(1); return 1; }\n";
    std::string body;
    switch (pick(rng, 14)) {
    case 0: open = "("; shut = ")"; body = "return " + repeat(open, d) + "a" + (close ? repeat(shut, d) : "") + ";"; break;
    case 1: body = repeat("{ ", d) + "a++;" + (close ? repeat(" }", d) : ""); break;
    case 2: body = "return " + repeat("({ ", d) + "1" + (close ? repeat(" })", d) : "") + ";"; break;
    case 3: body = "return " + repeat("([ 1: ", d) + "1" + (close ? repeat(" ])", d) : "") + ";"; break;
    case 4: body = "return " + repeat("(: ", d) + "$1" + (close ? repeat(" :)", d) : "") + ";"; break;
    case 5: body = "return " + repeat("function(int x) { return ", d) + "x" + (close ? repeat("; }", d) : "") + ";"; break;
    case 6: body = repeat("if (a) ", d) + "a++;"; break;
    // A conditional needs one ": 0" for each "a ?". The open variant supplies only half of them:
    // at depth 10 that is ten question marks and five colons.
    case 7: body = "return " + repeat("a ? ", d) + "1" + repeat(" : 0", close ? d : d / 2) + ";"; break;
    case 8: body = "return a" + repeat("[0]", d) + ";"; break;
    case 9: body = "return " + repeat("(int)", d) + "a;"; break;
    case 10: body = "return " + repeat("-", d) + "a;"; break;
    case 11: body = "return a" + repeat(" + a", d) + ";"; break;
    case 12: body = repeat("while (a) ", d) + "a--;"; break;
    default: body = repeat("catch(", d) + "a" + (close ? repeat(")", d) : "") + ";"; break;
    }
    // This and the next choice discard the body built above and return a whole text of their own.
    // The #if form is taken once in five and the class form in one sixth of the remainder, so two
    // texts in three are the nested bodies.
    if (pick(rng, 5) == 0)
        return repeat("#if 1\n", d) + "int x;\n" + (close ? repeat("#endif\n", d) : "");
    // The class name is picked once, before repeat() copies it, so the classes nested in one text
    // all share the same name.
    if (pick(rng, 6) == 0)
        return repeat("class c" + std::to_string(pick(rng, 3)) + " { ", d) + (close ? repeat("}", d) : "");
    return pre + body + post;
}

// Huge literals, names and sizes.
inline std::string huge_things(std::mt19937& rng) {
    // Mostly neighbours of powers of two, plus two larger values. The cases below divide n by
    // roughly the length of the repeated piece, to keep the total source size in the same range.
    static const size_t sizes[] = {255, 256, 1023, 1024, 4095, 4096, 65535, 65536, 70000, 300000};
    size_t n = sizes[pick(rng, sizeof sizes / sizeof sizes[0])];
    switch (pick(rng, 16)) {
    case 0: return "int f() { return " + std::string(n, '9') + "; }\n";
    case 1: return "float f() { return " + std::string(n, '9') + ".5e" + std::string(pick(rng, 6) + 1, '9') + "; }\n";
    case 2: return "int " + std::string(n, 'a') + "() { return 1; }\nint test() { return " + std::string(n, 'a') + "(); }\n";
    case 3: return "string f() { return \"" + std::string(n, 'x') + "\"; }\n";
    case 4: return "string f() { return " + repeat("\"abcdefgh\" ", n / 8) + "; }\n";
    case 5: return "mixed f() { return ({ " + repeat("1, ", n / 2) + " }); }\n";
    case 6: return "mixed f() { return ([ " + repeat("1:2, ", n / 4) + " ]); }\n";
    // Labels go up in steps of three, so the switch has gaps and can't be treated as a dense
    // range. f(9) matches the label written for i = 3 and returns 3. Even the smallest n, 255,
    // gives 31 labels, so that one is present.
    case 7: {
        std::string s = "int f(int a) { switch (a) {\n";
        for (size_t i = 0; i < n / 8; i++) s += "case " + std::to_string(i * 3) + ": return " + std::to_string(i) + ";\n";
        return s + "} return -1; }\nint test() { return f(9); }\n";
    }
    case 8: {
        std::string s;
        for (size_t i = 0; i < n / 16; i++) s += "int v" + std::to_string(i) + ";\n";
        return s;
    }
    case 9: {
        std::string s;
        for (size_t i = 0; i < n / 16; i++) s += "int f" + std::to_string(i) + "() { return " + std::to_string(i) + "; }\n";
        return s;
    }
    case 10: {
        std::string s = "int f() {\n";
        for (size_t i = 0; i < n / 16; i++) s += "int l" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        return s + "return 1; }\n";
    }
    case 11: return "int f(" + repeat("int, ", n / 5) + "int) { return 1; }\n";
    case 12: return "#define " + std::string(n, 'M') + " 1\nint f() { return " + std::string(n, 'M') + "; }\n";
    // The remainder gives short character constants of different lengths: 255 % 17 is 0, an empty
    // constant, 256 % 17 is 1, a normal one, and 4096 % 17 is 16, far too long.
    case 13: return "int f() { return '" + std::string(n % 17, 'c') + "'; }\n";
    case 14: return "int f() {\n" + repeat("f();\n", n / 5) + "return 1; }\n";
    default: {
        std::string s = "string f() { return \"";
        for (size_t i = 0; i < n / 2; i++) s += "\\" + std::string(1, "nt\"\\x0a7'"[pick(rng, 10)]);
        return s + "\"; }\n";
    }
    }
}

// Macros and includes that recurse, explode or break off.
inline std::string macro_games(std::mt19937& rng) {
    // Each entry is a source text of its own. The doubling chain grows fast: X1 is one token, X2
    // two, and X20 is 2 to the power 19, or 524288 tokens, from a few short lines. The headers
    // loop.h and ping.h are written by the harness constructor, so these entries and that list
    // have to agree.
    static const char* const cases[] = {
        "#define X X\nint f() { return X; }\n",
        "#define A B\n#define B A\nint f() { return A; }\n",
        "#define F(x) F(x)\nint f() { return F(1); }\n",
        "#define F(x) G(x,x)\n#define G(a,b) F(a)+F(b)\nint f() { return F(1); }\n",
        "#define X1 1\n#define X2 X1 X1\n#define X3 X2 X2\n#define X4 X3 X3\n#define X5 X4 X4\n#define X6 X5 X5\n"
        "#define X7 X6 X6\n#define X8 X7 X7\n#define X9 X8 X8\n#define X10 X9 X9\n#define X11 X10 X10\n"
        "#define X12 X11 X11\n#define X13 X12 X12\n#define X14 X13 X13\n#define X15 X14 X14\n#define X16 X15 X15\n"
        "#define X17 X16 X16\n#define X18 X17 X17\n#define X19 X18 X18\n#define X20 X19 X19\nint f() { return X20; }\n",
        "#define S(x) #x\nstring f() { return S(\"\\\"); }\n",
        "#define C(a,b) a##b\nint C(f,) () { return C(,); }\n",
        "#define F(",
        "#define F(a,a) a\nint f() { return F(1,2); }\n",
        "#define F(a) a\nint f() { return F(1,2,3); }\n",
        "#define F(a,b,c) a\nint f() { return F(1); }\n",
        "#define F(a) a\nint f() { return F(; }\n",
        "#define F(a) a\nint f() { return F((((((1); }\n",
        "#include \"loop.h\"\n",
        "#include \"ping.h\"\n",
        "#include \"nothing_here.h\"\n",
        "#include \"/\"\n",
        "#include \"\"\n",
        "#include <>\n",
        "#include\n",
        "#include \"..\"\n",
        "#include \"../../../../etc/passwd\"\n",
        "#include \"" "inherit" "\"\n",
        "#if\n#endif\n",
        "#if (\n#endif\n",
        "#if 1/0\n#endif\nint f() { return 1; }\n",
        "#if -2147483648/-1\n#endif\n",
        "#if -2147483648%-1\n#endif\n",
        "#if 1 << 40\n#endif\n",
        "#if defined(\n#endif\n",
        "#if 1 ? 2\n#endif\n",
        "#endif\n",
        "#else\n",
        "#elif 1\n",
        "#if 1\n#else\n#else\n#endif\n",
        "#if 0\n#if 1\n",
        "#undef\n#undef __FILE__\n#define __LINE__ 3\n",
        "#define\n#define 1\n#define (\n",
        "#pragma\n#pragma nonsense\n#pragma no_warnings\n",
        "#echo\n#echo hi\n",
        "#error\n",
        "#line 1\n",
        "#\n##\n# 1 \"x\"\n",
        "@END\nint f() { return 1; }\nEND\n",
        "string f() { return @END\nabc\n",
        "string f() { return @@END\nabc\n",
        "string f() { return @\n",
        "string f() { return @@\nEND\n; }\n",
        "int f() { return __LINE__ + sizeof(__FILE__) + sizeof(__DIR__); }\n",
        "#define F(x) #x\nstring f() { return F(); }\n",
        "#define F(x...) x\nint f() { return F(1,2); }\n",
        "#define F(x) x ## ## x\nint f() { return F(1); }\n",
        "#define F() 1\nint f() { return F( ); }\n",
        "#define F 1\n#define F 2\nint f() { return F; }\n",
        "/* unterminated comment\nint f() { return 1; }\n",
        "// comment ends the file\\",
        "\"unterminated string\n",
        "int f() { return 'a; }\n",
        "int f() { return '\\",
        "int f() { return \"\\",
        "int f() { return 0x; }\n",
        "int f() { return 0xg; }\n",
        "float f() { return 1e; }\n",
        "float f() { return 1e+; }\n",
        "float f() { return .; }\n",
        "int f() { return $; }\n",
        "int f() { return $0 + $-1 + $999999999999; }\n",
    };
    size_t n = sizeof cases / sizeof cases[0];
    std::string s = cases[pick(rng, n)];
    // Many entries break off inside a directive, string or comment. A second one appended to such
    // a text is swallowed by the open construct instead of starting afresh.
    if (pick(rng, 2))
        s += cases[pick(rng, n)];
    if (pick(rng, 3) == 0)
        s = mutate(rng, s);
    return s;
}

// A random program that mostly compiles: globals, several functions, and
// statements and expressions of every kind over mixed values, so that the
// interpreter, the operators and function pointers see odd operands.
class program_writer {
public:
    // Keeps a reference, so the engine must outlive the writer, and writing a program advances the
    // caller's engine.
    explicit program_writer(std::mt19937& r) : rng(r) {}

    std::string write() {
        std::string s;
        if (pick(rng, 3) == 0) s += "#pragma warnings\n";
        if (pick(rng, 2) == 0) s += "#pragma optimize\n";
        if (pick(rng, 4) == 0) s += "inherit \"/inherit/lib/a\";\n";
        // Between 2 and 6 functions. Two is the lower limit because literal() can name f0 and f1.
        nf = 2 + static_cast<int>(pick(rng, 5));
        // Prototypes for the whole set come first, since a body may call a function whose
        // definition follows later in the text.
        for (int i = 0; i < nf; i++) s += "mixed f" + std::to_string(i) + "(mixed a, mixed b, mixed c);\n";
        s += "class pair { mixed l; mixed r; }\nmixed id(mixed v) { return v; }\n"
             "varargs mixed vid(mixed v, mixed w) { return ({ v, w }); }\n";
        s += "mixed g1, g2 = " + literal() + ", gi = 3, gs = \"glob\", ga = ({ 1, \"two\", 3.0 });\n";
        s += "mixed gm = ([ 1: 2, \"k\": ({ 3 }) ]), gf = (: $1 + $2 :);\nclass pair gp;\n";
        // Chosen before the first body is written, because callee() and literal() consult it for
        // each call and function pointer they produce.
        recursive = pick(rng, 8) == 0;
        for (int i = 0; i < nf; i++) {
            current = i;
            // These locals are the names that lvalue(), atom() and stmt() write into the bodies. A
            // name added there must be declared here too, or the program stops compiling.
            s += "mixed f" + std::to_string(i) +
                 "(mixed a, mixed b, mixed c) {\n    mixed x, y, arr = ({ a, b }), str = \"s\", m = ([]);\n"
                 "    int i, k0, k1, k2, k3;\n";
            for (int n = 1 + static_cast<int>(pick(rng, 8)); n; n--) s += stmt(3, "    ");
            s += "    return " + expr(3) + ";\n}\n";
        }
        // test() has none of the locals and parameters of the other functions, so its arguments
        // are generated in the GLOBALS state. Each call sits in its own catch, so an LPC error in
        // one function does not keep the next from being called.
        s += "int test() {\n";
        where = GLOBALS;
        for (int i = 0; i < nf; i++)
            s += "    catch(f" + std::to_string(i) + "(" + expr(1) + ", " + expr(1) + ", 0));\n";
        s += "    return 1;\n}\n";
        where = PLAIN;
        return s;
    }

private:
    std::mt19937& rng;
    // Inside (: :) only globals and $n; inside function() {} only globals
    // and the parameter p.
    enum { PLAIN, FUNP, CLOSURE, GLOBALS } where = PLAIN;
    // The number of functions in this program. callee() picks below it, so it must be set before
    // the first expression is written.
    int nf = 0;
    int current = 0;          // the function being written: calls go to later ones
    bool recursive = false;   // some programs may call back and recurse deeply

    // A function the current one may call: a later one, so that calls form
    // no cycle unless the program is a recursive one.
    std::string callee() {
        // Code in test() may call any of the functions: callee() never names test(), so such a
        // call closes no cycle.
        if (recursive || where == GLOBALS)
            return "f" + std::to_string(pick(rng, static_cast<size_t>(nf)));
        // The last function has no later one to call. id() returns its argument and calls nothing,
        // so it ends the chain.
        if (current + 1 >= nf)
            return "id";
        // With nf = 5 and current = 1 the pick is 0 to 2, which gives f2, f3 or f4.
        return "f" + std::to_string(current + 1 + static_cast<int>(pick(rng, static_cast<size_t>(nf - current - 1))));
    }

    std::string literal() {
        static const char* const lit[] = {
            "0", "1", "-1", "2147483647", "-2147483648", "0x80000000", "31", "32", "-33", "1.5", "-0.0",
            "100000000000000000000000000000000000000.0", "9999999999999999999999999999999999999999999.0",
            "2147483648.0", "-2147483649.0", "0.0000000000000000000000000000000000000000000001", "\"\"", "\"abc\"", "\"%d %s\"", "({})", "({ 1, 2, 3 })", "({ ({}) })", "([])",
            "([ \"a\": 1, 2: ({}) ])", "(: $1 :)", "(: f0 :)", "(: f1, 7 :)", "(: $2 * $1 :)", "'a'"};
        std::string l = lit[pick(rng, sizeof lit / sizeof lit[0])];
        // A pointer to f0 or f1 could be evaluated from a later function and so close a call cycle
        // that callee() avoids. In programs that are not recursive it becomes a pointer to id().
        // The comparison is by text, so it must match the spelling in the table.
        if (!recursive && (l == "(: f0 :)" || l == "(: f1, 7 :)"))
            return "(: id :)";
        return l;
    }

    std::string lvalue() {
        static const char* const locals[] = {"x", "y", "a", "b", "c", "str", "arr", "m", "arr[0]", "arr[<1]",
                                             "m[\"k\"]", "str[0]", "arr[0][0]", "x[1..2]", "str[0..<2]"};
        static const char* const globals[] = {"g1", "g2", "gi", "gs", "ga", "gm", "gm[1]", "ga[gi]", "gs[<1]",
                                              "gm[\"k\"][0]", "gp->l", "ga[0..1]"};
        // Locals are offered only in plain function code, where they take half of the choices.
        // Function pointers, closures and test() get globals, because a local name would not be
        // valid there.
        if (where == PLAIN && pick(rng, 2))
            return locals[pick(rng, sizeof locals / sizeof locals[0])];
        return globals[pick(rng, sizeof globals / sizeof globals[0])];
    }

    std::string atom() {
        static const char* const other[] = {
            "this_object()", "gf", "gp", "new(class pair)", "new(class pair, l: 1, r: ({}))", "sizeof(ga)",
            "undefinedp(g1)", "previous_object()", "__FILE__", "copy(ga)", "keys(gm)", "allocate(3)",
            "i"};
        switch (pick(rng, 5)) {
        case 0:
        case 1: return "id(" + literal() + ")";
        case 2: {
            std::string o = other[pick(rng, sizeof other / sizeof other[0])];
            // i is a local variable, so outside plain code the global gi stands in for it.
            return where != PLAIN && o == "i" ? "gi" : o;
        }
        // Uses the name that exists in the current state: $1 or $2 inside (: :), p inside a
        // closure, g1 in test(), and any lvalue in plain code.
        case 3: return where == FUNP ? (pick(rng, 2) ? "$1" : "$2") : where == CLOSURE ? "p" : where == GLOBALS ? "g1" : lvalue();
        default: return lvalue();
        }
    }

    // Builds an expression of nesting depth d, with atom() as the leaf at depth 0. Two
    // subexpressions are drawn before the form is chosen, even if that form uses one of them, and
    // some forms draw a third. A call with d = 3 therefore draws between 8 and 27 atoms, and
    // raising d makes programs grow steeply.
    std::string expr(int d) {
        if (d <= 0) return atom();
        std::string e1 = expr(d - 1), e2 = expr(d - 1);
        static const char* const bin[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "<", ">", "<=", ">=",
                                          "==", "!=", "&&", "||"};
        static const char* const asg[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
        switch (pick(rng, 32)) {
        // Operands pass through id(), which takes and returns mixed, so its signature says nothing
        // about their types and odd combinations can reach the operators at run time. The counts
        // 18 and 11 used in this switch are the lengths of bin and asg and must follow those
        // tables.
        case 0: case 1: case 2: case 3: return "(id(" + e1 + ") " + bin[pick(rng, 18)] + " id(" + e2 + "))";
        case 4: return "(" + lvalue() + " " + asg[pick(rng, 11)] + " " + e1 + ")";
        case 5: return "(" + e1 + " ? id(" + e2 + ") : id(" + expr(d - 1) + "))";
        case 6: return "id(" + e1 + ")[id(" + e2 + ")]";
        case 7: return "id(" + e1 + ")[id(" + e2 + ")..id(" + expr(d - 1) + ")]";
        case 8: return "id(" + e1 + ")[<id(" + e2 + ")..<id(" + expr(d - 1) + ")]";
        case 9: return "({ " + e1 + ", " + e2 + " })";
        case 10: return "([ " + e1 + ": " + e2 + " ])";
        case 11: return "evaluate(" + e1 + ", " + e2 + ")";
        case 12: {
            // The old state is saved and put back, not reset to PLAIN, because these forms nest
            // and may also occur inside test(). e1 and e2 were drawn under the outer state and may
            // name locals, so the body needs a fresh expression drawn after the switch.
            auto was = where;
            where = FUNP;
            std::string f = "(: " + expr(d - 1) + " :)";
            where = was;
            return f;
        }
        case 13: {
            auto was = where;
            where = CLOSURE;
            // A new expression is drawn for the same reason as in the case above: what was built
            // earlier may mention locals that the closure body can't use.
            std::string f = "function(mixed p) { return p " + std::string(bin[pick(rng, 18)]) + " id(" + expr(d - 1) + "); }";
            where = was;
            return f;
        }
        case 14: return "call_other(this_object(), \"" + callee() + "\", " + e1 + ", " + e2 + ")";
        case 15: {
            std::string f = callee();
            // id() takes one argument and the numbered functions take three, so the call is
            // completed to fit: id(e1), but f3(e1, e2, 0).
            return f + "(" + e1 + (f == "id" ? ")" : ", " + e2 + ", 0)");
        }
        case 16: return "catch(" + e1 + ")";
        case 17: return std::string(pick(rng, 2) ? "-" : pick(rng, 2) ? "!" : "~") + "id(" + e1 + ")";
        case 18: return "(" + lvalue() + (pick(rng, 2) ? "++" : "--") + ")";
        case 19: return std::string("(") + (pick(rng, 2) ? "(int)" : pick(rng, 2) ? "(string)" : "(float)") + "id(" + e1 + "))";
        // sscanf() stores into the locals x and y, which exist only in plain code. In the other
        // states the first operand is returned alone.
        case 20: return where != PLAIN ? e1 : "sscanf(" + e1 + ", \"%d%s\", x, y)";
        case 21: return "(" + e1 + ", " + e2 + ")";
        case 22: return "evaluate(bind(gf, this_object()), " + e1 + ", " + e2 + ")";
        case 23: return "((class pair)id(" + e1 + "))->l";
        case 24: return "sprintf(id(" + format() + "), " + e1 + ", " + e2 + ", " + expr(d - 1) + ")";
        case 25: return where != PLAIN ? e1 : "sscanf(id(" + e1 + "), id(" + format() + "), x, y, str)";
        case 26: return "restore_variable(id(" + e1 + "))";
        case 27: return "save_variable(id(" + e1 + "))";
        case 28: return "restore_variable(save_variable(id(" + e1 + ")))";
        case 29: return "evaluate(gf, id(" + e1 + ")...)";
        case 30: return "vid(id(" + e1 + ")...)";
        default: return "sizeof(id(" + e1 + "))";
        }
    }

    // Format strings for both sprintf() and sscanf(), valid and malformed, some with extreme
    // widths or precisions. The entries include their LPC quotes, since they are pasted into the
    // source as literals.
    std::string format() {
        static const char* const fmts[] = {
            "\"%d %s\"", "\"%\"", "\"%*d\"", "\"%-999999999s\"", "\"%.2147483647f\"", "\"%|*s\"",
            "\"%@s\"", "\"%O\"", "\"%=-20s\"", "\"%#s\"", "\"%c%c\"", "\"%x\"", "\"%123456789d\"",
            "\"%s%s\"", "\"%*d%s\"", "\"%[\"", "\"%d%\"", "\"%s %s %s\"", "\"%%\"", "\"%*s%d%f\"",
            "\"%-*.*s|\"", "\"%'x'10s\"", "\"%:5s\"", "\"%.*f\"", "\"%@-5O\"", "\"\"", "\"%2147483648d\""};
        return fmts[pick(rng, sizeof fmts / sizeof fmts[0])];
    }

    // Writes one statement with at most d further levels inside it, indented by ind. At depth 0 it
    // is a plain expression statement, which ends the recursion.
    std::string stmt(int d, const std::string& ind) {
        std::string e = expr(2 + static_cast<int>(pick(rng, 2)));
        if (d <= 0) return ind + e + ";\n";
        std::string in2 = ind + "    ";
        // Each nesting depth counts its loops in its own variable, so loops
        // end (the statements never assign the counters).
        std::string k = "k" + std::to_string(d);
        switch (pick(rng, 15)) {
        case 0: case 1: case 2: return ind + e + ";\n";
        case 3: return ind + "if (" + e + ")\n" + stmt(d - 1, in2) + ind + "else\n" + stmt(d - 1, in2);
        case 4: return ind + "for (" + k + " = 0; " + k + " < 5; " + k + "++) {\n" + stmt(d - 1, in2) + ind + "}\n";
        case 5: return ind + "foreach (x in " + expr(1) + ") {\n" + stmt(d - 1, in2) + ind + "}\n";
        case 6: return ind + "foreach (x, y in " + expr(1) + ")\n" + stmt(d - 1, in2);
        case 7:
            // The branches have no break, so control falls from the matching label through the
            // ones after it. The labels mix a single value, a range and the lowest 32-bit integer.
            return ind + "switch (" + e + ") {\n" + ind + "case 0: " + stmt(0, "") + ind + "case 1..3: " + stmt(0, "") +
                   ind + "case -2147483648: " + stmt(0, "") + ind + "default: " + stmt(0, "") + ind + "}\n";
        case 8:
            // The outer braces make the counter reset and the loop a single statement, so the
            // result can stand as the unbraced branch of an if. With continue the body can run
            // four times; with break it ends after the first pass.
            return ind + "{ " + k + " = 0;\n" + ind + "while (" + k + "++ < 4) {\n" + stmt(d - 1, in2) + ind +
                   (pick(rng, 2) ? "continue;\n" : "break;\n") + ind + "} }\n";
        // The condition is tested after the body and with the old counter value: 0 and 1 continue
        // and 2 stops, so the body runs up to three times.
        case 9: return ind + "{ " + k + " = 0;\n" + ind + "do {\n" + stmt(d - 1, in2) + ind + "} while (" + k + "++ < 2); }\n";
        case 10: return ind + "catch(" + e + ");\n";
        case 11: return ind + "if (" + e + ") return " + expr(1) + ";\n";
        case 12: return ind + "switch (" + e + ") {\n" + ind + "case \"abc\": " + stmt(0, "") + ind + "case \"\": break;\n" + ind + "}\n";
        case 13: return ind + "throw(" + e + ");\n";
        // One time in seven this branch destructs the object whose code is running. exercise()
        // therefore checks the destructed flag before each further call.
        default: return ind + (pick(rng, 6) ? "foreach (x in arr) arr += ({ " + e + " });\n" : "destruct(this_object());\n");
        }
    }
};

// One generated case: `kind` selects the generator (any number is fine).
inline std::string generate(std::mt19937& rng, int kind) {
    // Kinds 2 and 3 both mutate a test world file, so counting kind upward gives that generator
    // two cases in eight. For example kind 10 leaves 2. A negative remainder matches no label and
    // falls to the program writer.
    switch (kind % 8) {
    case 0: return random_bytes(rng);
    case 1: return token_soup(rng);
    case 2: case 3: {
        const auto& c = corpus();
        return mutate(rng, c[pick(rng, c.size())]);
    }
    case 4: return deep_nesting(rng);
    case 5: return huge_things(rng);
    case 6: return macro_games(rng);
    default: {
        program_writer w(rng);
        std::string src = w.write();
        // One generated program in four is damaged afterwards, which gives near-valid sources with
        // a richer structure than the test files have.
        return pick(rng, 4) == 0 ? mutate(rng, src) : src;
    }
    }
}

// ---------------------------------------------------------------------------
// The harness.

class harness {
public:
    // Sets up the compiler and the machine (once per process) and a scratch
    // root holding a copy of the LPC test world and the hostile files.
    harness() {
        static bool machine_ready = false;
        if (!machine_ready) {
            // The string table may already have been set up by another test in the same process,
            // and strings in it may be in use, so it is created only when absent.
            if (!base_table)
                init_strings(4096);
            init_identifiers();
            // A cost limit that is already set is kept. Without a positive one, set_eval() would
            // have no useful budget to hand out.
            if (max_cost <= 0)
                max_cost = 1000000;
            reset_machine(1);
            machine_ready = true;
        }
        // Cleared so that the fuzzed source does not depend on an include file configured by an
        // earlier test. Only the pointer is set aside, and the destructor puts it back.
        saved_include = config_str[CFG_GLOBAL_INCLUDE_FILE];
        config_str[CFG_GLOBAL_INCLUDE_FILE] = nullptr;
        old_cwd = std::filesystem::current_path();
        // This must be a writable array, because mkdtemp() replaces the X characters in place. The
        // path object copies the text, so root stays valid after the array goes out of scope.
        char tmpl[] = "/tmp/harden_fuzz_XXXXXX";
        root = mkdtemp(tmpl);
        std::error_code ec;
        // A copy, not links: fuzzed code may reach efuns that write or
        // remove files.
        for (const auto& entry : std::filesystem::directory_iterator(lpc_test_root(), ec))
            if (entry.is_directory())
                std::filesystem::copy(entry.path(), root / entry.path().filename(),
                                      std::filesystem::copy_options::recursive, ec);
        write("loop.h", "#include \"loop.h\"\nint loop_var;\n");
        write("ping.h", "#include \"pong.h\"\n");
        write("pong.h", "#include \"ping.h\"\n");
        // load() stops the three inheritance loops by two different rules: self.c names itself as
        // its parent, which is compared directly, while cyc1.c and cyc2.c alternate until the
        // depth limit is passed.
        write("self.c", "inherit \"/self\";\n");
        write("cyc1.c", "inherit \"/cyc2\";\n");
        write("cyc2.c", "inherit \"/cyc1\";\n");
        write("half.c", "int f() { return\n");
        // The move comes after the copy, since the test world's path may be relative to the old
        // directory. load() opens files by relative name, so the scratch root must be the working
        // directory from here on.
        std::filesystem::current_path(root);
        prev_hook = find_loaded_object_hook;
        find_loaded_object_hook = &harness::find_loaded;
        // A stream that drops everything without a system call: error
        // traces are many and long.
        cookie_io_functions_t drop = {nullptr, [](void*, const char*, size_t n) -> ssize_t { return static_cast<ssize_t>(n); },
                                      nullptr, nullptr};
        // The callback reports the full length as written, so the stdio calls that use the stream
        // see success.
        null_err = fopencookie(nullptr, "w", drop);
        saved_debug_fp = debug_message_fp;
        debug_message_fp = null_err;
    }

    ~harness() {
        // Order matters here. Objects are released while the hook and the discarding stream are
        // still in place, the debug stream is restored before null_err is closed, and the process
        // leaves the scratch root before that directory is removed.
        release_all();
        clear_apply_cache();
        find_loaded_object_hook = prev_hook;
        debug_message_fp = saved_debug_fp;
        std::fclose(null_err);
        std::filesystem::current_path(old_cwd);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        config_str[CFG_GLOBAL_INCLUDE_FILE] = saved_include;
    }

    harness(const harness&) = delete;
    harness& operator=(const harness&) = delete;

    // Compiles and runs one source; returns true when it compiled.  Compiler
    // messages are dropped unless `verbose`.
    bool run(const std::string& src, bool verbose = false) {
        write("fuzz.c", src);
        FILE* saved_stderr = stderr;
        if (!verbose)
            stderr = null_err;   // sanitizer reports still reach file descriptor 2
        std::string messages;
        object* ob = load("fuzz", messages, 0);
        if (ob)
            exercise(ob);
        // Put back before anything is printed, so that the messages below and the reports before
        // an abort reach the real stream.
        stderr = saved_stderr;
        if (verbose)
            std::fprintf(stderr, "%s", messages.c_str());
        // The fuzzed file is never kept: the next case reuses its name.
        forget("fuzz");
        clear_apply_cache();
        // An error that unwinds out of the compiler must still leave it idle, or the next case
        // would start inside a stale compilation. Aborting stops the run at the case that caused
        // it.
        if (compilation_in_progress()) {
            std::fprintf(stderr, "harden: a compilation was left open\n");
            std::abort();
        }
        // An empty value stack has sp one below its first slot, and an empty control stack has csp
        // at its marker. Both must hold between cases; a difference means that some path pushed
        // without popping or popped too much.
        if (sp != start_of_stack - 1 || csp != control_stack_empty) {
            std::fprintf(stderr, "harden: the machine stacks were not unwound\n");
            std::abort();
        }
        // The pointer is only compared with null here. forget() has already released the object,
        // so it must not be dereferenced.
        return ob != nullptr;
    }

    // Compiles `src` as /<name>.c and keeps the object until the harness
    // ends; null when it does not compile.
    object* keep(const std::string& name, const std::string& src) {
        // The harness owns the returned object, so the caller must not free it. If the name is
        // already loaded, load() returns the existing object and the new text is not compiled, so
        // each name should be used once. The name "fuzz" belongs to run(), which drops it after
        // each case.
        write(name + ".c", src);
        FILE* saved_stderr = stderr;
        stderr = null_err;
        std::string messages;
        object* ob = load(name, messages, 0);
        stderr = saved_stderr;
        return ob;
    }

private:
    struct loaded {
        std::string name;
        object* ob;
    };
    // The hook is a plain function pointer and gets no harness instance, so it reaches the list
    // through this static pointer. load() aims it at the current harness and release_all() clears
    // it.
    static inline std::vector<loaded>* objects = nullptr;
    // Objects this harness holds, in load order. A parent is entered before the child that made
    // load() fetch it, because the child is compiled again only afterwards.
    std::vector<loaded> mine;
    std::filesystem::path old_cwd, root;
    char* saved_include = nullptr;
    object* (*prev_hook)(const char*) = nullptr;
    FILE* null_err = nullptr;
    FILE* saved_debug_fp = nullptr;

    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text has been written
        // out before load() opens the file.
        std::ofstream(root / name, std::ios::binary | std::ios::trunc) << text;
    }

    // Compares with names in the form strip_c() leaves, without leading slashes or a .c suffix.
    // Any other spelling of a loaded file is not found.
    static object* find_loaded(const char* name) {
        if (!objects) return nullptr;
        for (const loaded& l : *objects)
            if (l.name == name) return l.ob;
        return nullptr;
    }

    // Turns "//inherit/lib/a.c" into "inherit/lib/a", which makes an absolute LPC path relative to
    // the scratch root. A name that is just ".c" is left as it is.
    static std::string strip_c(std::string s) {
        while (!s.empty() && s[0] == '/') s.erase(0, 1);
        if (s.size() > 2 && s.compare(s.size() - 2, 2, ".c") == 0) s.resize(s.size() - 2);
        return s;
    }

    template <typename F>
    static bool guarded(F f, std::string* err = nullptr) {
        // Runs f inside an error context and returns false if an LPC error unwound out of it. When
        // the context can't be saved, f is not run at all and err stays untouched. After an unwind
        // the saved context is restored first, and both paths then pop it, so contexts stay
        // paired.
        error_context econ;
        if (!save_context(&econ))
            return false;
        bool ok = true;
        try {
            f();
        } catch (const lpc_unwind&) {
            restore_context(&econ);
            if (err) *err = last_error_message();
            ok = false;
        }
        pop_context(&econ);
        return ok;
    }

    object* load(const std::string& file, std::string& messages, int depth) {
        // Set before compiling, since the compiler may ask the hook for parents while it runs.
        objects = &mine;
        std::string name = strip_c(file);
        if (object* ob = find_loaded(name.c_str()))
            return ob;
        // The depth limit ends inheritance cycles: with cyc1 and cyc2 the chain of calls fails at
        // depth 21 and each caller returns null in turn. Names with ".." are refused so that an
        // inherit can't lead out of the scratch root.
        if (depth > 20 || name.empty() || name.find("..") != std::string::npos)
            return nullptr;
        // A compilation that meets a parent not yet loaded stops and leaves its name in
        // inherit_file. The parent is then loaded and the file compiled again from the start, so a
        // file with two such parents is compiled three times. The limit bounds the number of
        // restarts.
        for (int attempt = 0; attempt < 32; attempt++) {
            int fd = ::open((name + ".c").c_str(), O_RDONLY);
            if (fd < 0)
                return nullptr;
            struct stat st;
            // open() also succeeds on a directory, so the type is checked before the descriptor
            // goes to the compiler.
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                return nullptr;
            }
            // Stays null when guarded() unwinds, because the assignment in the lambda is then
            // never reached. That is how a failed compilation is told from a finished one.
            program* prog = nullptr;
            std::string err;
            guarded([&] { prog = compile_file(fd, (name + ".c").c_str()); }, &err);
            ::close(fd);
            messages += err;
            if (prog) {
                object* ob = get_empty_object(prog->num_vars_total);
                ob->prog = prog;
                ob->name = strdup(name.c_str());
                // Entered before the initialisers run, so that lookups made by that code find the
                // object, and so that it is released later even if they fail.
                mine.push_back({name, ob});
                set_eval(max_cost);
                // The result is ignored on purpose of the flow here: an error in a global
                // initialiser leaves the object loaded, and its functions are still called.
                guarded([&] { call___INIT(ob); });
                return ob;
            }
            // No parent was requested, so the failure lies in the source itself and compiling
            // again would give the same result.
            if (!inherit_file)
                return nullptr;
            // The name is copied before the buffer is freed. The pointer is then cleared so that a
            // later failure is not mistaken for a request for the same parent.
            std::string parent = strip_c(inherit_file);
            std::free(inherit_file);
            inherit_file = nullptr;
            if (parent == name || !load(parent, messages, depth + 1))
                return nullptr;
        }
        return nullptr;
    }

    // Pushes a few odd argument values; returns how many.
    static int push_odd_arguments(int which) {
        // The returned count must equal the number of pushes, because apply() is told to take that
        // many arguments. In round 1 the pair is the lowest 32-bit integer and -1, whose quotient,
        // 2147483648, does not fit in 32 bits.
        switch (which) {
        case 0: return 0;
        case 1:
            push_number(INT32_MIN);
            push_number(-1);
            return 2;
        case 2:
            push_constant_string("");
            push_refed_array(allocate_empty_array(0));
            push_refed_mapping(allocate_mapping(0));
            return 3;
        default:
            push_real(1e38f);
            push_undefined();
            copy_and_push_string("a string argument");
            push_number(0x7fffffff);
            return 4;
        }
    }

    static void exercise(object* ob) {
        program* prog = ob->prog;
        // The names are copied because a called function may destruct the object, after which
        // strings belonging to its program should no longer be relied on.
        std::vector<std::string> names;
        for (int i = 0; i < prog->num_own_functions; i++)
            if (prog->functions[i].name)
                names.push_back(prog->functions[i].name);
        // Four rounds, one for each argument set of push_odd_arguments(). A program with 7
        // functions gets up to 28 calls, and its globals keep their values between them, so later
        // calls meet what earlier ones left behind.
        for (int round = 0; round < 4; round++) {
            for (const std::string& n : names) {
                if (ob->flags & O_DESTRUCTED) return;
                // The budget is renewed for each call, so a function that uses up its limit does
                // not shorten the next one.
                set_eval(max_cost);
                guarded([&] {
                    // Pushed inside the guarded call, so that an error on the way also unwinds the
                    // arguments.
                    int args = push_odd_arguments(round);
                    apply(n.c_str(), ob, args, ORIGIN_DRIVER);
                });
            }
        }
    }

    static void release(object* ob) {
        // The globals are emptied first, because one may refer back to this object, directly or
        // through a function pointer, and such a cycle would keep it alive. Each slot is reset to
        // the zero value, so a later pass over the variables does not free the same value twice.
        if (ob->prog)
            for (int i = 0; i < ob->prog->num_vars_total; i++) {
                free_svalue(&ob->variables[i]);
                ob->variables[i] = const0u;
            }
        // Fuzzed code can destruct its own object, so this step is skipped when it has already
        // happened. The reference held by the harness is dropped in either case.
        if (!(ob->flags & O_DESTRUCTED))
            destruct_object(ob);
        free_object(ob, "harden");
    }

    void forget(const std::string& name) {
        for (auto it = mine.begin(); it != mine.end(); ++it)
            if (it->name == name) {
                // The pointer is taken before the entry is erased, and the entry goes before the
                // release, so the hook can't return an object that is being torn down. The loop
                // must end here because erase() invalidates the iterator.
                object* ob = it->ob;
                mine.erase(it);
                clear_apply_cache();
                release(ob);
                return;
            }
    }

    void release_all() {
        clear_apply_cache();
        // Works from the back, so a child goes before the parents that were loaded for it. The
        // entry is removed before its object is released, as in forget().
        while (!mine.empty()) {
            object* ob = mine.back().ob;
            mine.pop_back();
            release(ob);
        }
        // The list belongs to this harness, so the static pointer must not outlive it; with null
        // the hook reports nothing as loaded.
        objects = nullptr;
    }
};

}  // namespace harden
