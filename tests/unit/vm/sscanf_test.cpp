// Tests of the "sscanf" instruction: the format language, how results fill
// the slots, and the format errors.
#include <string>

#include "vm/eoperators.h"
#include "vm/eoperators_test_util.h"

using namespace opt;

namespace {

// Runs sscanf(input, format) with n result slots.  Returns the count and
// the slots from the lowest up (the order of the conversions), "invalid" for a slot that
// got nothing: "2: 12, \"abc\"".  On an error returns its text.
std::string scan(const char* input, const char* format, int n) {
    // Whatever lies above this mark belongs to the call: first the two arguments, later the count
    // at base + 1 and the n slots above it.
    svalue* base = sp;
    std::string out;
    std::string err = caught_error([&] {
        str(input)();
        str(format)();
        f_sscanf(n);
        // The depth is checked before the slots are read. A wrong depth becomes the returned text,
        // so the test fails with a clear message instead of reading stack entries that may not be
        // there.
        if (sp != base + 1 + n) {
            out = "stack depth " + std::to_string(sp - base);
            return;
        }
        out = show(base + 1) + ":";
        for (int i = 0; i < n; i++)
            out += std::string(i ? ", " : " ") + show(base + 2 + i);
    });
    // An error can leave arguments or half the results on the stack. Popping back to the mark lets
    // the next row start from the same depth.
    while (sp > base)
        pop_stack();
    return err.empty() ? out : err;
}

}  // namespace

TEST(OpsSscanf, Conversions) {
    struct Case { const char* input; const char* format; int n; const char* expect; };
    // The count and the slots need not agree. A skipped conversion counts without taking a slot,
    // so "12 13" with "%*d %d" gives 2 and the single value 13. Text left after the format goes
    // into a spare slot and counts too: "12 34" with "%d" and two slots gives 2. Without a spare
    // slot it is dropped. Numbers too large for an int stop at the nearest limit, and "%f" reads
    // no exponent, so "1e5" gives 1 and leaves "e5".
    const Case cases[] = {
        {"12 abc", "%d %s", 2, "2: 12, \"abc\""},
        {"key=val", "%s=%s", 2, "2: \"key\", \"val\""},
        {"ab", "%d", 1, "0: invalid"},
        {"  -42x", "%d%s", 2, "2: -42, \"x\""},
        {"99999999999", "%d", 1, "1: 2147483647"},
        {"-99999999999", "%d", 1, "1: -2147483648"},
        {"ff 0x1A", "%x %x", 2, "2: 255, 26"},
        {"3.25 rest", "%f %s", 2, "2: 3.25f, \"rest\""},
        {" -.5", "%f", 1, "1: -0.5f"},
        {"1e5", "%f%s", 2, "2: 1f, \"e5\""},
        {".x", "%f", 1, "0: invalid"},
        {"100%", "%d%%", 1, "1: 100"},
        {"100", "%d%%", 1, "1: 100"},
        {"a b c", "%*s %s %s", 2, "3: \"b\", \"c\""},
        {"12 13", "%*d %d", 1, "2: 13"},
        {"abc", "abd", 1, "0: invalid"},
        {"abc", "ab%s", 1, "1: \"c\""},
        {"abc", "x%s", 1, "0: invalid"},
        {"a-b", "%s-", 1, "1: \"a\""},
        {"a-b", "%s:", 1, "0: invalid"},
        {"name42", "%s%d", 2, "2: \"name\", 42"},
        {"name", "%s%d", 2, "1: \"name\", invalid"},
        {"v1.5", "%s%f", 2, "2: \"v\", 1.5f"},
        {"v.5", "%s%f", 2, "2: \"v\", 0.5f"},
        {"id0x1f", "%s%x", 2, "2: \"id\", 31"},
        {"50%off", "%s%%%s", 2, "2: \"50\", \"off\""},
        {"left over", "left", 1, "1: \" over\""},
        {"left over", "left", 0, "0:"},
        {"12 34", "%d", 2, "2: 12, \" 34\""},
        {"", "%s", 1, "1: \"\""},
        {"x", "", 1, "1: \"x\""},
    };
    for (const Case& c : cases) {
        // Input and format together identify the row, since several rows share one of the two.
        SCOPED_TRACE(std::string(c.input) + " / " + c.format);
        EXPECT_EQ(scan(c.input, c.format, c.n), c.expect);
    }
}

TEST(OpsSscanf, FormatErrors) {
    struct Case { const char* input; const char* format; int n; const char* expect; };
    // The whole message is compared, punctuation included, because the same mistake is worded
    // differently after a "%s": a lone "%" gives "cannot end", but "%s%" gives "can't end". A
    // skipped "%*s" still counts as a neighbour of the "%s" before it.
    const Case cases[] = {
        {"1 2", "%d %d", 1, "*Too few arguments to sscanf()\n"},
        {"a1", "%s%d", 0, "*Too few arguments to sscanf().\n"},
        {"a", "%", 1, "*Format string cannot end in '%' in sscanf()\n"},
        {"a", "%*", 1, "*Format string cannot end in '%' in sscanf()\n"},
        {"a", "%q", 1, "*Bad type : '%q' in sscanf() format string\n"},
        {"ab", "%s%s", 2, "*Illegal to have 2 adjacent %s's in format string in sscanf()\n"},
        {"ab", "%s%*s", 2, "*Illegal to have 2 adjacent %s's in format string in sscanf()\n"},
        {"ab", "%s%q", 2, "*Bad type : '%q' in sscanf() format string\n"},
        {"ab", "%s%", 2, "*Format string can't end in '%'.\n"},
        {"ab", "%(a", 1, "*Bad regexp format: '%(a' in sscanf format string\n"},
        {"ab", "%s%(a", 2, "*Bad regexp format : '%(a' in sscanf format string\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " / " + c.format);
        // A row that raises no error makes scan return a count and slots, which cannot equal one
        // of these texts.
        EXPECT_EQ(scan(c.input, c.format, c.n), c.expect);
    }
}

TEST(OpsSscanf, ArgumentTypes) {
    // The part from " Got: " on describes the actual value and is cut off, so these checks do not
    // depend on how values are printed. A text without that part stays whole.
    auto head = [](const std::string& s) { return s.substr(0, s.find(" Got: ")); };
    // No result slots are passed, so the message shows that the argument types are checked even
    // when nothing could be stored.
    EXPECT_EQ(head(run_op({num(1), str("%d")}, [] { f_sscanf(0); })),
              "*Bad argument 1 to sscanf\nExpected: string");
    EXPECT_EQ(head(run_op({str("1"), num(1)}, [] { f_sscanf(0); })),
              "*Bad argument 2 to sscanf\nExpected: string");
}

TEST(OpsParseCommand, ArgumentTypes) {
    auto head = [](const std::string& s) { return s.substr(0, s.find(" Got: ")); };
    auto pc = [] { f_parse_command(1); };
    // One argument at a time has the wrong type, and the number in the message shows which one was
    // refused. The last row passes an empty array as argument 2 and still gets as far as argument
    // 3.
    EXPECT_EQ(head(run_op({num(1), obj(), str("x")}, pc)),
              "*Bad argument 1 to parse_command\nExpected: string");
    EXPECT_EQ(head(run_op({str("x"), num(1), str("x")}, pc)),
              "*Bad argument 2 to parse_command\nExpected: array or object");
    EXPECT_EQ(head(run_op({str("x"), arr({}), num(1)}, pc)),
              "*Bad argument 3 to parse_command\nExpected: string");
}
