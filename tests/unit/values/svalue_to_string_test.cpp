// Tests of the value printer and of the argument-error messages built on it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "vm/efun_table.h"
#include "values/svalue_to_string.h"
#include "values/array.h"
#include "values/class.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"
#include "vm/function.h"
#include "values/object.h"

namespace {

// Renders values as text with svalue_to_string and compares the result, then checks the
// argument-error messages that contain the same text. The small builders make values that borrow
// what they point to, so the tests release arrays, mappings and objects themselves. Printing goes
// through a fresh buffer whose text is copied out before the buffer is freed. Errors are thrown as
// lpc_unwind, and caught_error turns them into the message to compare. The nesting tests make sure
// that deep or chained values end in dots instead of endless recursion.
std::string print(const svalue* v, int indent = 0, int trailing = 0, int no_indent = 0) {
    outbuffer_t ob;
    outbuf_zero(&ob);
    svalue_to_string(v, &ob, indent, trailing, no_indent);
    std::string s = outbuf_text(&ob);
    outbuf_free(&ob);
    return s;
}

svalue number(int32_t n) {
    svalue v{};
    v.type = T_NUMBER;
    v.u.number = n;
    return v;
}

svalue real(float f) {
    svalue v{};
    v.type = T_REAL;
    v.u.real = f;
    return v;
}

// The text is borrowed and marked as constant, so freeing the value releases nothing; the cast
// just fits the field's type.
svalue cstring(const char* s) {
    svalue v{};
    v.type = T_STRING;
    v.subtype = STRING_CONSTANT;
    v.u.string = const_cast<char*>(s);
    return v;
}

// Takes no reference: the caller still owns the array and must keep it alive while the value is
// used.
svalue array_of(array* a) {
    svalue v{};
    v.type = T_ARRAY;
    v.u.arr = a;
    return v;
}

// Runs f and returns the error text it raised, or "" when it raised none.
template <class F>
std::string caught_error(F f) {
    try {
        f();
    } catch (const lpc_unwind&) {
        return last_error_message();
    }
    return "";
}

class ProgValuePrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // An existing table is kept, because strings made earlier in the same process may still
        // live in it.
        if (!base_table) init_strings(1024);
    }
};

}  // namespace

