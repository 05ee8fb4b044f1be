// The LPC indenter on small pieces of code, without a connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ed_buffer.h"

namespace {

// Indents `lines` with shiftwidth w; the buffer's lines afterwards.
std::vector<std::string> indent(const std::vector<std::string>& lines, int w = 4) {
    ed_buffer b;
    b.lines.resize(1);
    for (const std::string& l : lines) {
        ed_line e;
        e.text = l;
        b.lines.push_back(e);
    }
    b.shiftwidth = w;
    current_ed_buffer = &b;
    current_editor = nullptr;
    ed_indent();
    current_ed_buffer = nullptr;
    std::vector<std::string> out;
    for (size_t i = 1; i < b.lines.size(); i++)
        out.push_back(b.lines[i].text);
    return out;
}

struct Case {
    std::vector<std::string> in, want;
};

TEST(EdIndent, Constructs) {
    const Case cases[] = {
        {{"int f() {", "return 1;", "}"}, {"int f() {", "    return 1;", "}"}},
        {{"void f() {", "do {", "x();", "} while (y);", "z();", "}"},
         {"void f() {", "    do {", "        x();", "    } while (y);", "    z();", "}"}},
        {{"void f() {", "for (i = 0; i < 3; i++)", "x();", "y();", "}"},
         {"void f() {", "    for (i = 0; i < 3; i++)", "        x();", "    y();", "}"}},
        {{"void f() {", "if (a)", "b();", "else if (c)", "d();", "else", "e();", "}"},
         {"void f() {", "    if (a)", "        b();", "    else if (c)", "        d();", "    else",
          "        e();", "}"}},
        {{"void f() {", "switch (x) {", "case 1:", "y();", "default:", "z();", "}", "}"},
         {"void f() {", "    switch (x) {", "    case 1:", "        y();", "    default:",
          "        z();", "    }", "}"}},
        // Directives (with continuations) and comment lines keep their
        // place; blank lines are emptied.
        {{"#define X(a) \\", "   (a)", "  /* note", "     more */", "int y;", "   "},
         {"#define X(a) \\", "   (a)", "  /* note", "     more */", "int y;", ""}},
        // Literals holding brackets do not count.
        {{"void f() {", "s = \"{ ( [\";", "c = '}';", "}"},
         {"void f() {", "    s = \"{ ( [\";", "    c = '}';", "}"}},
        // A text block is left as it is.
        {{"void f() {", "s = @END", "  { raw", "END;", "}"},
         {"void f() {", "    s = @END", "  { raw", "END;", "}"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indent(c.in), c.want) << c.in[0] << " / " << c.in[1];
}

TEST(EdIndent, ShiftwidthTwo) {
    EXPECT_EQ(indent({"void f() {", "if (x) {", "y();", "}", "}"}, 2),
              (std::vector<std::string>{"void f() {", "  if (x) {", "    y();", "  }", "}"}));
}

TEST(EdIndent, ErrorsLeaveTheBufferAsItWas) {
    std::vector<std::string> open = {"void f() {", "s = \"open;", "}"};
    EXPECT_EQ(indent(open), open);
    std::vector<std::string> deep(1100, "{");
    EXPECT_EQ(indent(deep), deep);
    std::vector<std::string> wide = {"{", "{", std::string(2040, 'x')};
    EXPECT_EQ(indent(wide), wide);
}

}  // namespace
