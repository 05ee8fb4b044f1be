// Tests of the operator instructions: every operator on the type pairs that
// matter, their error messages, int wraparound and the non-trapping
// division, indexing, ranges and lvalues.
#include "vm/eoperators.h"

#include <climits>

#include "base/limits.h"
#include "vm/eoperators_test_util.h"

using namespace opt;

namespace {

// One table row, run by run_table or by a test's own loop. The makers are callables that push a
// value onto the evaluator stack when invoked, so a row holds recipes and not live values, and
// nothing it builds depends on the rows before it.
struct binary_case {
    const char* what;
    // a is the left operand and b the right one, which matters for the operators that don't
    // commute: "a" and -5 under f_add give "a-5", and 12 with "b" gives "12b".
    maker a, b;
    void (*op)();
    const char* expect;   // text of the result, or the error (with its "*")
};

// The comparison is of the whole text, including the final newline of an error. A row whose error
// ends in a printed value needs prefix_of instead, which is why some tests below keep their own
// loop. EXPECT_EQ does not leave the function, so one failing row does not hide the ones after it.
void run_table(const binary_case* cases, size_t n) {
    for (size_t i = 0; i < n; i++) {
        const binary_case& c = cases[i];
        // The trace lives until the end of this loop pass, so a failure is reported with the name
        // of the row that caused it and no other.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_op({c.a, c.b}, c.op), c.expect);
    }
}

// Error texts raised through bad_argument end with the printed value; the
// tests compare the part in front of it.
std::string prefix_of(const std::string& s, const char* stop) {
    // Without stop in s the whole string comes back, so an ordinary result or a different error is
    // compared, and shown on failure, in full. With it, stop itself is kept: "*Bad argument 1 to
    // ^\nExpected: int Got: ({ })\n" cut at " Got: " ends right after that marker.
    size_t at = s.find(stop);
    return at == std::string::npos ? s : s.substr(0, at + strlen(stop));
}

}  // namespace

// The error texts are compared byte for byte and differ in small ways by type pair: object with
// int has two spaces after "+." and a closing period, int with array has one space and no period,
// int with buffer one space and a period. Evening them out in the operator breaks these rows.
TEST(OpsArithmetic, AdditionByTypePair) {
    // Reals become text with six decimals inside a string (1.5 gives "x1.500000"), while a real
    // result is shown with an f suffix. In the mapping row key 2 is on both sides and the right
    // value wins, 99 over 20.
    const binary_case cases[] = {
        {"int+int", num(2), num(3), f_add, "5"},
        {"int wraps", num(INT_MAX), num(1), f_add, "-2147483648"},
        {"string+int", str("a"), num(-5), f_add, "\"a-5\""},
        {"int+string", num(12), str("b"), f_add, "\"12b\""},
        {"string+string", str("ab"), shared("cd"), f_add, "\"abcd\""},
        {"string+real", str("x"), real(1.5f), f_add, "\"x1.500000\""},
        {"real+string", real(2.0f), str("y"), f_add, "\"2.000000y\""},
        {"string+object", str("at "), obj(), f_add, "\"at /obj/thing\""},
        {"object+string", obj(), str(" here"), f_add, "\"/obj/thing here\""},
        {"int+real", num(1), real(0.5f), f_add, "1.5f"},
        {"real+int", real(0.5f), num(2), f_add, "2.5f"},
        {"real+real", real(0.25f), real(0.5f), f_add, "0.75f"},
        {"array+array", arr({num(1)}), arr({num(2), str("z")}), f_add, "({ 1, 2, \"z\" })"},
        {"mapping+mapping", map({num(1), num(10), num(2), num(20)}), map({num(2), num(99)}), f_add,
         "([ 1: 10, 2: 99 ])"},
        {"buffer+buffer", buf({1, 2}), buf({3}), f_add, "b<01 02 03>"},
        {"object+int", obj(), num(1), f_add, "*Bad type argument to +.  Had object and int.\n"},
        {"int+object", num(1), obj(), f_add, "*Bad type argument to +.  Had int and object.\n"},
        {"int+array", num(1), arr({}), f_add, "*Bad type argument to +. Had int and array\n"},
        {"array+string", arr({}), str("s"), f_add, "*Bad type argument to +. Had array and string\n"},
        {"mapping+real", map({}), real(1), f_add, "*Bad type argument to +. Had mapping and float\n"},
        {"int+buffer", num(1), buf({}), f_add, "*Bad type argument to +. Had int and buffer.\n"},
    };
    run_table(cases, std::size(cases));
}

// The limit is inclusive: 3 + 2 characters fill the 5 allowed, 3 + 3 are refused. A number counts
// by its printed length, so "abcd" plus 10 would need 6.
TEST(OpsArithmetic, ConcatenationRespectsMaximumLength) {
    // The limit is a global that later tests in the same process also read, so it is put back by
    // hand at the end. That works because EXPECT_EQ continues after a mismatch; an ASSERT_ macro
    // here would return early and leave the limit at 5.
    int saved = max_string_length;
    max_string_length = 5;
    EXPECT_EQ(run_op({str("abc"), str("de")}, f_add), "\"abcde\"");
    EXPECT_EQ(run_op({str("abc"), str("def")}, f_add),
              "*Maximum string length exceeded in concatenation.\n");
    EXPECT_EQ(run_op({str("abcd"), num(10)}, f_add),
              "*Maximum string length exceeded in concatenation.\n");
    max_string_length = saved;
}

// A private string with one reference grows in place; a shared one is
// left untouched.
TEST(OpsArithmetic, StringAdditionGrowsPrivateLeftString) {
    shared("left")();
    svalue keep = *sp;     // a second reference to the shared string
    // Copying the svalue struct does not touch the reference count, so the second reference is
    // taken here. Without it f_add would see a string with a single owner, and the
    // free_string_svalue at the end would release a reference nobody took.
    ref_string(keep.u.string);
    str("!")();
    f_add();
    EXPECT_EQ(show(sp), "\"left!\"");
    EXPECT_STREQ(keep.u.string, "left");
    pop_stack();
    // keep is a plain svalue with no destructor, so its reference has to be given back by hand.
    free_string_svalue(&keep);
}

