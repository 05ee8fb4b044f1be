// Tests of the value mapping between LPC and the JSON of GMCP messages.
#include "net/gmcp_json.h"

#include "values/object.h"
#include "values/value_test_support.h"

namespace {

// Each test runs between two readings of the global array and mapping counts, so a test that
// leaves one allocated fails in TearDown even when its own checks pass. Values made in a test must
// be freed before its body ends.
class GmcpJson : public ValueTest {
protected:
    void SetUp() override {
        // The counts are taken after the base set-up and compared before the base tear-down, so
        // arrays and mappings those two handle stay out of the comparison.
        ValueTest::SetUp();
        arrays_ = num_arrays;
        maps_ = num_mappings;
    }
    void TearDown() override {
        EXPECT_EQ(num_arrays, arrays_);
        EXPECT_EQ(num_mappings, maps_);
        ValueTest::TearDown();
    }
    // JSON text -> LPC -> JSON text; "FAIL" when decoding refuses it.
    static std::string round_trip(const std::string& text) {
        // Left unset on purpose: it is read and freed only after a successful decode.
        svalue v;
        if (!json_to_svalue(text.data(), text.size(), &v))
            return "FAIL";
        std::string out = svalue_to_json(&v);
        free_svalue(&v);
        return out;
    }
    int arrays_, maps_;
};

TEST_F(GmcpJson, ValuesMapBothWays) {
    // The texts differ where LPC has no matching type, so true comes back as 1 and null as 0.
    // Object keys come out in sorted order: b, a is written as a, b.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0", "0"},
        {"-2147483648", "-2147483648"},
        {"2147483647", "2147483647"},
        {"2147483648", "2147483648.0"},        // past 32 bits: a float
        {"-9223372036854775808", "-9.223372036854776e+18"},
        {"0.5", "0.5"},
        {"1e3", "1000.0"},
        {"true", "1"},
        {"false", "0"},
        {"null", "0"},
        {"\"\"", "\"\""},
        {"\"caf\\u00e9 \\\"q\\\" \\\\ \\n\"", "\"caf\xc3\xa9 \\\"q\\\" \\\\ \\n\""},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[1,[2,[3,[]]],\"x\"]", "[1,[2,[3,[]]],\"x\"]"},
        {"{\"b\":1,\"a\":{\"c\":[true,null]}}", "{\"a\":{\"c\":[1,0]},\"b\":1}"},
        {" [ 1 , 2 ] ", "[1,2]"},
    };
    for (auto& c : cases)
        EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

TEST_F(GmcpJson, DecodedTypes) {
    const char text[] = "[1,2.5,\"s\",[],{\"k\":2}]";
    svalue v;
    // The length is passed explicitly, so the literal's closing zero byte is left out.
    ASSERT_TRUE(json_to_svalue(text, sizeof text - 1, &v));
    ASSERT_EQ(v.type, T_ARRAY);
    ASSERT_EQ(v.u.arr->size, 5);
    EXPECT_EQ(v.u.arr->item[0].type, T_NUMBER);
    EXPECT_EQ(v.u.arr->item[1].type, T_REAL);
    EXPECT_FLOAT_EQ(v.u.arr->item[1].u.real, 2.5f);
    EXPECT_EQ(v.u.arr->item[2].type, T_STRING);
    EXPECT_STREQ(v.u.arr->item[2].u.string, "s");
    EXPECT_EQ(v.u.arr->item[3].type, T_ARRAY);
    ASSERT_EQ(v.u.arr->item[4].type, T_MAPPING);
    svalue* k = find_string_in_mapping(v.u.arr->item[4].u.map, "k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->u.number, 2);
    free_svalue(&v);
}

TEST_F(GmcpJson, RefusedTexts) {
    std::string deep(JSON_MAX_DEPTH + 2, '[');
    deep += std::string(JSON_MAX_DEPTH + 2, ']');
    std::string long_string = "\"" + std::string(max_string_length + 1, 'a') + "\"";
    std::string many = "[";
    // The bound is inclusive, which gives one element more than allowed: a limit of 3 would build
    // [0,0,0,0].
    for (int i = 0; i <= max_array_size; i++)
        many += i ? ",0" : "0";
    many += "]";
    const std::string cases[] = {
        "", "{", "[1,2", "{\"a\"}", "tru", "'x'", "[1,]", "1 2", "\"a\\u0000b\"",
        "{\"a\\u0000\":1}", "\"\xff\"", deep, long_string, many, "[\"open",
    };
    for (const std::string& c : cases) {
        // The 42 is a marker: a refused text must leave the caller's value untouched, even when
        // decoding fails midway as in [1,2.
        svalue v = num_sv(42);
        EXPECT_FALSE(json_to_svalue(c.data(), c.size(), &v)) << c.substr(0, 40);
        EXPECT_EQ(v.u.number, 42);
    }
    // Exactly at the depth limit is still fine.
    std::string ok(JSON_MAX_DEPTH, '[');
    ok += std::string(JSON_MAX_DEPTH, ']');
    EXPECT_EQ(round_trip(ok), ok);
}

TEST_F(GmcpJson, EncodingErrors) {
    mapping* m = allocate_mapping(1);
    svalue key = num_sv(1);
    *find_for_insert(m, &key, 1) = num_sv(2);
    svalue mv = mapping_sv(m);
    EXPECT_EQ(caught_error([&] { svalue_to_json(&mv); }),
              "*Mapping key that is not a string cannot be sent as JSON.\n");
    free_svalue(&mv);

    svalue inf = real_sv(1.0f / 0.0f);
    EXPECT_EQ(caught_error([&] { svalue_to_json(&inf); }),
              "*Float that is not finite cannot be sent as JSON.\n");

    // An array that holds itself.
    array* a = allocate_array(1);
    svalue av = array_sv(a);
    a->item[0] = av;
    // The array's own slot is now a second holder beside av, so the count is raised by hand.
    a->ref++;
    EXPECT_EQ(caught_error([&] { svalue_to_json(&av); }), "*Value nested too deep for JSON.\n");
    // The cycle is broken before the last release. Otherwise the array would keep itself alive and
    // TearDown would find one array too many.
    free_svalue(&a->item[0]);
    a->item[0] = const0;
    free_svalue(&av);

    svalue fn = {T_FUNCTION, 0, {.ptr = nullptr}};
    EXPECT_EQ(caught_error([&] { svalue_to_json(&fn); }),
              "*Value of this type cannot be sent as JSON.\n");
}

TEST_F(GmcpJson, NonUtf8BytesAreReplaced) {
    // Byte e9 opens a three-byte UTF-8 sequence, but z cannot continue it. That byte alone becomes
    // U+FFFD (ef bf bd) and z is kept.
    svalue s = malloced_sv("a\xe9z");
    EXPECT_EQ(svalue_to_json(&s), "\"a\xef\xbf\xbdz\"");
    free_svalue(&s);
}

}  // namespace
