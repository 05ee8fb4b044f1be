// Deterministic hostile-input run of the compiler and the machine: a fixed
// number of generated sources per generator, from fixed seeds.  Any outcome
// but a crash, a hang or a sanitizer report passes.
#include <gtest/gtest.h>

#include "harden/harden_fuzz.h"

namespace {

struct generator_case {
    const char* name;
    int kind;
    int count;
};

class HardenFuzz : public ::testing::TestWithParam<generator_case> {};

TEST_P(HardenFuzz, SurvivesGeneratedSources) {
    const generator_case& g = GetParam();
    harden::harness h;
    std::mt19937 rng(0x5eed0000u + static_cast<unsigned>(g.kind));
    for (int i = 0; i < g.count; i++)
        h.run(harden::generate(rng, g.kind));
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Generators, HardenFuzz,
                         ::testing::Values(generator_case{"bytes", 0, 150}, generator_case{"soup", 1, 150},
                                           generator_case{"mutants", 2, 200}, generator_case{"nesting", 4, 40},
                                           generator_case{"huge", 5, 30}, generator_case{"macros", 6, 150},
                                           generator_case{"programs", 7, 20}),
                         [](const ::testing::TestParamInfo<generator_case>& p) { return p.param.name; });

}  // namespace