// Integer results keep the low 32 bits: INT_MIN - 1 becomes 2147483647, and 0x10000 * 0x10000 is
// 2^32, which leaves 0. INT_MIN / -1 has no int result and makes the divide instruction trap on
// some processors, so the operators must handle it apart: the quotient is INT_MIN and the
// remainder 0.
TEST(OpsArithmetic, SubtractMultiplyDivideModulus) {
    // Division rounds toward zero (-7 / 2 is -3) and the remainder takes the sign of the left side
    // (-7 % 3 is -1). Array subtraction drops each occurrence, so both 2s go. Multiplying mappings
    // chains them: 1 maps to 2 and 2 maps to "x", giving 1: "x", while 3 maps to 4, which is no
    // key on the right, and disappears. Int by 0.0 has its own message, unlike the other zero
    // divisors.
    const binary_case cases[] = {
        {"int-int wraps", num(INT_MIN), num(1), f_subtract, "2147483647"},
        {"int-real", num(1), real(0.5f), f_subtract, "0.5f"},
        {"real-int", real(3), num(1), f_subtract, "2f"},
        {"array-array", arr({num(1), num(2), num(2), num(3)}), arr({num(2)}), f_subtract, "({ 1, 3 })"},
        {"string-int", str("a"), num(1), f_subtract, "*Bad left type to -.\n"},
        {"int-string", num(1), str("a"), f_subtract, "*Bad right type to -.\n"},
        {"int-array", num(1), arr({}), f_subtract, "*Arguments to - do not have compatible types.\n"},
        {"int*int wraps", num(0x10000), num(0x10000), f_multiply, "0"},
        {"int*real", num(3), real(0.5f), f_multiply, "1.5f"},
        {"mapping*mapping", map({num(1), num(2), num(3), num(4)}), map({num(2), str("x")}), f_multiply,
         "([ 1: \"x\" ])"},
        {"int*mapping", num(1), map({}), f_multiply, "*Args to * are not compatible.\n"},
        {"int/int truncates", num(-7), num(2), f_divide, "-3"},
        {"INT_MIN/-1", num(INT_MIN), num(-1), f_divide, "-2147483648"},
        {"int/0", num(1), num(0), f_divide, "*Division by zero\n"},
        {"int/0.0", num(1), real(0), f_divide, "*Division by 0.0\n"},
        {"real/0", real(1), num(0), f_divide, "*Division by zero\n"},
        {"real/0.0", real(1), real(0), f_divide, "*Division by zero\n"},
        {"int/real", num(1), real(4), f_divide, "0.25f"},
        {"real/int", real(1), num(4), f_divide, "0.25f"},
        {"int%int", num(-7), num(3), f_mod, "-1"},
        {"INT_MIN%-1", num(INT_MIN), num(-1), f_mod, "0"},
        {"int%0", num(1), num(0), f_mod, "*Modulus by zero.\n"},
    };
    run_table(cases, std::size(cases));
}

// The "Expected" list depends on the operand already looked at. For the comparisons, an int on the
// left allows int or float on the right, while a string on the left allows just a string; a left
// operand of a wrong type gets the full list of int, string and float.
TEST(OpsArithmetic, BadArgumentMessagesNameTheOperandAndMask) {
    struct Case { maker a, b; void (*op)(); const char* prefix; };
    const Case cases[] = {
        {num(1), str("s"), f_multiply, "*Bad argument 2 to *\nExpected: int or mapping or float Got: "},
        {str("s"), num(1), f_multiply, "*Bad argument 1 to *\nExpected: int or mapping or float Got: "},
        {num(1), str("s"), f_divide, "*Bad argument 2 to /\nExpected: int or float Got: "},
        {arr({}), num(1), f_divide, "*Bad argument 1 to /\nExpected: int or float Got: "},
        {real(1), num(1), f_mod, "*Bad argument 1 to %\nExpected: int Got: "},
        {num(1), real(1), f_mod, "*Bad argument 2 to %\nExpected: int Got: "},
        {str("a"), num(1), f_and, "*Bad argument 1 to &\nExpected: int Got: "},
        {num(1), arr({}), f_or, "*Bad argument 2 to |\nExpected: int Got: "},
        {num(1), real(1), f_lsh, "*Bad argument 2 to <<\nExpected: int Got: "},
        {arr({}), num(1), f_lt, "*Bad argument 1 to <\nExpected: int or string or float Got: "},
        {num(1), str("a"), f_ge, "*Bad argument 2 to >=\nExpected: int or float Got: "},
        {str("a"), num(1), f_le, "*Bad argument 2 to <=\nExpected: string Got: "},
    };
    // These rows have no separate name, so the expected prefix serves as the trace text. The tail
    // after " Got: " is cut off because it holds the printed value of the offending operand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(prefix_of(run_op({c.a, c.b}, c.op), " Got: "), c.prefix);
    }
}

// With 12 as 1100 and 10 as 1010 the results are 1000, 1110 and 0110. Shift counts are taken
// modulo 32: 33 acts as 1, so 1 << 33 is 2, and 36 acts as 4, so 256 >> 36 is 16. A right shift
// keeps the sign, hence -8 >> 1 is -4.
TEST(OpsBitwise, NumbersShiftsAndArraySets) {
    // Arrays are matched element by element and not as pure sets. In the intersection 1 occurs
    // twice on both sides and so appears twice. The union takes the left array and adds the right
    // elements it lacks, without removing repeats among those: 2 is skipped but both 3s are kept.
    const binary_case cases[] = {
        {"&", num(12), num(10), f_and, "8"},
        {"|", num(12), num(10), f_or, "14"},
        {"^", num(12), num(10), f_xor, "6"},
        {"<< modulo 32", num(1), num(33), f_lsh, "2"},
        {"<< into the sign", num(1), num(31), f_lsh, "-2147483648"},
        {">> arithmetic", num(-8), num(1), f_rsh, "-4"},
        {">> modulo 32", num(256), num(36), f_rsh, "16"},
        {"array & array", arr({num(1), num(1), num(2), num(5)}), arr({num(3), num(1), num(2), num(1)}),
         f_and, "({ 1, 1, 2 })"},
        {"array | array", arr({num(1), num(2)}), arr({num(3), num(2), num(3)}), f_or,
         "({ 1, 2, 3, 3 })"},
        {"array ^ array", arr({}), arr({}), f_xor, "*Bad argument 1 to ^\nExpected: int Got: ({ })\n"},
    };
    // run_table does not fit here, since the ^ row ends in a printed array. The leading "*" of the
    // expected text marks an error, and for those both sides are cut at " Got: "; plain results
    // are still compared whole.
    for (const binary_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string r = run_op({c.a, c.b}, c.op);
        if (c.expect[0] == '*')
            EXPECT_EQ(prefix_of(r, " Got: "), prefix_of(c.expect, " Got: "));
        else
            EXPECT_EQ(r, c.expect);
    }
}

