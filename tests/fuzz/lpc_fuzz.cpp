// tests/fuzz/lpc_fuzz.cpp - exploratory hostile-input run of the compiler
// and the machine (not a test: run it by hand, long, under the sanitizer
// build).
//
// Usage: lpc_fuzz [first-seed [count [kind]]]
//        lpc_fuzz -f FILE      runs one file and shows the compiler's messages
// Case N is generated from seed N (kind N % 8 unless a kind is given).
// Cases run in batches, each batch in a child process, so that a crash,
// a sanitizer report or a hang (a case using more than 60 seconds of processor time)
// ends only its batch: the parent writes the offending source to
// findings/seed-N.c and goes on after it.  Under the address sanitizer
// each batch ends with a leak check; a batch that leaks is run again case
// by case to find the leaking one.
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define LPC_FUZZ_LEAK_CHECK 1
#endif

#include "../unit/harden/harden_fuzz.h"
#include "compiler/preprocess.h"

namespace {

constexpr int EXIT_LEAK = 42;
constexpr int BATCH = 50;

std::string source_of(unsigned long seed, int kind) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    return harden::generate(rng, kind >= 0 ? kind : static_cast<int>(seed % 8));
}

void on_alarm(int) {
    static const char msg[] = "lpc_fuzz: case timed out (hang)\n";
    (void)!::write(2, msg, sizeof msg - 1);
#ifdef LPC_FUZZ_LEAK_CHECK
    __sanitizer_print_stack_trace();   // where it hangs
#endif
    std::abort();
}

// The child: runs seeds [first, first + n), writing each seed to the
// progress file before running it.
[[noreturn]] void run_batch(unsigned long first, unsigned long n, int kind, const std::string& progress,
                            bool verbose) {
    // The limit is processor time, not wall time: a loaded machine must
    // not make a slow case look like a hang.
    std::signal(SIGPROF, on_alarm);
    auto arm = [](int secs) {
        itimerval t = {};
        t.it_value.tv_sec = secs;
        setitimer(ITIMER_PROF, &t, nullptr);
    };
    int compiled = 0;
    {
        harden::harness h;
        for (unsigned long s = first; s < first + n; s++) {
            {
                std::ofstream out(progress, std::ios::trunc);
                out << s << "\n";
            }
            std::string src = source_of(s, kind);
            arm(60);
            auto start = std::chrono::steady_clock::now();
            if (h.run(src, verbose))
                compiled++;
            arm(0);
            double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (secs > 5.0)
                std::fprintf(stderr, "lpc_fuzz: seed %lu took %.1f s\n", s, secs);
        }
    }
#ifdef LPC_FUZZ_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check())
        _exit(EXIT_LEAK);
#endif
    std::fprintf(stderr, "lpc_fuzz: seeds %lu-%lu: %d compiled\n", first, first + n - 1, compiled);
    _exit(0);
}

// Runs a batch in a child; returns the wait status.  With `log` set the
// child's standard error goes to that file.
int fork_batch(unsigned long first, unsigned long n, int kind, const std::string& progress,
               const char* log = nullptr) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (log) {
            FILE* f = std::fopen(log, "w");
            if (f)
                dup2(fileno(f), 2);
        }
        run_batch(first, n, kind, progress, std::getenv("LPC_FUZZ_VERBOSE") != nullptr);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

unsigned long read_progress(const std::string& progress) {
    std::ifstream in(progress);
    unsigned long s = 0;
    in >> s;
    return s;
}

// Keeps the source of a finding and the report of running it alone
// (findings/seed-N.c and .txt).
void keep_finding(unsigned long seed, int kind, const char* what, const std::string& progress) {
    mkdir("findings", 0755);
    std::string path = "findings/seed-" + std::to_string(seed) + ".c";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << source_of(seed, kind);
    std::string log = "findings/seed-" + std::to_string(seed) + ".txt";
    fork_batch(seed, 1, kind, progress, log.c_str());
    // Values that refer to themselves (a[0] = a) are never freed by
    // reference counting: a leak whose every block was made by running
    // code is most likely such a cycle, not a fault.
    std::ifstream in(log);
    std::string line, block;
    bool runtime_only = true, any = false;
    auto end_block = [&] {
        if (!block.empty() && block.find("eval_instruction") == std::string::npos)
            runtime_only = false;
        block.clear();
    };
    bool in_block = false;
    while (std::getline(in, line)) {
        if (line.find("leak of") != std::string::npos) {
            end_block();
            any = in_block = true;
        }
        if (line.empty()) {
            end_block();
            in_block = false;
        } else if (in_block) {
            block += line;
        }
    }
    end_block();
    if (any && runtime_only && std::strcmp(what, "leak") == 0)
        what = "leak of running code, maybe a value cycle";
    std::fprintf(stderr, "lpc_fuzz: FINDING (%s) at seed %lu: %s\n", what, seed, path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // The include directories of the test world, so that the corpus'
    // #include <...> lines find their files.
    set_inc_list("/include:/preprocessor/lib/include");
    if (argc == 3 && std::strcmp(argv[1], "-f") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bool ok;
        {
            harden::harness h;
            ok = h.run(ss.str(), true);
        }
        std::printf("%s\n", ok ? "compiled" : "did not compile");
#ifdef LPC_FUZZ_LEAK_CHECK
        if (__lsan_do_recoverable_leak_check())
            return EXIT_LEAK;
#endif
        return 0;
    }
    unsigned long first = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 1;
    unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 1000;
    int kind = argc > 3 ? std::atoi(argv[3]) : -1;
    std::string progress = "lpc_fuzz.progress." + std::to_string(getpid());
    unsigned long findings = 0, done = 0;
    unsigned long s = first, end = first + count;
    while (s < end) {
        unsigned long n = std::min<unsigned long>(BATCH, end - s);
        int status = fork_batch(s, n, kind, progress);
        if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_LEAK) {
            // Find the leaking case(s) one by one.
            for (unsigned long t = s; t < s + n; t++) {
                int st = fork_batch(t, 1, kind, progress);
                if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
                    keep_finding(t, kind, WIFEXITED(st) && WEXITSTATUS(st) == EXIT_LEAK ? "leak" : "crash", progress);
                    findings++;
                }
            }
            s += n;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            unsigned long bad = read_progress(progress);
            if (bad < s || bad >= s + n)
                bad = s;
            keep_finding(bad, kind, WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "sanitizer report", progress);
            findings++;
            s = bad + 1;
        } else {
            s += n;
        }
        if (s / 1000 != (s - n) / 1000 || s >= end)
            std::fprintf(stderr, "lpc_fuzz: up to seed %lu, %lu findings\n", s, findings);
        done = s - first;
    }
    unlink(progress.c_str());
    std::printf("lpc_fuzz: %lu cases from seed %lu, %lu findings\n", done, first, findings);
    return findings ? 1 : 0;
}
