// Test fixture for the lexer and preprocessor: runs source text through
// yylex() inside a scratch mudlib directory and renders the tokens as text.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/scratchpad.h"
#include "compiler/trees.h"
#include "base/rc.h"
#include "values/stralloc.h"
#include "compiler/preprocess.h"

// Renders one token and its semantic value.
inline std::string describe_token(int t) {
    char buf[64];
    switch (t) {
    case L_NUMBER: return "n:" + std::to_string(yylval.number);
    // Six significant digits are kept by %g, so 1.5 is rendered as "r:1.5".
    case L_REAL: std::snprintf(buf, sizeof buf, "r:%g", yylval.real); return buf;
    case L_STRING: return std::string("s:") + yylval.string;
    case L_IDENTIFIER: return std::string("id:") + yylval.string;
    // The value here is a table entry, not text, so the name is read from the entry.
    case L_DEFINED_NAME: return std::string("dn:") + yylval.ihe->name;
    case L_BASIC_TYPE: return "type:" + std::to_string(yylval.number);
    case L_TYPE_MODIFIER: std::snprintf(buf, sizeof buf, "mod:0x%x", yylval.number); return buf;
    case L_ASSIGN: return "asg:" + std::to_string(yylval.number);
    case L_ORDER: return "ord:" + std::to_string(yylval.number);
    // The lexer numbers parameters from zero, so the source text $1 comes out as "$0".
    case L_PARAMETER: return "$" + std::to_string(yylval.number);
    // The number holds an index in the bits above the low eight and a kind in the low eight: 519
    // is 2 * 256 + 7.
    case L_NEW_FUNCTION_OPEN: return "nfo:" + std::to_string(yylval.number);
    case L_FUNCTION_OPEN: return "(:";
    case L_ARRAY_OPEN: return "({";
    case L_MAPPING_OPEN: return "([";
    case L_INC: return "++";
    case L_DEC: return "--";
    case L_LAND: return "&&";
    case L_LOR: return "||";
    case L_LSH: return "<<";
    case L_RSH: return ">>";
    case L_NOT: return "!";
    case L_NE: return "!=";
    case L_EQ: return "==";
    case L_RANGE: return "..";
    case L_DOT_DOT_DOT: return "...";
    case L_ARROW: return "->";
    case L_COLON_COLON: return "::";
    case YYUNDEF: return "BAD";
    case 0: return "END0";
    default: break;
    }
    for (int i = 0; i < num_reswords; i++)
        if (reswords[i].token == t && t != L_BASIC_TYPE && t != L_TYPE_MODIFIER) return reswords[i].word;
    // Single-character tokens are their own character code, so 59 becomes ";". Zero has already
    // been taken by the END0 case.
    if (t > 0 && t < 256) return std::string(1, static_cast<char>(t));
    // A token without a rendering still shows its number, which keeps a failed comparison
    // readable.
    return "tok" + std::to_string(t);
}

// Result of one lex() run, filled while the lexer is still open where the value would otherwise be
// lost.
struct lex_result {
    std::string tokens;   // rendered tokens separated by blanks
    std::string errors;   // what was reported on the debug log
    int last_line = 0;    // current_line when the end was reached
};

class LexTest : public ::testing::Test {
protected:
    std::filesystem::path old_cwd;
    std::filesystem::path root;
    // Holds the configured pointer during a test, so that a test may point the setting at a buffer
    // of its own.
    char* saved_global_include = nullptr;

    void SetUp() override {
        // The string table lives for the whole process, so it is created only if an earlier test
        // has not done so.
        if (!base_table) init_strings(1024);
        init_identifiers();
        init_areas();
        reset_prog_strings();
        saved_global_include = config_str[CFG_GLOBAL_INCLUDE_FILE];
        // Without this a configured global include would put its own tokens ahead of every test
        // source.
        config_str[CFG_GLOBAL_INCLUDE_FILE] = nullptr;
        old_cwd = std::filesystem::current_path();
        // mkdtemp() writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/lexer_test_XXXXXX";
        root = mkdtemp(tmpl);
        // Sources and includes are opened by relative name, so the working directory has to be the
        // scratch root.
        std::filesystem::current_path(root);
        num_parse_error = 0;
    }

    void TearDown() override {
        // Leave the directory before deleting it; otherwise the next SetUp() would ask for a
        // working directory that no longer exists.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(root);
        config_str[CFG_GLOBAL_INCLUDE_FILE] = saved_global_include;
        free_inc_list();
        scratch_destroy();
        free_unused_identifiers();
        free_areas();
    }

    // The line segments recorded so far: "lines:file" pairs.
    std::string segments() {
        std::string out;
        // The block is a run of 16-bit pairs, four bytes per segment, which is why the size is
        // divided by 4.
        const uint16_t* seg = reinterpret_cast<const uint16_t*>(mem_block[A_FILE_INFO].block);
        size_t n = mem_block[A_FILE_INFO].current_size / 4;
        for (size_t i = 0; i < n; i++) {
            if (!out.empty()) out += ' ';
            out += std::to_string(seg[2 * i]) + ":" + std::to_string(seg[2 * i + 1]);
        }
        return out;
    }

    void write_file(const std::string& name, const std::string& text) {
        // The name must be relative: joining an absolute path would discard root. Missing parent
        // directories are created, so "d/inc/a.h" works.
        std::filesystem::path p = root / name;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps carriage returns and odd bytes as given. The temporary stream closes
        // at the end of the statement, so the file is complete before it is opened.
        std::ofstream(p, std::ios::binary) << text;
    }

    // Lexes `src` as the main file `name`; at most `max_tokens` tokens.
    lex_result lex(const std::string& src, const char* name = "test.c", int max_tokens = 100000) {
        write_file(name, src);
        int fd = ::open(name, O_RDONLY);
        EXPECT_GE(fd, 0);
        static char file_name[512];
        std::snprintf(file_name, sizeof file_name, "%s", name);
        current_file = file_name;
        current_file_id = 0;   // the main file, as a compilation would set it
        num_parse_error = 0;
        lex_result r;
        // Capture spans start_new_file() to end_new_file(), so reports made while opening or
        // closing the source are collected too.
        testing::internal::CaptureStderr();
        start_new_file(fd);
        for (int i = 0; i < max_tokens; i++) {
            int t = yylex();
            // End of input is -1 and is not rendered, while token 0 is rendered as END0 and then
            // ends the loop.
            if (t == -1) break;
            if (!r.tokens.empty()) r.tokens += ' ';
            r.tokens += describe_token(t);
            if (t == 0) break;
        }
        r.last_line = current_line;
        end_new_file();
        r.errors = testing::internal::GetCapturedStderr();
        ::close(fd);
        current_file = nullptr;
        return r;
    }

    // The tokens of `src`, expecting no report.
    std::string tokens(const std::string& src) {
        lex_result r = lex(src);
        // A report fails the test but does not stop it, so the caller still gets tokens to
        // compare.
        EXPECT_EQ(r.errors, "") << "source: " << src;
        return r.tokens;
    }
};
