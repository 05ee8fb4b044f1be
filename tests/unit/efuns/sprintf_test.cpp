// sprintf and printf where the engine meets the rest of the driver: the
// text printf hands to the command giver, and %O of an object, which asks
// the master for a name while the outer format is half done.
#include "world/save_object_fixture.h"

#include <random>

#include "efuns/sprintf.h"
#include "values/array.h"

namespace {

using SprintfWorld = SaveObjectFixture;

// heard is the first global, so the tests read it as variables[0]. It starts as 0, hence the test
// before appending. say_bad passes no value for its two %d, so formatting it must raise an error.
const char* kListener = R"(
string heard;
void catch_tell(string s) { heard = (heard ? heard : "") + s; }
void say_it() { printf("%d-%s|%-4s|\n", 5, "x", "ab"); }
void say_bad() { printf("%d %d"); }
)";

TEST_F(SprintfWorld, PrintfTellsTheCommandGiver) {
    object* o = load("listener", kListener);
    ASSERT_NE(o, nullptr);
    // command_giver is a global of the driver, so its old value is kept and put back at the end of
    // the test.
    object* saved = command_giver;
    command_giver = o;
    // The call itself returns no error, and the text arrives through catch_tell. %-4s pads "ab" on
    // the right to four columns, which gives "ab  ".
    EXPECT_EQ(call(o, "say_it"), "");
    ASSERT_EQ(o->variables[0].type, T_STRING);
    EXPECT_STREQ(o->variables[0].u.string, "5-x|ab  |\n");
    // Errors of the format reach the caller.
    EXPECT_EQ(call(o, "say_bad"), "*(s)printf(): More arguments specified than passed. (arg: 0)\n");
    command_giver = nullptr;
    // Without a command giver the format is not even looked at.
    EXPECT_EQ(call(o, "say_bad"), "");
    // heard still has the text of the first call, so neither the failing format nor the call
    // without a command giver told the object anything.
    EXPECT_STREQ(o->variables[0].u.string, "5-x|ab  |\n");
    command_giver = saved;
}

// This format uses a wrapped column and %O itself, so any formatter state shared with the outer
// call would be overwritten while that call is still running.
const char* kNamer = R"(
string object_name(object ob) {
    // Formats again while the caller's format is in progress.
    return sprintf("%s:%-=3s%O", "n", "a b", ({ 1 }));
}
)";

const char* kFaultyNamer = R"(
string object_name(object ob) { return sprintf("%d"); }
)";

// "aa bb cc" wraps at width 6, so "cc" is still waiting for the second output line when %O calls
// the master.
const char* kUser = R"(
string show(object ob) { return sprintf("%-=6s|%O|%s", "aa bb cc", ob, "end"); }
)";

TEST_F(SprintfWorld, ObjectNamesFromTheMasterFormatInTheirOwnState) {
    object* namer = load("namer", kNamer);
    object* faulty = load("faulty", kFaultyNamer);
    object* user = load("user", kUser);
    ASSERT_TRUE(namer && faulty && user);
    object* saved = master_ob;
    std::string got;
    // Runs show() in user with user itself as the argument. The return value is the error text,
    // and the formatted string goes into got, or "?" when the call gave no string.
    auto show = [&] {
        return guarded([&] {
            push_object(user);
            svalue* r = apply("show", user, 1, ORIGIN_DRIVER);
            got = r && r->type == T_STRING ? r->u.string : "?";
        });
    };
    master_ob = namer;
    EXPECT_EQ(show(), "");
    // The first column is padded to six, "aa bb ", then come the path with the master's name in
    // brackets and "|end". The pending "cc" follows on its own line, which shows that the outer
    // column survived the inner call.
    EXPECT_EQ(got, "aa bb |/user (\"n:a b({ /* sizeof() == 1 */\n  1\n})\")|end\ncc");
    // An error inside the master is caught there: the name stays plain.
    master_ob = faulty;
    EXPECT_EQ(show(), "");
    EXPECT_EQ(got, "aa bb |/user|end\ncc");
    master_ob = saved;
}

TEST_F(SprintfWorld, EmptyOutputIsNoString) {
    // Starting from a value that is not null shows that the null result really comes from the
    // call. The value is overwritten before anything reads it.
    char* s = reinterpret_cast<char*>(1);
    EXPECT_EQ(guarded([&] { s = string_print_formatted("", 0, nullptr); }), "");
    EXPECT_EQ(s, nullptr);
    svalue arg = const0;
    EXPECT_EQ(guarded([&] { s = string_print_formatted("%-@s", 1, &arg); }),
              "*(s)printf(): Array expected. (arg: 0)\n");
    EXPECT_EQ(guarded([&] { s = string_print_formatted("%s", 1, &arg); }), "");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "0");
    // The caller owns the returned text and releases it, but only when it is not null.
    free_malloced_string(s);
}

