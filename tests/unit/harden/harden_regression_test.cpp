// Minimised hostile inputs that once crashed the compiler or the machine
// (found by the fuzz driver).  Each runs through the fuzz harness, which
// compiles it and calls its functions; surviving is the test, and the
// sanitizer build tells a quiet memory fault from a sound run.
#include <gtest/gtest.h>

#include "harden/harden_fuzz.h"

namespace {

struct regression_case {
    const char* name;
    const char* source;
    bool compiles;
};

const regression_case cases[] = {
    // The error trace copied a local whose value a last read had moved out and freed.
    {"trace_of_moved_local",
     "#pragma optimize\nint *keep;\n"
     "mixed test(string p) { string s = p + \"x\"; string t = s + \"y\"; return keep[1]; }\n",
     true},
    // An anonymous function cut short by a syntax error inside $( ) leaked its context.
    {"open_context_in_capture", "f(){$(function=f)", false},
};

class HardenRegression : public ::testing::TestWithParam<regression_case> {};

TEST_P(HardenRegression, Survives) {
    harden::harness h;
    EXPECT_EQ(h.run(GetParam().source), GetParam().compiles);
}

INSTANTIATE_TEST_SUITE_P(Found, HardenRegression, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<regression_case>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// Times near the end of the int range: due times computed from LPC delays
// and from the configured reset time overflowed.
TEST(HardenRegressionTime, DelaysNearTheEndOfTime) {
    harden::harness h;
    int32_t saved_time = current_time;
    int saved_reset = config_int[CFG_TIME_TO_RESET];
    current_time = INT32_MAX - 5;
    config_int[CFG_TIME_TO_RESET] = INT32_MAX;
    EXPECT_TRUE(h.run("void f() {}\n"
                      "int test() {\n"
                      "    set_reset(this_object(), 2147483647);\n"
                      "    set_reset(this_object(), -2147483648);\n"
                      "    set_reset(this_object());\n"
                      "    call_out(\"f\", 2147483647);\n"
                      "    remove_call_out(\"f\");\n"
                      "    return 1;\n"
                      "}\n"));
    current_time = saved_time;
    config_int[CFG_TIME_TO_RESET] = saved_reset;
}

}  // namespace
