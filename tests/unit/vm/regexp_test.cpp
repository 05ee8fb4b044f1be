// Tests of the regular-expression engine: pattern syntax, leftmost greedy
// matching with groups, compile errors, substitution, and the charge of
// backtracking to the evaluation budget.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "vm/eoperators_test_util.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "vm/regexp.h"

namespace {

using re_ptr = std::unique_ptr<regexp, void (*)(regexp*)>;

// Owns the compiled program and hands it to regfree at scope end; a failed compile gives an empty
// pointer. With excompat 0 bare parentheses form groups, with 1 the backslashed ones do.
re_ptr compile(const char* pattern, int excompat = 0) { return re_ptr(regcomp(pattern, excompat), regfree); }

// "no", the compile error as "!message", or the match as "[text]" followed
// by each set group as " n=[text]".
std::string match(const char* pattern, const char* subject, int excompat = 0) {
    // The matcher charges backtracking to the shared budget, so every call refills it and no case
    // depends on what an earlier one spent.
    set_eval(100000000);
    re_ptr re = compile(pattern, excompat);
    if (!re) return std::string("!") + regexp_error;
    if (!regexec(re.get(), subject)) return "no";
    // startp and endp point into the subject itself, so the text is copied out while the subject
    // is still alive.
    std::string out = "[" + std::string(re->startp[0], re->endp[0]) + "]";
    // Group 0 is the whole match, hence the start at 1. A group that took no part has a null
    // startp and is skipped: "(a)|(b)" on "b" gives "[b] 2=[b]".
    for (int i = 1; i < NSUBEXP; i++)
        if (re->startp[i]) out += " " + std::to_string(i) + "=[" + std::string(re->startp[i], re->endp[i]) + "]";
    return out;
}

// Returns the byte offset of the match. A pattern that does not compile and a subject that does
// not match both give -1.
int offset(const char* pattern, const char* subject) {
    set_eval(100000000);
    re_ptr re = compile(pattern);
    if (!re || !regexec(re.get(), subject)) return -1;
    return (int)(re->startp[0] - subject);
}

}  // namespace

