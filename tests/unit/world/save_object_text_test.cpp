// The value-text reader on hostile text: valid save texts cut, doubled,
// spliced and nested deep.  Reading may fail with an LPC error; it must
// never crash, and whatever it read must be writable again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harden/harden_fuzz.h"
#include "values/svalue.h"
#include "world/save_object.h"

namespace {

// Feeds randomly damaged save texts to the reader and writes back whatever it managed to read.
// mutate_text() starts from one of these seeds and applies one to four edits, some of which splice
// in another seed or wrap the text in deep nesting. The test runs each result under its own error
// context, where an LPC unwind is an accepted outcome. A fixed generator seed makes the sequence
// repeatable.
const char* const save_texts[] = {
    "0", "-2147483648", "2147483647", "99999999999999999999", "1.500000", "-0.000000",
    "340282346638528859811704183484516925440.000000", "1e+38", "\"\"", "\"a\\\"b\\\\c\rline\"",
    "({})", "({1,2,3,})", "({\"x\",({({}),}),1.000000,})", "([])", "([1:2,\"k\":({}),])",
    "([([]):({}),\"a\":([\"b\":(/1,2,/),]),])", "(/1,\"two\",(/3,/),/)", "({([1:(/0,/),]),})",
};

std::string mutate_text(std::mt19937& rng, std::string t) {
    static const char alphabet[] = "({[/:,])}\"\\\r\n-0123456789.e+ ";
    for (int edits = 1 + static_cast<int>(rng() % 4); edits; edits--) {
        // The position may equal the length, which lets insertions append; erasing has to check
        // for that case.
        size_t at = t.empty() ? 0 : rng() % (t.size() + 1);
        switch (rng() % 7) {
        case 0: t.resize(at); break;
        case 1: if (at < t.size()) t.erase(at, 1 + rng() % 3); break;
        // The size less one leaves out the array's terminating null.
        case 2: t.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        case 3: t.insert(at, save_texts[rng() % (sizeof save_texts / sizeof save_texts[0])]); break;
        // The byte may be zero, which ends the text early for a reader of C strings.
        case 4: if (!t.empty()) t[rng() % t.size()] = static_cast<char>(rng() & 0xff); break;
        case 5: t.insert(at, t.substr(at, rng() % 20)); break;
        default: {
            // Wraps the text in 1 to 140 levels. With depth 2 and the last opener, "0" becomes
            // "([1:([1:0,]),])"; about one time in three the closers are left off.
            size_t depth = 1 + rng() % 140;
            const char* open[] = {"({", "([", "(/", "([1:"};
            const char* close[] = {"})", "])", "/)", "])"};
            int k = static_cast<int>(rng() % 4);
            std::string o, c;
            for (size_t i = 0; i < depth; i++) {
                o += open[k];
                c += std::string(",") + close[k];
            }
            t = o + t + (rng() % 3 ? c : "");
            break;
        }
        }
    }
    return t;
}

TEST(HardenSaveText, MutatedTextsReadOrFailCleanly) {
    harden::harness h;   // the machine and an error context's frame
    std::mt19937 rng(2718);
    FILE* saved_stderr = stderr;
    stderr = std::fopen("/dev/null", "w");   // the error reports; sanitizers write to descriptor 2
    // A value that is not a number gives 0 from atoi, and then no round runs.
    int rounds = std::getenv("HARDEN_SAVE_TEXT_ROUNDS") ? std::atoi(std::getenv("HARDEN_SAVE_TEXT_ROUNDS")) : 3000;
    for (int round = 0; round < rounds; round++) {
        std::string text = mutate_text(rng, save_texts[rng() % (sizeof save_texts / sizeof save_texts[0])]);
        // restore_variable gets a writable, null-terminated copy of its own.
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        // A plain number to begin with, so the free at the end of the round is valid even if
        // reading unwinds before storing anything.
        svalue v = const0;
        error_context econ;
        ASSERT_TRUE(save_context(&econ));
        try {
            restore_variable(&v, buf.data());
            // The depth starts from zero here, whatever an earlier round that unwound left in it.
            save_svalue_depth = 0;
            free_malloced_string(save_variable(&v));
        } catch (const lpc_unwind&) {
            restore_context(&econ);
        }
        pop_context(&econ);
        free_svalue(&v);
    }
    std::fclose(stderr);
    stderr = saved_stderr;
}

}  // namespace