TEST_F(SprintfWorld, DestructedObjectsPrintAsZero) {
    object* o = load("listener", kListener);
    ASSERT_NE(o, nullptr);
    svalue arg{T_OBJECT, 0, {.ob = o}};
    char* s = nullptr;
    ASSERT_EQ(guarded([&] { s = string_print_formatted("%O", 1, &arg); }), "");
    EXPECT_STREQ(s, "/listener");
    free_malloced_string(s);
    // Only the flag is set, so the object itself stays intact and clearing the flag at the end
    // restores it.
    o->flags |= O_DESTRUCTED;
    svalue two[2] = {arg, const0};
    // The first %O succeeds and the error comes from the second argument, so it is raised with
    // part of the output already built. Arguments are counted from 0 in these messages.
    ASSERT_EQ(guarded([&] { s = string_print_formatted("%O|%@O", 2, two); }),
              "*(s)printf(): Array expected. (arg: 1)\n");
    ASSERT_EQ(guarded([&] { s = string_print_formatted("%O", 1, &arg); }), "");
    EXPECT_STREQ(s, "0");
    free_malloced_string(s);
    o->flags &= static_cast<uint16_t>(~O_DESTRUCTED);
}

TEST_F(SprintfWorld, TablesOfTextLongerThanTheOutputLimit) {
    // Ten lines of 10,000 bytes: the table cuts each to its column width.
    std::string text;
    for (int i = 0; i < 10; i++) text += std::string(10000, static_cast<char>('a' + i)) + "\n";
    svalue arg{T_STRING, STRING_MALLOC, {.string = int_string_copy_n(text.data(), text.size())}};
    char* s = nullptr;
    EXPECT_EQ(guarded([&] { s = string_print_formatted("%-#8.2s", 1, &arg); }), "");
    ASSERT_NE(s, nullptr);
    // Width 8 shared by two columns leaves four bytes for each. Ten lines in two columns make five
    // rows, filled downwards: a to e on the left, f to j on the right.
    EXPECT_STREQ(s, "aaaaffff\nbbbbgggg\ncccchhhh\nddddiiii\neeeejjjj");
    free_malloced_string(s);
    free_string_svalue(&arg);
}

// Random formats over random values: every call ends with a text or with
// one of the formatting errors, never anything else.
TEST_F(SprintfWorld, RandomFormatsNeverCrash) {
    // The fixed seed makes every run try the same formats and values, so a failing round can be
    // repeated.
    std::mt19937 rng(5);
    const std::string alphabet = "%%%%%sdifcoxXO@=#|-+ .:*0123456789'\\\nab";
    const char* texts[] = {"", "a b c", "one two three four five six", "x\ny\n\nz", "  lead", "tail\n"};
    for (int round = 0; round < 3000; round++) {
        std::string fmt;
        int len = 1 + static_cast<int>(rng() % 24);
        for (int i = 0; i < len; i++) fmt += alphabet[rng() % alphabet.size()];
        svalue args[4];
        // The number of arguments is drawn without regard to the format, so missing, surplus and
        // wrongly typed arguments all occur.
        int nargs = static_cast<int>(rng() % 5);
        for (int i = 0; i < nargs; i++) {
            switch (rng() % 4) {
            case 0: args[i] = svalue{T_NUMBER, 0, {.number = static_cast<int32_t>(rng()) % 200}}; break;
            case 1: args[i] = svalue{T_REAL, 0, {.real = static_cast<float>(rng() % 1000) / 7.0f}}; break;
            case 2: args[i] = svalue{T_STRING, STRING_CONSTANT, {.string = const_cast<char*>(texts[rng() % 6])}}; break;
            default: {
                array* a = allocate_array(static_cast<int>(rng() % 3));
                // Only the number is written, which relies on allocate_array having made each item
                // a number already.
                for (int k = 0; k < a->size; k++) a->item[k].u.number = k + 1;
                args[i] = svalue{T_ARRAY, 0, {.arr = a}};
            }
            }
        }
        char* out = nullptr;
        std::string err = guarded([&] { out = string_print_formatted(fmt.c_str(), nargs, args); });
        if (out) free_malloced_string(out);
        if (!err.empty()) {
            // rfind with position 0 is a prefix test. An error from elsewhere in the driver has
            // neither prefix and fails the test, with the format shown.
            EXPECT_TRUE(err.rfind("*(s)printf(): ", 0) == 0 || err.rfind("*ERROR: (s)printf(): ", 0) == 0)
                << fmt << " -> " << err;
        }
        for (int i = 0; i < nargs; i++) free_svalue(&args[i]);
    }
}

}  // namespace