// In these rows logical not gives 1 just for the integer 0; an empty string, 0.0 and an empty
// array all count as true. Negating INT_MIN wraps back to INT_MIN because +2147483648 does not fit
// in an int.
TEST(OpsUnary, NotNegateComplement) {
    struct Case { maker v; void (*op)(); const char* expect; };
    const Case cases[] = {
        {num(0), f_not, "1"},
        {num(5), f_not, "0"},
        {str(""), f_not, "0"},
        {real(0), f_not, "0"},
        {arr({}), f_not, "0"},
        {num(5), f_negate, "-5"},
        {num(INT_MIN), f_negate, "-2147483648"},
        {real(1.5f), f_negate, "-1.5f"},
        {str("a"), f_negate, "*Bad argument to unary minus\n"},
        {num(0), f_compl, "-1"},
        {real(1), f_compl, "*Bad argument to ~\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_op({c.v}, c.op), c.expect);
}

// Ints and reals compare by numeric value, strings by content even if one is private and the other
// shared, and arrays by identity, so two separately built ({ 1 }) differ. An undefined value
// equals plain 0 although show prints the two differently elsewhere. An object never matches a
// string here, even one spelled like its name.
TEST(OpsCompare, EqualityByTypePair) {
    maker shared_arr = arr({num(1)});
    const binary_case cases[] = {
        {"1 == 1.0", num(1), real(1), f_eq, "1"},
        {"1.0 == 1", real(1), num(1), f_eq, "1"},
        {"0 != \"\"", num(0), str(""), f_ne, "1"},
        {"strings by content", str("abc"), shared("abc"), f_eq, "1"},
        {"strings of other length", str("abc"), str("abcd"), f_eq, "0"},
        {"equal arrays are not the same", arr({num(1)}), arr({num(1)}), f_eq, "0"},
        {"real vs real", real(0.5f), real(0.5f), f_eq, "1"},
        {"undefined == 0", undefined(), num(0), f_eq, "1"},
        {"object with itself", obj(), obj(), f_eq, "1"},
        {"object != string", obj(), str("obj/thing"), f_ne, "1"},
    };
    run_table(cases, std::size(cases));
    // The same array compares equal to itself.
    shared_arr();
    // Pushes the very array that is already on top, so both operands hold the same pointer. This
    // is the counterpart of the row with two equal but separate arrays, which yields 0.
    push_array(sp->u.arr);
    f_eq();
    EXPECT_EQ(show(sp), "1");
    pop_stack();
}

// INT_MIN < INT_MAX rules out comparing by subtraction, since that difference wraps to +1 and
// would give the wrong order. The "\xff" row needs bytes read as unsigned: 255 sorts after 'a'
// (97), whereas a signed char would be -1 and sort before it.
TEST(OpsCompare, Ordering) {
    const binary_case cases[] = {
        {"1 < 2", num(1), num(2), f_lt, "1"},
        {"INT_MIN < INT_MAX", num(INT_MIN), num(INT_MAX), f_lt, "1"},
        {"2 <= 2.0", num(2), real(2), f_le, "1"},
        {"2.5 > 2", real(2.5f), num(2), f_gt, "1"},
        {"1 >= 2", num(1), num(2), f_ge, "0"},
        {"strings", str("abc"), str("abd"), f_lt, "1"},
        {"bytes compare unsigned", str("\xff"), str("a"), f_gt, "1"},
        {"prefix sorts first", str("ab"), str("abc"), f_lt, "1"},
    };
    run_table(cases, std::size(cases));
}

// ---------------------------------------------------------------------------
// Increment and decrement through lvalues.

namespace {

// A variable slot the tests point lvalues at.
struct var {
    // Starts as the number 0 so that the slot is valid from the beginning: set and the destructor
    // both free whatever is in it.
    svalue v = {T_NUMBER, 0, {.number = 0}};
    // The slot owns one reference to its value. Releasing it here also covers the tests whose
    // operator raised an error and left the variable as it was.
    ~var() { free_svalue(&v); }
    // The new value is pushed before the old one is freed, so a maker may still draw on the
    // current contents of the variable.
    void set(const maker& m) {
        m();
        free_svalue(&v);
        // Moves the value off the stack. The struct copy plus the lowered sp hands over the
        // reference without changing the count, so neither popping nor adding a reference would be
        // right here.
        v = *sp--;
    }
    // The maker captures this, and the pushed lvalue is a bare pointer to v that takes no
    // reference. The var therefore has to stay in place and alive until the lvalue has left the
    // stack.
    maker lvalue() {
        return [this] {
            // The slot is filled by hand and not by a push helper, so the room check has to come
            // before sp is raised. The fields are set one by one because a stack slot may still
            // hold what an earlier value left in it.
            check_stack_room(1);
            ++sp;
            sp->type = T_LVALUE;
            sp->subtype = 0;
            sp->u.lvalue = &v;
        };
    }
};

// Runs op on the lvalue and the operands; returns "<result> | <variable>"
// (the result part is "-" when the instruction leaves nothing).
std::string run_lv(var& x, const std::vector<maker>& before, void (*op)()) {
    // The stack height on entry serves twice: to tell whether op left a result, and as the level
    // to clean up to. The operands go on first and the lvalue last, which is the order the
    // assignment operators expect, with the target on top.
    svalue* base = sp;
    std::string out;
    // An error raised by op is caught and returned as text, and an empty text means none. In the
    // error case the line that fills out is never reached, so the caller gets the message instead
    // of a half-made result.
    std::string err = caught_error([&] {
        for (const maker& m : before)
            m();
        x.lvalue()();
        op();
        // Both parts are read after op has run. If sp is back at base, the instruction consumed
        // its operands and pushed nothing, as f_inc does; otherwise the top value is the result.
        // The variable is printed separately because the two can differ, as with the post forms.
        out = (sp == base ? std::string("-") : show(sp)) + " | " + show(&x.v);
    });
    // Removes the result, or whatever is still above base after an error, so that the next row
    // starts from the same height.
    while (sp > base)
        pop_stack();
    return err.empty() ? out : err;
}

}  // namespace

// The pre forms yield the new value and the post forms the old one, while f_inc and f_dec yield
// nothing: 1 under f_post_inc gives "1 | 2", INT_MAX under f_inc gives "- | -2147483648". Reals
// step by 1.0, so 0.5 goes down to -0.5.
TEST(OpsIncDec, NumbersRealsAndErrors) {
    struct Case { maker init; void (*op)(); const char* expect; };
    const Case cases[] = {
        {num(1), f_pre_inc, "2 | 2"},
        {num(1), f_post_inc, "1 | 2"},
        {num(1), f_pre_dec, "0 | 0"},
        {num(1), f_post_dec, "1 | 0"},
        {num(INT_MAX), f_inc, "- | -2147483648"},
        {num(INT_MIN), f_dec, "- | 2147483647"},
        {real(0.5f), f_pre_inc, "1.5f | 1.5f"},
        {real(0.5f), f_post_dec, "0.5f | -0.5f"},
        {str("a"), f_inc, "*++ of non-numeric argument\n"},
        {arr({}), f_post_dec, "*-- of non-numeric argument\n"},
    };
    for (const Case& c : cases) {
        // A fresh variable for each row keeps one row's change out of the next one and frees its
        // value at the end of the pass.
        var x;
        x.set(c.init);
        EXPECT_EQ(run_lv(x, {}, c.op), c.expect);
    }
}

namespace {

// Pushes an lvalue to character i of the variable (through index_lvalue).
void push_char_lvalue(var& x, int i, bool reversed = false) {
    // The index goes below the container: push_indexed_lvalue finds the container's lvalue on top
    // and the index under it. A value to be assigned has to be pushed before this helper is
    // called, so that it lies beneath both.
    push_number(i);
    x.lvalue()();
    push_indexed_lvalue(reversed);
}

}  // namespace

// Characters are bytes and wrap at 256. In a string a result of 0 is refused, since a 0 byte would
// end it early; a buffer has no such rule and accepts the wrapped byte.
TEST(OpsIncDec, CharactersOfStringsAndBuffers) {
    var s;
    s.set(shared("a\xff"));
    EXPECT_EQ(caught_error([&] { push_char_lvalue(s, 0); f_pre_inc(); pop_stack(); }), "");
    EXPECT_EQ(show(&s.v), "\"b\xff\"");
    // 0xff + 1 wraps to 0. The check that follows makes sure the refusal comes before the write,
    // so the string still reads "b\xff".
    EXPECT_EQ(caught_error([&] { push_char_lvalue(s, 1); f_inc(); }),
              "*Strings cannot contain 0 bytes.\n");
    EXPECT_EQ(show(&s.v), "\"b\xff\"");
    // The same limit from below: byte 1 minus 1 is 0 and is refused as well.
    s.set(str("\x01"));
    EXPECT_EQ(caught_error([&] { push_char_lvalue(s, 0); f_dec(); }),
              "*Strings cannot contain 0 bytes.\n");

    var b;
    // Chosen so that both steps cross the edge: 255 + 1 becomes 00 and 0 - 1 becomes ff. The post
    // form must still report 255, the byte from before the step.
    b.set(buf({255, 0}));
    std::string post;
    EXPECT_EQ(caught_error([&] {
                  push_char_lvalue(b, 0);
                  f_post_inc();   // leaves the old byte as a number
                  post = show(sp);
                  pop_stack();
                  push_char_lvalue(b, 1);
                  f_dec();
              }),
              "");
    EXPECT_EQ(post, "255");
    EXPECT_EQ(show(&b.v), "b<00 ff>");
}

// ---------------------------------------------------------------------------
// Indexing.

TEST(OpsIndex, ReadingByContainerType) {
    // Made once, outside the table, because the maker in the last row captures this raw pointer.
    // The test's own reference keeps the object valid until the loop is done and is released after
    // it.
    object* dead = get_empty_object(0);
    dead->name = strdup("obj/dead");
    // i is the index and v the container. They are pushed in that order, so the container is on
    // top when the operator runs.
    struct Case { const char* what; maker i, v; void (*op)(); const char* expect; };
    // Strings and buffers can be read one place past their last byte, which gives 0; one further
    // is an error. Reversed indexes count from the end: 1 on "abc" is 'c' (99), 0 is the place
    // past the end, and 4 falls before the start. Arrays have no such extra place, so reversed 0
    // is an error. INT_MIN reversed checks that size minus index does not wrap into the valid
    // range. A missing key reads as undefined, shown as 0u.
    const Case cases[] = {
        {"string", num(1), str("abc"), f_index, "98"},
        {"string at its length", num(3), str("abc"), f_index, "0"},
        {"string past the end", num(4), str("abc"), f_index, "*String index out of bounds.\n"},
        {"string negative", num(-1), str("abc"), f_index, "*String index out of bounds.\n"},
        {"string by string", str("x"), str("abc"), f_index, "*String indexes must be integers.\n"},
        {"string reversed at 0", num(0), str("abc"), f_rindex, "0"},
        {"string reversed at 1", num(1), str("abc"), f_rindex, "99"},
        {"string reversed at 4", num(4), str("abc"), f_rindex, "*String index out of bounds.\n"},
        {"string reversed by real", real(1), str("abc"), f_rindex, "*Indexing a string with an illegal type.\n"},
        {"array", num(1), arr({num(5), str("e")}), f_index, "\"e\""},
        {"array negative", num(-1), arr({num(5)}), f_index, "*Array index must be positive or zero.\n"},
        {"array past the end", num(1), arr({num(5)}), f_index, "*Array index out of bounds.\n"},
        {"array by string", str("a"), arr({}), f_index, "*Array indexes must be integers.\n"},
        {"array reversed at 1", num(1), arr({num(5), num(6)}), f_rindex, "6"},
        {"array reversed at 0", num(0), arr({num(5), num(6)}), f_rindex, "*Array index out of bounds.\n"},
        {"array reversed INT_MIN", num(INT_MIN), arr({num(5)}), f_rindex, "*Array index out of bounds.\n"},
        {"array reversed by string", str("a"), arr({}), f_rindex, "*Indexing an array with an illegal type\n"},
        {"mapping", str("k"), map({shared("k"), num(7)}), f_index, "7"},
        {"mapping missing key", str("q"), map({shared("k"), num(7)}), f_index, "0u"},
        {"mapping 0 and 0.0 are one key", real(0), map({num(0), num(3)}), f_index, "3"},
        {"mapping reversed", num(0), map({}), f_rindex, "*Cannot index value of type 'mapping'.\n"},
        {"buffer", num(1), buf({7, 8}), f_index, "8"},
        {"buffer at its size", num(2), buf({7, 8}), f_index, "0"},
        {"buffer past", num(3), buf({7, 8}), f_index, "*Buffer index out of bounds.\n"},
        {"buffer by string", str("a"), buf({}), f_index, "*Buffer indexes must be integers.\n"},
        {"buffer reversed", num(2), buf({7, 8}), f_rindex, "7"},
        {"buffer reversed by real", real(0), buf({}), f_rindex, "*Indexing a buffer with an illegal type.\n"},
        {"zero", num(0), num(0), f_index, "*Value being indexed is zero.\n"},
        {"zero reversed", num(0), num(0), f_rindex, "*Value being indexed is zero.\n"},
        {"real", num(0), real(1), f_index, "*Cannot index value of type 'float'.\n"},
        {"destructed object element", num(0), [dead] {
             // The object is still live when it goes into the array, so the element is a normal
             // object reference. Flagging it afterwards makes the read itself responsible for
             // noticing the state, and it must give undefined rather than the object.
             push_object(dead);
             array* a = allocate_empty_array(1);
             // Moves the pushed value into the element, reference included; popping it normally
             // would free a reference the array needs.
             a->item[0] = *sp--;
             dead->flags |= O_DESTRUCTED;   // destructed after it was stored
             push_refed_array(a);
         }, f_index, "0u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_op({c.i, c.v}, c.op), c.expect);
    }
    free_object(dead, "test");
}

// Members are numbered from 0, so with two members index 1 is the last valid one and index 2 is
// refused. The value 1 in the second member shows that f_member picks by position.
TEST(OpsIndex, ClassMembers) {
    class_value* c = allocate_class_by_size(2);
    c->item[1] = const1;
    // Wraps the pointer by hand without adding a reference, so at this point there is still just
    // the one from the allocation. It later passes to x, whose destructor releases it.
    svalue cls = {T_CLASS, 0, {.cls = c}};
    maker push_cls = [&] { push_class(cls.u.cls); };
    // f_member takes the member number as an argument while run_op calls its operator without any,
    // so a small lambda supplies the number.
    EXPECT_EQ(run_op({push_cls}, [] { f_member(1); }), "1");
    EXPECT_EQ(run_op({push_cls}, [] { f_member(2); }), "*Class has no corresponding member.\n");
    EXPECT_EQ(run_op({num(1)}, [] { f_member(0); }),
              "*Tried to take a member of something that isn't a class.\n");
    // member_lvalue through a variable: the assignment lands in the class.
    var x;
    x.v = cls;   // the variable owns the class's reference
    EXPECT_EQ(caught_error([&] {
                  push_number(42);
                  x.lvalue()();
                  f_member_lvalue(0);
                  f_void_assign();
              }),
              "");
    // Reading through c is still valid because x holds the class until the end of the test.
    EXPECT_EQ(show(&c->item[0]), "42");
}

// ---------------------------------------------------------------------------
// Index lvalues and assignment through them.

TEST(OpsLvalue, AssignIntoElementsAndCharacters) {
    // expect has the form "result | variable", or is the error text. The two parts separate what
    // the assignment yields from what was stored.
    struct Case { const char* what; maker init; maker index; bool reversed; maker rhs; const char* expect; };
    // A character target stores the low byte but yields the number as given: 0x1ff gives 511 and
    // stores ff. The zero check looks at the stored byte, so 256 is refused in a string just like
    // 0. Bounds are tighter than for reading: index 3 of "abc" reads as 0 but cannot be assigned.
    // A missing mapping key is created by the assignment.
    const Case cases[] = {
        {"array element", arr({num(1), num(2)}), num(1), false, str("x"), "\"x\" | ({ 1, \"x\" })"},
        {"array reversed", arr({num(1), num(2)}), num(2), true, num(9), "9 | ({ 9, 2 })"},
        {"array past the end", arr({num(1)}), num(1), false, num(9), "*Array index out of bounds\n"},
        {"array by string", arr({num(1)}), str("a"), false, num(9), "*Illegal type of index\n"},
        {"mapping creates the key", map({}), str("k"), false, num(3), "3 | ([ \"k\": 3 ])"},
        {"string char", shared("abc"), num(1), false, num('X'), "88 | \"aXc\""},
        {"string char reversed", str("abc"), num(1), true, num('Z'), "90 | \"abZ\""},
        {"string char 0", str("abc"), num(0), false, num(0), "*Strings cannot contain 0 bytes.\n"},
        {"string char 256 is 0", str("abc"), num(0), false, num(256), "*Strings cannot contain 0 bytes.\n"},
        {"string past the end", str("abc"), num(3), false, num(1),
         "*Index out of bounds in string index lvalue.\n"},
        {"string char rhs", str("abc"), num(0), false, str("x"), "*Illegal rhs to char lvalue\n"},
        {"buffer byte 0", buf({1, 2}), num(1), false, num(0), "0 | b<01 00>"},
        {"buffer byte wraps", buf({1, 2}), num(0), false, num(0x1ff), "511 | b<ff 02>"},
        {"buffer past the end", buf({1}), num(1), false, num(0), "*Buffer index out of bounds.\n"},
        {"zero", num(0), num(0), false, num(0), "*Value being indexed is zero.\n"},
        {"real", real(1), num(0), false, num(0), "*Cannot index value of type 'float'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        var x;
        x.set(c.init);
        svalue* base = sp;
        std::string out;
        std::string err = caught_error([&] {
            // The push order is fixed: value, index, then the container. push_indexed_lvalue turns
            // the last two into one lvalue for the element, which leaves f_assign with the target
            // on top and the value beneath.
            c.rhs();
            c.index();
            x.lvalue()();
            push_indexed_lvalue(c.reversed);
            f_assign();
            out = show(sp) + " | " + show(&x.v);
        });
        // The stack is cleared before x goes out of scope, because a leftover lvalue may point
        // into x.
        while (sp > base)
            pop_stack();
        EXPECT_EQ(err.empty() ? out : err, c.expect);
    }
}

// The shared original of a string is never written through a char lvalue.
TEST(OpsLvalue, CharLvalueMakesTheStringPrivate) {
    var x, y;
    x.set(shared("hello"));
    // Copying the struct makes both variables point at one string, and the ref_string that follows
    // counts the second owner. Both destructors free it, so the count must be 2 or the string
    // would be released twice.
    y.v = x.v;
    ref_string(y.v.u.string);
    EXPECT_EQ(caught_error([&] {
                  push_number('j');
                  push_char_lvalue(x, 0);
                  f_void_assign();
              }),
              "");
    // x now has its own changed copy while y still sees the old text, which proves the write did
    // not go through the common one.
    EXPECT_EQ(show(&x.v), "\"jello\"");
    EXPECT_EQ(show(&y.v), "\"hello\"");
}

TEST(OpsLvalue, ContainersOnTheStack) {
    // A string value (not a variable) cannot give a character lvalue.
    EXPECT_EQ(caught_error([] {
                  push_number(0);
                  str("abc")();
                  push_indexed_lvalue(false);
              }),
              "*Illegal to make char lvalue from assigned string\n");
    // This container is an array value on the stack, and its message ends in a period. The same
    // mistake made through a variable, in the table of the assignment test above, gives a text
    // without one.
    EXPECT_EQ(caught_error([] {
                  push_number(5);
                  arr({num(1)})();
                  push_indexed_lvalue(false);
              }),
              "*Array index out of bounds.\n");
    // An array that only the stack holds stays alive while the lvalue into
    // it is used (the assignment must not write freed memory).
    EXPECT_EQ(caught_error([] {
                  // 7 is the value to store and 0 the index. The array pushed next has no owner
                  // besides its stack slot, which push_indexed_lvalue uses up, so something has to
                  // hold the array until f_assign has written the 7.
                  push_number(7);
                  push_number(0);
                  arr({num(1)})();
                  push_indexed_lvalue(false);
                  f_assign();
                  pop_stack();
              }),
              "");
}

// One entry already fills the mapping, so making an lvalue for key 2 would add a second. The final
// check shows that the refused key left no trace: the mapping is still ([ 1: 1 ]).
TEST(OpsLvalue, MappingAtItsMaximumSize) {
    int saved = max_mapping_size;
    max_mapping_size = 1;
    var m;
    m.set(map({num(1), num(1)}));
    EXPECT_EQ(caught_error([&] {
                  push_number(5);
                  push_number(2);
                  m.lvalue()();
                  push_indexed_lvalue(false);
                  f_void_assign();
              }),
              "*Mapping exceeded maximum allowed size of 1.\n");
    max_mapping_size = saved;
    EXPECT_EQ(show(&m.v), "([ 1: 1 ])");
}

// A value marked T_INVALID is consumed without being stored, so the variable keeps its 4. Both
// forms are covered: f_void_assign takes its target from an lvalue on the stack,
// f_void_assign_local from a pointer argument.
TEST(OpsLvalue, VoidAssignSkipsInvalid) {
    var x;
    x.set(num(4));
    svalue* base = sp;
    ++sp;
    // There is no push helper in use for this type, so the slot is raised and marked by hand; its
    // other fields are left as they were.
    sp->type = T_INVALID;
    x.lvalue()();
    f_void_assign();
    EXPECT_EQ(sp, base);
    EXPECT_EQ(show(&x.v), "4");
    ++sp;
    sp->type = T_INVALID;
    f_void_assign_local(&x.v);
    EXPECT_EQ(show(&x.v), "4");
    // A counted value is moved from the stack into the variable, and sp back at base shows that
    // the slot was given up. An extra or missing reference would show when x is destroyed.
    str("moved")();
    f_void_assign_local(&x.v);
    EXPECT_EQ(sp, base);
    EXPECT_EQ(show(&x.v), "\"moved\"");
}

// ---------------------------------------------------------------------------
// Ranges.

TEST(OpsRange, ReadingByKindAndType) {
    // The operands come as a list because the open-ended forms take one index and the others two.
    // The container is last in each list and so ends on top of the stack. op is a std::function
    // because f_range and f_extract_range need arguments that the lambdas below supply.
    struct Case { const char* what; std::vector<maker> args; std::function<void()> op; const char* expect; };
    // The lambda names spell the two ends: n counts from the start, r from the end, and a closing
    // e means the range runs to the end of the value. Thus rn is [<a..b] and re is [<a..].
    auto nn = [] { f_range(0); };
    auto rn = [] { f_range(RANGE_FIRST_FROM_END); };
    auto rr = [] { f_range(RANGE_FIRST_FROM_END | RANGE_SECOND_FROM_END); };
    auto nr = [] { f_range(RANGE_SECOND_FROM_END); };
    auto ne = [] { f_extract_range(false); };
    auto re = [] { f_extract_range(true); };
    // Reading clips instead of failing: [-5..1] of "abcdef" starts at 0 and gives "ab", [4..99]
    // stops at the last character, and a start past the end or above the stop gives an empty
    // value. From the end, <2 on six characters is position 4, so [<2..5] is "ef". For
    // [<INT_MIN..] the start is 1 + 2^31, far past the end and therefore empty; if that sum
    // wrapped to a negative int, the whole array would come back.
    const Case cases[] = {
        {"string [1..2]", {num(1), num(2), str("abcdef")}, nn, "\"bc\""},
        {"string [-5..1]", {num(-5), num(1), str("abcdef")}, nn, "\"ab\""},
        {"string [4..99]", {num(4), num(99), str("abcdef")}, nn, "\"ef\""},
        {"string [3..2]", {num(3), num(2), str("abcdef")}, nn, "\"\""},
        {"string [6..9]", {num(6), num(9), str("abcdef")}, nn, "\"\""},
        {"string [<2..5]", {num(2), num(5), str("abcdef")}, rn, "\"ef\""},
        {"string [<3..<2]", {num(3), num(2), str("abcdef")}, rr, "\"de\""},
        {"string [0..<1]", {num(0), num(1), str("abcdef")}, nr, "\"abcdef\""},
        {"string [2..]", {num(2), str("abcdef")}, ne, "\"cdef\""},
        {"string [-2..]", {num(-2), str("abc")}, ne, "\"abc\""},
        {"string [9..]", {num(9), str("abc")}, ne, "\"\""},
        {"string [<1..]", {num(1), str("abc")}, re, "\"c\""},
        {"array [1..1]", {num(1), num(1), arr({num(1), num(2), num(3)})}, nn, "({ 2 })"},
        {"array [<2..<1]", {num(2), num(1), arr({num(1), num(2), num(3)})}, rr, "({ 2, 3 })"},
        {"array [2..0]", {num(2), num(0), arr({num(1), num(2), num(3)})}, nn, "({ })"},
        {"array [INT_MIN..INT_MAX]", {num(INT_MIN), num(INT_MAX), arr({num(1)})}, nn, "({ 1 })"},
        {"array [<INT_MIN..]", {num(INT_MIN), arr({num(1)})}, re, "({ })"},
        {"array [1..]", {num(1), arr({num(1), num(2)})}, ne, "({ 2 })"},
        {"buffer [1..5]", {num(1), num(5), buf({1, 2, 3})}, nn, "b<02 03>"},
        {"buffer [5..6]", {num(5), num(6), buf({1, 2, 3})}, nn, "b<>"},
        {"buffer [<1..]", {num(1), buf({1, 2, 3})}, re, "b<03>"},
        {"buffer [-4..]", {num(-4), buf({1, 2})}, ne, "b<01 02>"},
        {"start not a number", {str("a"), num(1), str("abc")}, nn,
         "*Start of range [ .. ] interval must be a number.\n"},
        {"end not a number", {num(0), real(1), str("abc")}, nn,
         "*End of range [ .. ] interval must be a number.\n"},
        {"mapping", {num(0), num(1), map({})}, nn, "*Cannot index type 'mapping' using [ .. ] operator.\n"},
        {"extract from int", {num(0), num(7)}, ne, "*Bad argument to [ .. ] range operator.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_op(c.args, c.op), c.expect);
    }
}

TEST(OpsRange, AssignmentThroughRangeLvalues) {
    // a and b are the two indexes. In flags, 0x10 makes the first count from the end and 0x01 the
    // second, so 0x11 with 2 and 1 on "abcdef" means positions 4 to 5.
    struct Case { const char* what; maker init; int a, b, flags; maker rhs; const char* expect; };
    // Unlike reading, range assignment does not clip: the start must lie in 0 to size and the end
    // in -1 to size - 1. An end one below the start is an empty range, which inserts: 2..1 on "ab"
    // appends, and 0..-1 is the valid range of an empty array. The new part may differ in length,
    // so "XYZ" over positions 1 to 2 of "abcdef" gives "aXYZdef". With 0x10, a start of 4 on "abc"
    // is 3 - 4 = -1 and is refused.
    const Case cases[] = {
        {"string grows", shared("abcdef"), 1, 2, 0, str("XYZ"), "\"XYZ\" | \"aXYZdef\""},
        {"string same length", str("abcdef"), 1, 2, 0, str("XY"), "\"XY\" | \"aXYdef\""},
        {"string shrinks", str("abcdef"), 0, 4, 0, str(""), "\"\" | \"f\""},
        {"string [<2..<1]", str("abcdef"), 2, 1, 0x11, str("!"), "\"!\" | \"abcd!\""},
        {"string append at end", str("ab"), 2, 1, 0, str("cd"), "\"cd\" | \"abcd\""},
        {"string rhs type", str("ab"), 0, 0, 0, num(1), "*Illegal rhs to string range lvalue.\n"},
        {"array", arr({num(1), num(2), num(3)}), 1, 1, 0, arr({num(7), num(8)}), "({ 7, 8 }) | ({ 1, 7, 8, 3 })"},
        {"array same size", arr({num(1), num(2)}), 0, 0, 0, arr({num(5)}), "({ 5 }) | ({ 5, 2 })"},
        {"array rhs type", arr({}), 0, -1, 0, str("x"), "*Illegal rhs to array range lvalue\n"},
        {"buffer", buf({1, 2, 3}), 0, 1, 0, buf({9}), "b<09> | b<09 03>"},
        {"buffer same size", buf({1, 2, 3}), 2, 2, 0, buf({9}), "b<09> | b<01 02 09>"},
        {"buffer rhs type", buf({1}), 0, 0, 0, str("x"), "*Illegal rhs to buffer range lvalue.\n"},
        {"int target", num(3), 0, 0, 0, num(1), "*Range lvalue on illegal type\n"},
        {"end too large", str("abc"), 0, 3, 0, str("x"),
         "*The 2nd index to range lvalue must be >= -1 and < sizeof(indexed value)\n"},
        {"end below -1", str("abc"), 0, -2, 0, str("x"),
         "*The 2nd index to range lvalue must be >= -1 and < sizeof(indexed value)\n"},
        {"start negative", str("abc"), -1, 1, 0, str("x"),
         "*The 1st index to range lvalue must be >= 0 and <= sizeof(indexed value)\n"},
        {"start reversed past", str("abc"), 4, 1, 0x10, str("x"),
         "*The 1st index to range lvalue must be >= 0 and <= sizeof(indexed value)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        var x;
        x.set(c.init);
        svalue* base = sp;
        std::string out;
        std::string err = caught_error([&] {
            // The value goes on first, then start, end and the container's lvalue.
            // push_lvalue_range folds the last three into one range target, so f_assign finds the
            // same layout as for a single element.
            c.rhs();
            push_number(c.a);
            push_number(c.b);
            x.lvalue()();
            push_lvalue_range(c.flags);
            f_assign();
            out = show(sp) + " | " + show(&x.v);
        });
        while (sp > base)
            pop_stack();
        EXPECT_EQ(err.empty() ? out : err, c.expect);
    }
}

TEST(OpsRange, LvalueIndexTypes) {
    // One variable serves the whole test. The three refused cases must leave it as "abc", since
    // the last step relies on that to arrive at "ZZbc".
    var x;
    x.set(str("abc"));
    EXPECT_EQ(caught_error([&] {
                  push_number(0);
                  push_constant_string("1");
                  x.lvalue()();
                  push_lvalue_range(0);
              }),
              "*Illegal 2nd index type to range lvalue\n");
    EXPECT_EQ(caught_error([&] {
                  push_real(0);
                  push_number(1);
                  x.lvalue()();
                  push_lvalue_range(0);
              }),
              "*Illegal 1st index type to range lvalue\n");
    EXPECT_EQ(caught_error([&] {
                  push_number(0);
                  push_number(1);
                  push_number(5);   // not an lvalue
                  push_lvalue_range(0);
              }),
              "*Range lvalue on illegal type\n");
    // The form whose result is not used consumes the right-hand side.
    EXPECT_EQ(caught_error([&] {
                  // Range 0..0 covers just the 'a', which is replaced by two characters.
                  str("ZZ")();
                  push_number(0);
                  push_number(0);
                  x.lvalue()();
                  push_lvalue_range(0);
                  f_void_assign();
              }),
              "");
    EXPECT_EQ(show(&x.v), "\"ZZbc\"");
}

// ---------------------------------------------------------------------------
// Assignment operators.

TEST(OpsAssignOps, AddEq) {
    struct Case { const char* what; maker init, rhs; const char* expect; };
    // An int target stays an int: the sum is made as a real and cut toward zero, so 3 + 2.5 stores
    // 5 and -3 + 0.5 = -2.5 stores -2. Sums outside the int range stick at the nearest limit and
    // NaN stores 0, because converting such values directly is undefined in C++. A string target
    // takes numbers and objects as text, and for mappings the right-hand value replaces the one
    // under an equal key.
    const Case cases[] = {
        {"int += int", num(INT_MAX), num(1), "-2147483648 | -2147483648"},
        {"int += real truncates", num(3), real(2.5f), "5 | 5"},
        {"negative int += real", num(-3), real(0.5f), "-2 | -2"},
        {"int += huge real saturates", num(0), real(1e20f), "2147483647 | 2147483647"},
        {"int += -huge real saturates", num(0), real(-1e20f), "-2147483648 | -2147483648"},
        {"int += NaN gives 0", num(5), real(__builtin_nanf("")), "0 | 0"},
        {"int += string", num(1), str("a"),
         "*Left hand side of += is a number (or zero); right side is not a number.\n"},
        {"real += int", real(0.5f), num(1), "1.5f | 1.5f"},
        {"string += string", str("ab"), str("cd"), "\"abcd\" | \"abcd\""},
        {"shared string += int", shared("n"), num(-4), "\"n-4\" | \"n-4\""},
        {"string += real", str("r"), real(1.5f), "\"r1.500000\" | \"r1.500000\""},
        {"string += object", str("o"), obj(), "\"o/obj/thing\" | \"o/obj/thing\""},
        {"array += array", arr({num(1)}), arr({num(2)}), "({ 1, 2 }) | ({ 1, 2 })"},
        {"mapping += mapping", map({num(1), num(1)}), map({num(1), num(2), num(3), num(3)}),
         "([ 1: 2, 3: 3 ]) | ([ 1: 2, 3: 3 ])"},
        {"buffer += buffer", buf({1}), buf({2}), "b<01 02> | b<01 02>"},
        {"object += int", obj(), num(1), "*Bad Argument 1 to +=()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        var x;
        x.set(c.init);
        // The lambda passes false so that the result stays on the stack and run_lv can print it
        // next to the variable.
        EXPECT_EQ(run_lv(x, {c.rhs}, [] { f_add_eq(false); }), c.expect);
    }
    struct BadArg { maker init, rhs; const char* prefix; };
    // The accepted right-hand types follow from the target: a string takes four kinds, while an
    // array, a mapping or a buffer takes its own kind alone. The messages end in the printed
    // value, so they are compared by prefix.
    const BadArg bad[] = {
        {str("s"), arr({}), "*Bad argument 2 to +=\nExpected: int or string or object or float Got: "},
        {arr({}), num(1), "*Bad argument 2 to +=\nExpected: array Got: "},
        {map({}), arr({}), "*Bad argument 2 to +=\nExpected: mapping Got: "},
        {buf({}), str("x"), "*Bad argument 2 to +=\nExpected: buffer Got: "},
    };
    for (const BadArg& c : bad) {
        var x;
        x.set(c.init);
        EXPECT_EQ(prefix_of(run_lv(x, {c.rhs}, [] { f_add_eq(false); }), " Got: "), c.prefix);
    }
    // "(void)+=" leaves nothing; a character target gets the byte plus x.
    var s;
    s.set(str("a"));
    EXPECT_EQ(caught_error([&] {
                  // 'a' is 97, so adding 2 stores 99, which is 'c'. The two cases after this one
                  // start from that 'c' and must both be refused.
                  push_number(2);
                  push_char_lvalue(s, 0);
                  f_add_eq(true);
              }),
              "");
    EXPECT_EQ(show(&s.v), "\"c\"");
    EXPECT_EQ(caught_error([&] {
                  push_number(0x9d);   // 'c' + 0x9d == 0x100: a 0 byte
                  push_char_lvalue(s, 0);
                  f_add_eq(false);
              }),
              "*Strings cannot contain 0 bytes.\n");
    EXPECT_EQ(caught_error([&] {
                  push_real(1);
                  push_char_lvalue(s, 0);
                  f_add_eq(false);
              }),
              "*Bad right type to += of char lvalue.\n");
}

// x = x + x through += on the same private string must not read freed
// memory when the string grows.
TEST(OpsAssignOps, AddEqOfAStringToItself) {
    var x;
    x.set(str("ab"));
    // The maker runs inside run_lv, after x has been set, and pushes a second counted reference to
    // the string x holds. Target and right-hand side are then the same memory, so growing the
    // target must not release or move the text before it has been copied.
    EXPECT_EQ(run_lv(x, {[&] { push_malloced_string(ref_string(x.v.u.string)); }}, [] { f_add_eq(false); }),
              "\"abab\" | \"abab\"");
}

TEST(OpsAssignOps, OtherOperators) {
    struct Case { const char* what; maker init, rhs; void (*op)(); const char* expect; };
    // With an int target and a real operand, these operators store the truncated int but yield a
    // real of the same value: 5 -= 0.5 gives 4.5, shown as "4f | 4". For += both parts are ints
    // instead. The letters after the 0 in the /= messages are the types of target and divisor, n
    // for int and r for real. For &= on arrays the result is 1, 1, 2 although the left array has
    // them in the order 1, 2, 1.
    const Case cases[] = {
        {"-= ints", num(INT_MIN), num(1), f_sub_eq, "2147483647 | 2147483647"},
        {"-= int by real: value is real", num(5), real(0.5f), f_sub_eq, "4f | 4"},
        {"-= real by int", real(1), num(2), f_sub_eq, "-1f | -1f"},
        {"-= arrays", arr({num(1), num(2)}), arr({num(1)}), f_sub_eq, "({ 2 }) | ({ 2 })"},
        {"-= bad right", num(1), str("s"), f_sub_eq, "*Bad right type to -=\n"},
        {"-= mismatch", num(1), arr({}), f_sub_eq, "*Arguments to -= do not match in type.\n"},
        {"-= bad left", str("s"), num(1), f_sub_eq, "*Bad left type to -=\n"},
        {"*= ints wrap", num(0x40000000), num(4), f_mult_eq, "0 | 0"},
        {"*= int by real", num(3), real(1.5f), f_mult_eq, "4f | 4"},
        {"*= real by int", real(1.5f), num(2), f_mult_eq, "3f | 3f"},
        {"*= mappings", map({num(1), num(2)}), map({num(2), num(5)}), f_mult_eq, "([ 1: 5 ]) | ([ 1: 5 ])"},
        {"*= bad left", str("s"), num(1), f_mult_eq, "*Bad left type to *=\n"},
        {"*= bad right", num(1), str("s"), f_mult_eq, "*Bad right type to *=\n"},
        {"/= ints", num(-9), num(2), f_div_eq, "-4 | -4"},
        {"/= INT_MIN by -1", num(INT_MIN), num(-1), f_div_eq, "-2147483648 | -2147483648"},
        {"/= by 0", num(1), num(0), f_div_eq, "*Division by 0nn\n"},
        {"/= reals by 0.0", real(1), real(0), f_div_eq, "*Division by 0rr\n"},
        {"/= real by 0", real(1), num(0), f_div_eq, "*Division by 0rn\n"},
        {"/= int by 0.0", num(1), real(0), f_div_eq, "*Division by 0nr\n"},
        {"/= int by real", num(7), real(2), f_div_eq, "3f | 3"},
        {"/= real by int", real(7), num(2), f_div_eq, "3.5f | 3.5f"},
        {"/= bad left", str("s"), num(1), f_div_eq, "*Bad left type to /=\n"},
        {"/= bad right", num(1), str("s"), f_div_eq, "*Bad right type to /=\n"},
        {"%= ints", num(7), num(-3), f_mod_eq, "1 | 1"},
        {"%= INT_MIN by -1", num(INT_MIN), num(-1), f_mod_eq, "0 | 0"},
        {"%= by 0", num(7), num(0), f_mod_eq, "*Modulo by 0\n"},
        {"%= bad left", real(1), num(1), f_mod_eq, "*Bad left type to %=\n"},
        {"%= bad right", num(1), real(1), f_mod_eq, "*Bad right type to %=\n"},
        {"&= ints", num(6), num(3), f_and_eq, "2 | 2"},
        {"&= arrays", arr({num(3), num(1), num(2), num(1)}), arr({num(1), num(1), num(2), num(5)}), f_and_eq,
         "({ 1, 1, 2 }) | ({ 1, 1, 2 })"},
        {"&= array by int", arr({}), num(1), f_and_eq, "*Bad left type to &=\n"},
        {"&= bad right", num(1), arr({}), f_and_eq, "*Bad right type to &=\n"},
        {"|= ints", num(6), num(3), f_or_eq, "7 | 7"},
        {"|= arrays", arr({num(1), num(2)}), arr({num(3), num(2)}), f_or_eq, "({ 1, 2, 3 }) | ({ 1, 2, 3 })"},
        {"|= array by string", arr({}), str("x"), f_or_eq, "*Bad left type to |=\n"},
        {"^= ints", num(6), num(3), f_xor_eq, "5 | 5"},
        {"^= bad left", str("s"), num(1), f_xor_eq, "*Bad left type to ^=\n"},
        {"<<= modulo 32", num(1), num(34), f_lsh_eq, "4 | 4"},
        {"<<= bad right", num(1), str("s"), f_lsh_eq, "*Bad right type to <<=\n"},
        {">>= arithmetic", num(-16), num(2), f_rsh_eq, "-4 | -4"},
        {">>= bad left", arr({}), num(1), f_rsh_eq, "*Bad left type to >>=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        var x;
        x.set(c.init);
        // The operators in this table take no argument, so they are passed directly, without the
        // lambda that f_add_eq needs.
        EXPECT_EQ(run_lv(x, {c.rhs}, c.op), c.expect);
    }
}

// 'c' (99) minus 1 is 98, the code of 'b', and the result is left as a number while the string
// changes. The second half depends on that: subtracting 'b' from the stored 'b' gives 0, which is
// refused with the string unchanged.
TEST(OpsAssignOps, CharacterSubtraction) {
    var s;
    s.set(str("c"));
    std::string result;
    EXPECT_EQ(caught_error([&] {
                  push_number(1);
                  push_char_lvalue(s, 0);
                  f_sub_eq();
                  result = show(sp);
                  pop_stack();
              }),
              "");
    EXPECT_EQ(result, "98");
    EXPECT_EQ(show(&s.v), "\"b\"");
    EXPECT_EQ(caught_error([&] {
                  push_number('b');
                  push_char_lvalue(s, 0);
                  f_sub_eq();
              }),
              "*Strings cannot contain 0 bytes.\n");
    EXPECT_EQ(show(&s.v), "\"b\"");
}

// A range assignment builds a new string, which the maximum string length
// bounds like any other.
TEST(OpsRange, RangeAssignmentRespectsMaximumStringLength) {
    int saved = max_string_length;
    max_string_length = 5;
    var x;
    x.set(str("abc"));
    EXPECT_EQ(caught_error([&] {
                  // Replacing the 'a' of "abc" with four characters would give "WXYZbc", 6
                  // characters against a limit of 5. Both the old string and the new part fit by
                  // themselves, so it is the combined length that gets checked.
                  str("WXYZ")();
                  push_number(0);
                  push_number(0);
                  x.lvalue()();
                  push_lvalue_range(0);
                  f_void_assign();
              }),
              "*Maximum string length exceeded in concatenation.\n");
    max_string_length = saved;
    // The refusal has to come before the variable is changed, so the old text is still there in
    // full.
    EXPECT_EQ(show(&x.v), "\"abc\"");
}

// A refused right-hand side of "(void)assign" to a range stays on the stack,
// so the unwind frees it (the sanitizer build reports a leak otherwise).
TEST(OpsRange, RefusedRangeRhsIsFreedByTheUnwind) {
    var x;
    x.set(str("abc"));
    EXPECT_EQ(caught_error([&] {
                  // The array holds a string so that two levels of ownership are at stake: if the
                  // array were lost, its element would be lost with it.
                  arr({str("kept")})();
                  push_number(0);
                  push_number(0);
                  x.lvalue()();
                  push_lvalue_range(0);
                  f_void_assign();
              }),
              "*Illegal rhs to string range lvalue.\n");
    EXPECT_EQ(show(&x.v), "\"abc\"");
}

// Array results over the maximum size are refused with the operands still
// owned by the stack (the sanitizer build reports a leak or a double free
// otherwise).
TEST(OpsArithmetic, ArrayResultsOverTheMaximumSize) {
    // The limit is inclusive: 1 + 1 elements are accepted and 2 + 1 are refused. The operand
    // arrays have at most two elements, so building them stays within the lowered limit too.
    int saved = max_array_size;
    max_array_size = 2;
    const binary_case cases[] = {
        {"+", arr({num(1), num(2)}), arr({num(3)}), f_add,
         "*result of array addition is greater than maximum array size.\n"},
        {"|", arr({num(1), num(2)}), arr({num(3)}), f_or,
         "*result of array union could be greater than maximum array size.\n"},
        {"+ within the limit", arr({num(1)}), arr({num(3)}), f_add, "({ 1, 3 })"},
    };
    run_table(cases, std::size(cases));
    // The same variable goes through both refused assignments. The check after them shows that
    // neither changed it, and its destructor then frees an array that must still have its proper
    // count.
    var x;
    x.set(arr({num(1), num(2)}));
    EXPECT_EQ(run_lv(x, {arr({num(5)})}, [] { f_add_eq(false); }),
              "*result of array addition is greater than maximum array size.\n");
    EXPECT_EQ(run_lv(x, {arr({num(5)})}, f_or_eq),
              "*result of array union could be greater than maximum array size.\n");
    EXPECT_EQ(show(&x.v), "({ 1, 2 })");
    max_array_size = saved;
}