TEST(Regexp, Matching) {
    struct Case { const char* pattern; const char* subject; const char* expect; };
    // Group texts outlive the repetition that set them: "x(a|(b))*y" on "xbay" sets group 2 to "b"
    // in the first round, and the second round, which takes "a", changes group 1 only.
    const Case cases[] = {
        // alternation, groups and the last match of a repeated group
        {"a|b", "xb", "[b]"},
        {"(ab)+", "xababy", "[abab] 1=[ab]"},
        {"(a|b)*c", "abac", "[abac] 1=[a]"},
        {"x(a|(b))*y", "xaby", "[xaby] 1=[b] 2=[b]"},
        {"x(a|(b))*y", "xbay", "[xbay] 1=[a] 2=[b]"},
        {"(a)|(b)", "b", "[b] 2=[b]"},
        {"cat|dog|bird", "hotdog", "[dog]"},
        {"(foo|foobar)x", "foobarx", "[foobarx] 1=[foobar]"},
        {"((a)(b))", "ab", "[ab] 1=[ab] 2=[a] 3=[b]"},
        // anchors
        {"^b", "ab", "no"},
        {"b$", "ab", "[b]"},
        {"$", "abc", "[]"},
        {"^$", "", "[]"},
        {"^abc$", "abc", "[abc]"},
        {"a^b", "a^b", "no"},
        // word boundaries
        {"\\<the\\>", "in the end", "[the]"},
        {"\\<the\\>", "other", "no"},
        {"\\<the", "bathe them", "[the]"},
        {"the\\>", "them bathe", "[the]"},
        // sets and ranges
        {"[a-]", "x-", "[-]"},
        {"[a-]", "xa", "[a]"},
        {"[]]", "a]", "[]]"},
        {"[^]]+", "]]ab]", "[ab]"},
        {"[0-9]+", "ab123cd", "[123]"},
        {"[^a-z]", "abcD", "[D]"},
        {"[.*]", "ab*", "[*]"},
        {"[a\\]]+", "x]a]", "[]a]]"},
        {"[\\t]", "a\tb", "[\t]"},
        // greedy repetition, one-byte and longer operands
        {"x*", "abc", "[]"},
        {"a*", "aaab", "[aaa]"},
        {"a+b", "caaab", "[aaab]"},
        {"ab?c", "ac abc", "[ac]"},
        {"a.*b", "a1b2b3", "[a1b2b]"},
        {"a.*bc", "abcbd", "[abc]"},
        {"(ab)*c", "ababc", "[ababc] 1=[ab]"},
        {"(ab)?c", "c", "[c]"},
        {"(a+)+b", "aab", "[aab] 1=[aa]"},
        {"colou?r", "color", "[color]"},
        {"ab*", "xabbb", "[abbb]"},
        {"abc*", "abcc", "[abcc]"},
        // literal parentheses with the switch off, and escapes
        {"\\(a\\)", "(a)", "[(a)]"},
        {"a\\.b", "axb a.b", "[a.b]"},
        {"\\\\", "a\\b", "[\\]"},
        // a group that does not take part stays unset
        {"(x)?y", "y", "[y]"},
        {"", "abc", "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(match(c.pattern, c.subject), c.expect) << c.pattern << " on " << c.subject;
}

TEST(Regexp, BackslashGroupSwitch) {
    EXPECT_EQ(match("\\(a\\)b", "ab", 1), "[ab] 1=[a]");
    // With the switch on, bare parentheses are ordinary characters, so the match has no group 1.
    EXPECT_EQ(match("(a)", "(a)", 1), "[(a)]");
    EXPECT_EQ(match("\\(a\\|b\\)+", "xa|ba|b", 1), "[a|ba|b] 1=[a|b]");   // "\|" is a literal bar
    // The plain bar still separates alternatives with the switch on; group 1 holds the last of the
    // three rounds over "bab".
    EXPECT_EQ(match("\\(a|b\\)+", "xbab", 1), "[bab] 1=[b]");
}

TEST(Regexp, LeftmostPosition) {
    EXPECT_EQ(offset("b+", "aabbb"), 2);
    EXPECT_EQ(offset("x", "abc"), -1);
    // The end anchor matches the empty string at the terminating zero, so the offset equals the
    // subject length.
    EXPECT_EQ(offset("$", "abc"), 3);
    // Position beats the order of alternatives: "b" at 1 is found before "c" at 2, although "c" is
    // written first.
    EXPECT_EQ(offset("c|b", "abc"), 1);
}

TEST(Regexp, CompileErrors) {
    struct Case { const char* pattern; const char* expect; };
    const Case cases[] = {
        {"(a", "!unmatched ()\n"},
        {"a)", "!unmatched ()\n"},
        {"(((((((((((a)))))))))))", "!too many ()\n"},
        {"*a", "!* follows nothing\n"},
        {"+a", "!+ follows nothing\n"},
        {"a|?", "!? follows nothing\n"},
        {"(a*)*", "!*+ operand could be empty\n"},
        {"(a|)+", "!*+ operand could be empty\n"},
        {"(^)*", "!*+ operand could be empty\n"},
        {"a**", "!nested *?+\n"},
        {"a?+", "!nested *?+\n"},
        {"[abc", "!unmatched []\n"},
        {"[z-a]", "!invalid [] range\n"},
        {"a]", "!unexpected ]\n"},
        {"ab\\", "!Regular expression cannot end with '\\'.  Use \"\\\\\".\n"},
        {"a\\{2\\}", "!sorry, unimplemented operator\n"},
    };
    // The subject plays no part here, because match() returns the message before it tries to run
    // anything.
    for (const Case& c : cases) EXPECT_EQ(match(c.pattern, "a"), c.expect) << c.pattern;
    EXPECT_EQ(regcomp(nullptr, 0), nullptr);
    EXPECT_STREQ(regexp_error, "NULL argument\n");
}

TEST(Regexp, NineGroupsAreAllowed) {
    // Nine letters and two brackets make 11 characters, so substr drops the group list and only
    // the whole match is compared.
    EXPECT_EQ(match("(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi").substr(0, 11), "[abcdefghi]");
}

TEST(Regexp, ProgramSizeLimit) {
    std::string fits(30000, 'a'), big(40000, 'a');
    EXPECT_NE(compile(fits.c_str()), nullptr);
    EXPECT_EQ(compile(big.c_str()), nullptr);
    EXPECT_STREQ(regexp_error, "regexp too big\n");
    std::string sets;
    // Each set is 5 bytes of pattern, 1000 in all, far less than the 30000 that compiled above.
    // The limit therefore applies to the compiled program, where a set spanning 255 byte values
    // costs more than its text.
    for (int i = 0; i < 200; i++) sets += "[\x01-\xff]";
    EXPECT_EQ(compile(sets.c_str()), nullptr);
}

TEST(Regexp, Substitution) {
    set_eval(1000000);
    re_ptr re = compile("b");
    // regsub reads the positions that a successful regexec left in the program, so a failed match
    // must stop the test here.
    ASSERT_TRUE(regexec(re.get(), "abc"));
    char buf[64];
    ASSERT_NE(regsub(re.get(), "<&>", buf, sizeof buf), nullptr);
    // Only the expanded template is written; the "a" and "c" around the match are not copied.
    EXPECT_STREQ(buf, "<b>");

    re_ptr g = compile("(a+)(x)?(b+)");
    ASSERT_TRUE(regexec(g.get(), "-aabbb-"));
    // Groups 1 and 3 are "aa" and "bbb", and the unset group 2 expands to nothing. "\0" is the
    // whole match, an escaped "&" or backslash is literal, and the unknown escape "\q" keeps its
    // backslash.
    char* end = regsub(g.get(), "\\3\\2\\1 \\0 \\& \\\\ \\q", buf, sizeof buf);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(buf, "bbbaa aabbb & \\ \\q");
    // The result points at the terminating zero, so a caller can go on appending from there.
    EXPECT_EQ(end, buf + std::strlen(buf));

    // The room counts the terminating zero.
    EXPECT_NE(regsub(g.get(), "&", buf, 6), nullptr);
    // "aabbb" needs 5 bytes plus the zero, one more than this room. The next check shows that
    // plain template characters are held to the same limit.
    EXPECT_EQ(regsub(g.get(), "&", buf, 5), nullptr);
    EXPECT_STREQ(regexp_error, "line too long\n");
    EXPECT_EQ(regsub(g.get(), "xxxxx", buf, 5), nullptr);
    EXPECT_EQ(regsub(nullptr, "x", buf, 5), nullptr);
    EXPECT_STREQ(regexp_error, "NULL parm to regsub\n");
}

TEST(Regexp, DamagedProgramFailsTheMatch) {
    re_ptr re = compile("abc");
    // Overwrites the first program byte, which both regexec and regsub check before they use the
    // rest.
    re->program[0] = 0;
    EXPECT_EQ(regexec(re.get(), "abc"), 0);
    EXPECT_STREQ(regexp_error, "corrupted program\n");
    char buf[8];
    EXPECT_EQ(regsub(re.get(), "&", buf, sizeof buf), nullptr);
    EXPECT_STREQ(regexp_error, "damaged regexp fed to regsub\n");
}

TEST(Regexp, AnchoredSearchOnlyAtTheFirstByte) {
    set_eval(1000000);
    re_ptr re = compile("[0-9]+");
    // A normal search would find "12" at offset 1; this entry point tries the first byte only.
    EXPECT_EQ(regexec_here(re.get(), "a12"), 0);
    EXPECT_EQ(regexec_here(re.get(), "12a"), 1);
    EXPECT_EQ(re->endp[0] - re->startp[0], 2);
}

// A long subject with many repetitions of a group: the matcher keeps its
// backtracking state on the heap, not on the C++ stack.
TEST(Regexp, LongSubjectsDoNotRecurse) {
    std::string s;
    for (int i = 0; i < 200000; i++) s += "ab";
    set_eval(1000000000);
    re_ptr re = compile("^(ab)*$");
    EXPECT_EQ(regexec(re.get(), s.c_str()), 1);
    EXPECT_EQ(re->endp[0] - re->startp[0], (long)s.size());
}

// Exponential backtracking ends in the evaluation-cost abort; a required
// literal that is missing fails at once without any backtracking.
TEST(Regexp, BacktrackingIsCharged) {
    std::string as(40, 'a');
    set_eval(1000000);
    re_ptr must = compile("(a+)+b");
    EXPECT_EQ(regexec(must.get(), as.c_str()), 0);
    // Less than 1000 of the million units may be spent, which shows that the missing "b" was
    // noticed before the runs of "a" were split up.
    EXPECT_GT(get_eval(), 999000);

    // This pattern has no literal after the group to look for in advance. The final "!" makes "$"
    // fail for each way of dividing 40 letters into runs, 2^39 for the full run alone.
    re_ptr bad = compile("(a+)+$");
    std::string subject = as + "!";
    std::string err = opt::caught_error([&] { regexec(bad.get(), subject.c_str()); });
    EXPECT_EQ(err, "*Too long evaluation. Execution aborted.\n");
    // Clears the abort state and refills the budget so that later tests start clean.
    max_eval_error = 0;
    set_eval(1000000);
}

// Generated patterns and subjects of the special characters: compiling,
// matching and substituting either work or report, and never touch memory
// outside the subject and the program (the sanitizer build checks).
TEST(Regexp, GeneratedPatternsNeverMisbehave) {
    const char alphabet[] = "ab.^$[]-*+?|()\\<>x";
    // A fixed seed makes every run produce the same patterns, so a failure can be repeated.
    unsigned seed = 7;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat with short periods.
        // n must not be zero.
        return (seed >> 16) % n;
    };
    int compiled = 0;
    for (int i = 0; i < 20000; i++) {
        std::string pattern, subject;
        // Lengths run from 0 to 11, so empty patterns occur too. The - 1 keeps the alphabet's
        // terminating zero out of the choice.
        for (unsigned k = next(12); k > 0; k--) pattern += alphabet[next(sizeof alphabet - 1)];
        for (unsigned k = next(16); k > 0; k--) subject += "ab-x()[]"[next(8)];
        set_eval(1000000);
        re_ptr re = compile(pattern.c_str(), (int)next(2));
        if (!re) {
            EXPECT_NE(regexp_error, nullptr);
            continue;
        }
        compiled++;
        std::string err = opt::caught_error([&] {
            if (regexec(re.get(), subject.c_str())) {
                EXPECT_LE(re->startp[0], re->endp[0]);
                EXPECT_GE(re->startp[0], subject.c_str());
                EXPECT_LE(re->endp[0], subject.c_str() + subject.size());
                char buf[64];
                // A subject has at most 15 bytes, so three copies, two brackets and the zero need
                // at most 48 of the 64.
                regsub(re.get(), "[&\\1\\2]", buf, sizeof buf);
            }
        });
        EXPECT_EQ(err, "") << pattern << " on " << subject;
    }
    // Guards against a loop that proves nothing because nearly all patterns were rejected by the
    // compiler.
    EXPECT_GT(compiled, 1000);
    max_eval_error = 0;
}
