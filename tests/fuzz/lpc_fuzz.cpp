// tests/fuzz/lpc_fuzz.cpp - exploratory hostile-input run of the compiler
// and the machine (not a test: run it by hand, long, under the sanitizer
// build).
//
// Usage: lpc_fuzz [first-seed [count [kind]]]
// Case N is generated from seed N (kind N % 8 unless a kind is given).
// Before each case its source is written to lpc_fuzz_case.c in the current
// directory, so after a crash or a hang (a case running more than 20
// seconds aborts) the offending input is there.  `lpc_fuzz -f FILE` runs
// one file and shows the compiler's messages.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../unit/harden/harden_fuzz.h"

static std::string case_path;

static void on_alarm(int) {
    static const char msg[] = "lpc_fuzz: case timed out (hang)\n";
    (void)!::write(2, msg, sizeof msg - 1);
    std::abort();
}

int main(int argc, char** argv) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return 2;
    case_path = std::string(cwd) + "/lpc_fuzz_case.c";
    std::signal(SIGALRM, on_alarm);
    if (argc == 3 && std::strcmp(argv[1], "-f") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        harden::harness h;
        alarm(20);
        bool ok = h.run(ss.str(), true);
        std::printf("%s\n", ok ? "compiled" : "did not compile");
        return 0;
    }
    unsigned long first = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 1;
    unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 1000;
    int kind = argc > 3 ? std::atoi(argv[3]) : -1;
    harden::harness h;
    unsigned long compiled = 0;
    for (unsigned long n = first; n < first + count; n++) {
        std::mt19937 rng(static_cast<unsigned>(n));
        std::string src = harden::generate(rng, kind >= 0 ? kind : static_cast<int>(n % 8));
        {
            std::ofstream out(case_path, std::ios::binary | std::ios::trunc);
            out << src;
        }
        alarm(20);
        auto start = std::chrono::steady_clock::now();
        if (h.run(src, std::getenv("LPC_FUZZ_VERBOSE") != nullptr))
            compiled++;
        alarm(0);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (secs > 1.0)
            std::fprintf(stderr, "lpc_fuzz: seed %lu took %.1f s\n", n, secs);
        if ((n - first + 1) % 500 == 0)
            std::fprintf(stderr, "lpc_fuzz: %lu cases, %lu compiled\n", n - first + 1, compiled);
    }
    std::printf("lpc_fuzz: %lu cases from seed %lu, %lu compiled\n", count, first, compiled);
    return 0;
}
