// Time-boxed mutation runs over the driver's input readers: each target
// takes one input (bytes), and a run feeds it the target's fixtures, then
// mutations of its seed inputs from a fixed seed until the time box ends.
//
// The unit suite runs every target for a few seconds from a fixed seed;
// the same runs, longer and from any seed, are the exploratory mode
// (tests/fuzz/run_inputs_fuzz.sh).  Environment:
//   FUZZ_SECONDS   time box of each target (default 2)
//   FUZZ_SEED      first seed (default 1); the run prints it
//   FUZZ_FINDINGS  a directory: each input is written there as
//                  <target>.current before it runs, so the input of a
//                  crash is left behind
// Fixtures are files under tests/fuzz/fixtures/<target>/: inputs that
// once crashed, replayed first in every run.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace harden {

struct input_target {
    const char* name;
    std::vector<std::string> seeds;     // valid inputs to mutate
    std::vector<std::string> tokens;    // pieces worth inserting
    void (*run)(const std::string& input);
};

inline std::filesystem::path fixtures_dir(const char* target) {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" /
           "fixtures" / target;
}

inline long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One mutation of a seed: a few byte- and token-level edits.
inline std::string mutate_input(std::mt19937& rng, const input_target& t) {
    std::string s = t.seeds[rng() % t.seeds.size()];
    for (int edits = 1 + static_cast<int>(rng() % 5); edits; edits--) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 9) {
        case 0: s.resize(at); break;
        case 1: if (at < s.size()) s.erase(at, 1 + rng() % 8); break;
        case 2: if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng() & 0xff); break;
        case 3: s.insert(at, 1, static_cast<char>(rng() % 128)); break;
        case 4: s.insert(at, s.substr(at, rng() % 40)); break;
        case 5: s.insert(at, t.seeds[rng() % t.seeds.size()]); break;
        case 6: {   // a digit run made huge or negative
            static const char* nums[] = {"-1", "0", "2147483647", "-2147483648", "4294967296",
                                         "99999999999999999999", "1e308", "65536", "100000000"};
            s.insert(at, nums[rng() % (sizeof nums / sizeof nums[0])]);
            break;
        }
        case 7: if (!t.tokens.empty()) s.insert(at, t.tokens[rng() % t.tokens.size()]); break;
        default:
            if (!t.tokens.empty()) {
                const std::string& k = t.tokens[rng() % t.tokens.size()];
                std::string run;
                for (int i = 1 + static_cast<int>(rng() % 200); i; i--) run += k;
                s.insert(at, run);
            }
            break;
        }
    }
    return s;
}

struct input_run_result {
    long fixtures = 0;
    long cases = 0;
};

// Runs the target's fixtures, then mutations until the time box ends.
inline input_run_result run_input_target(const input_target& t) {
    input_run_result r;
    long seconds = env_number("FUZZ_SECONDS", 2);
    unsigned seed = static_cast<unsigned>(env_number("FUZZ_SEED", 1));
    const char* findings = std::getenv("FUZZ_FINDINGS");
    std::string current = findings ? std::string(findings) + "/" + t.name + ".current" : "";
    auto run_one = [&](const std::string& input) {
        if (!current.empty()) std::ofstream(current, std::ios::binary | std::ios::trunc) << input;
        t.run(input);
    };
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(fixtures_dir(t.name), ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        run_one(text.str());
        r.fixtures++;
    }
    for (const std::string& s : t.seeds) {
        run_one(s);
        r.cases++;
    }
    std::mt19937 rng(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 16; i++) run_one(mutate_input(rng, t));
        r.cases += 16;
    }
    if (!current.empty()) std::remove(current.c_str());
    std::fprintf(stdout, "fuzz %s: seed %u, %ld fixtures, %ld cases in %ld s\n", t.name, seed, r.fixtures, r.cases,
                seconds);
    return r;
}

}  // namespace harden