TEST_F(ProgValuePrinter, Scalars) {
    struct Case { svalue v; std::string text; };
    svalue invalid{};
    invalid.type = T_INVALID;
    svalue garbage{};
    // An error handler is a valid tag on the stack but has no printed form, so it lands in the
    // fallback text.
    garbage.type = T_ERROR_HANDLER;
    const Case cases[] = {
        {number(0), "0"},
        {number(-42), "-42"},
        {number(INT_MIN), "-2147483648"},
        {real(1.5f), "1.500000"},
        {real(-0.25f), "-0.250000"},
        {cstring("a \"q\"\n"), "\"a \"q\"\n\""},   // no escaping
        {invalid, "T_INVALID"},
        {garbage, "!ERROR: GARBAGE SVALUE!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(print(&c.v), c.text);
    }
    // Indentation, the no-indent flag and the trailing text.
    svalue one = number(1);
    EXPECT_EQ(print(&one, 4), "    1");
    EXPECT_EQ(print(&one, 4, 1), "    1,\n");
    EXPECT_EQ(print(&one, 4, 1, 1), "1,\n");
    EXPECT_EQ(print(&one, 21, 1), "...");   // past 20: no trailing either
    // Twenty columns is the deepest indent that still prints the value; 21 above gives dots alone.
    EXPECT_EQ(print(&one, 20), std::string(20, ' ') + "1");
}

TEST_F(ProgValuePrinter, LvaluePrintsItsTarget) {
    svalue target = number(7);
    svalue lv{};
    lv.type = T_LVALUE;
    lv.u.lvalue = &target;
    EXPECT_EQ(print(&lv), "lvalue:   7");
    // Two values are printed but the comma and newline appear once, after the target.
    EXPECT_EQ(print(&lv, 0, 1), "lvalue:   7,\n");
}

TEST_F(ProgValuePrinter, Arrays) {
    array* empty = allocate_empty_array(0);
    svalue e = array_of(empty);
    EXPECT_EQ(print(&e), "({ })");
    free_array(empty);

    array* a = allocate_array(2);
    a->item[0] = number(1);
    svalue s = cstring("a");
    // The array takes its own copy through assign, whereas the number above can be stored directly
    // because it owns nothing.
    assign_svalue(&a->item[1], &s);
    svalue v = array_of(a);
    // Items sit two columns in, and the last one ends with a newline but no comma.
    EXPECT_EQ(print(&v), "({ /* sizeof() == 2 */\n  1,\n  \"a\"\n})");
    // Nested one level inside another, printed with trailing.
    array* outer = allocate_array(1);
    // The outer array counts a reference of its own to the inner one, so both must be freed below.
    assign_svalue(&outer->item[0], &v);
    svalue o = array_of(outer);
    EXPECT_EQ(print(&o), "({ /* sizeof() == 1 */\n  ({ /* sizeof() == 2 */\n    1,\n    \"a\"\n  })\n})");
    free_array(outer);
    free_array(a);
}

TEST_F(ProgValuePrinter, DeepNestingStopsAtTheEleventhLevel) {
    // Twelve arrays, each holding the next; the innermost holds a number.
    array* inner = allocate_array(1);
    inner->item[0] = number(5);
    array* cur = inner;
    for (int i = 0; i < 11; i++) {
        array* up = allocate_array(1);
        svalue v = array_of(cur);
        // up now holds a counted reference to cur, so the builder's own is dropped next. Each
        // array ends up owned by the one around it, and freeing the outermost releases the whole
        // chain.
        assign_svalue(&up->item[0], &v);
        free_array(cur);
        cur = up;
    }
    svalue top = array_of(cur);
    std::string s = print(&top);
    // Each level adds two columns: the first array is at 0, the eleventh at 20 and still prints
    // its header, and the twelfth would be at 22, past the limit, so it becomes dots.
    EXPECT_NE(s.find(std::string(20, ' ') + "({ /* sizeof() == 1 */\n..."), std::string::npos) << s;
    // The headers all say a size of 1, so a 5 could come only from the innermost number.
    EXPECT_EQ(s.find("5"), std::string::npos);
    free_array(cur);
}

TEST_F(ProgValuePrinter, Mappings) {
    mapping* m = allocate_mapping(0);
    svalue mv{};
    mv.type = T_MAPPING;
    mv.u.map = m;
    EXPECT_EQ(print(&mv), "([ ])");
    svalue key = cstring("k");
    // Returns the slot for the key's value, adding the key when it is absent; the number is then
    // written straight into it.
    svalue* slot = find_for_insert(m, &key, 0);
    *slot = number(3);
    // Unlike an array, a mapping puts a comma after its last entry too.
    EXPECT_EQ(print(&mv), "([ /* sizeof() == 1 */\n  \"k\" : 3,\n])");
    // The starting indent moves the opening line, the entries and the closing bracket alike: 2, 4
    // and 2 columns.
    EXPECT_EQ(print(&mv, 2), "  ([ /* sizeof() == 1 */\n    \"k\" : 3,\n  ])");
    free_mapping(m);
}

TEST_F(ProgValuePrinter, ClassesAndBuffers) {
    class_value* c = allocate_class_by_size(2);
    c->item[0] = number(1);
    c->item[1] = number(2);
    svalue cv{};
    cv.type = T_CLASS;
    cv.u.cls = c;
    EXPECT_EQ(print(&cv), "CLASS( 2 elements\n  1,\n  2\n )");
    free_class(c);
    class_value* one = allocate_class_by_size(1);
    one->item[0] = number(9);
    cv.u.cls = one;
    // A single member takes the singular word.
    EXPECT_EQ(print(&cv), "CLASS( 1 element\n  9\n )");
    free_class(one);

    buffer* b = allocate_buffer(3);
    svalue bv{};
    bv.type = T_BUFFER;
    bv.u.buf = b;
    // Neither the size nor the bytes of a buffer are shown.
    EXPECT_EQ(print(&bv), "<buffer>");
    free_buffer(b);
}

TEST_F(ProgValuePrinter, BadArgumentMessages) {
    // mask joins the accepted types as bits, so the message lists them in its own fixed order:
    // int, real and object come out as "int or object or float".
    struct Case { svalue v; int mask; int arg; int code; std::string text; };
    const Case cases[] = {
        // explode given a number held in a mixed variable.
        {number(5), T_STRING, 1, EFUN_explode,
         "*Bad argument 1 to explode()\nExpected: string Got: 5.\n"},
        {cstring("x"), T_NUMBER | T_REAL | T_OBJECT, 2, EFUN_tell_room,
         "*Bad argument 2 to tell_room()\nExpected: int or object or float Got: \"x\".\n"},
        {real(2.0f), T_NUMBER, 1, OP_SWITCH,   // operators carry no "()"
         "*Bad argument 1 to switch\nExpected: int Got: 2.000000.\n"},
        {number(0), T_ANY, 3, EFUN__call_other,
         "*Bad argument 3 to call_other()\nExpected: int or string or array or object or mapping or "
         "function or float or buffer or class Got: 0.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(caught_error([&] { bad_argument(&c.v, c.mask, c.arg, c.code); }), c.text);
    }
    // bad_arg is given no value or mask, so its message has no Expected and Got part.
    EXPECT_EQ(caught_error([] { bad_arg(3, EFUN_member_array); }), "*Bad Argument 3 to member_array()\n");
}

TEST_F(ProgValuePrinter, CheckEfunArgsUsesTheMasks) {
    // sort_array-like check: the interpreter hands the count it checks.
    svalue args[3] = {cstring("s"), number(1), number(2)};
    // The pointer is to the last of the three arguments, so checking starts at args[0]. The string
    // there passes, and the 1 in args[1] is reported as argument 2.
    EXPECT_EQ(caught_error([&] { check_efun_args(&args[2], 3, EFUN_explode); }),
              "*Bad argument 2 to explode()\nExpected: string Got: 1.\n");
    EXPECT_EQ(caught_error([&] { check_efun_args(&args[1], 2, EFUN_member_array); }),
              "*Bad argument 2 to member_array()\nExpected: string or array Got: 1.\n");
    EXPECT_EQ(caught_error([&] { check_efun_args(&args[0], 1, EFUN_explode); }), "");
    // Arguments past what the efun declares are never rejected.
    svalue many[4] = {cstring("f"), cstring("g"), number(1), real(1.0f)};
    EXPECT_EQ(caught_error([&] { check_efun_args(&many[3], 4, EFUN_sort_array); }),
              "*Bad argument 1 to sort_array()\nExpected: array Got: \"f\".\n");
}

TEST_F(ProgValuePrinter, FunctionPointersAndObjects) {
    // Lives on the test's stack with its count set by hand, so no value pointing at it may be
    // freed.
    funp f{};
    f.ref = 1;
    svalue fv{};
    fv.type = T_FUNCTION;
    fv.u.fp = &f;
    f.kind = FP_EFUN;
    f.f.efun.code = EFUN_explode;
    EXPECT_EQ(print(&fv), "(: explode :)");
    // Bound arguments follow the name.
    array* args = allocate_array(2);
    args->item[0] = number(1);
    svalue s = cstring("x");
    assign_svalue(&args->item[1], &s);
    f.args = args;
    EXPECT_EQ(print(&fv), "(: explode, 1, \"x\" :)");
    // Cleared before the array is freed, as f only borrowed it and must not be left pointing at
    // released memory.
    f.args = nullptr;
    free_array(args);
    // The kind carries an extra flag bit here, which must not stop the printer from recognising
    // it.
    f.kind = FP_FUNCTIONAL | FP_NOT_BINDABLE;
    f.f.functional.num_args = 2;
    EXPECT_EQ(print(&fv), "(: <code>($1, $2) :)");
    f.f.functional.num_args = 0;
    EXPECT_EQ(print(&fv), "(: <code>() :)");
    // A pointer to a local function whose object is gone.
    f.kind = FP_LOCAL;
    f.owner = nullptr;
    EXPECT_EQ(print(&fv), "(: 0 :)");

    object* ob = get_empty_object(1);
    ob->name = strdup("obj/thing");
    svalue ov{};
    ov.type = T_OBJECT;
    ov.u.ob = ob;
    // The name is stored without a slash and printed with one.
    EXPECT_EQ(print(&ov), "/obj/thing");   // no master: no object_name apply
    // The flag alone switches the output to 0, although the name is still there.
    ob->flags |= O_DESTRUCTED;
    EXPECT_EQ(print(&ov), "0");
    free_object(ob, "test");
}

// A chain of pointers each bound to the one before keeps one indentation:
// the printer must still stop instead of recursing without end.
TEST_F(ProgValuePrinter, ChainsOfBoundFunctionPointersStop) {
    const int n = 200;
    // Sized once and never grown, so the addresses of its elements stay valid for the links made
    // below.
    std::vector<funp> fs(n);
    // The first entry stays null because the first pointer has no bound arguments.
    std::vector<array*> holders(n, nullptr);
    for (int i = 0; i < n; i++) {
        fs[i] = funp{};
        fs[i].ref = 1;
        fs[i].kind = FP_EFUN;
        fs[i].f.efun.code = EFUN_sizeof;
        if (i > 0) {
            holders[i] = allocate_empty_array(1);
            holders[i]->item[0].type = T_FUNCTION;   // not counted: released by hand below
            holders[i]->item[0].u.fp = &fs[i - 1];
            fs[i].args = holders[i];
        }
    }
    svalue top{};
    top.type = T_FUNCTION;
    top.u.fp = &fs[n - 1];
    std::string s = print(&top);
    EXPECT_NE(s.find(", ..."), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(s.rfind("(: sizeof, (: sizeof", 0), 0u);
    // Nothing was counted: release the holders without touching the pointers.
    for (array* a : holders)
        if (a) {
            // The item points into the vector and was never counted; freeing the array with it in
            // place would drop a reference nobody took.
            a->item[0] = number(0);
            free_array(a);
        }
}
