// tests/fuzz/compile_fuzz.cpp - libFuzzer target: any bytes as an LPC
// source file through the whole compiler (preprocessor, lexer, grammar,
// code generator, compilation driver).  A compile error is fine; a crash,
// a sanitizer report or a compilation left open is a finding.
// Built and run by run_fuzz.sh (clang with -fsanitize=fuzzer,address).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "compiler/compile_file.h"
#include "compiler/ident.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        init_strings(4096);
        init_identifiers();
        return true;
    }();
    (void)ready;
    char path[] = "/tmp/lpc_fuzz_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    unlink(path);
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    try {
        if (program* p = compile_file(fd, "fuzz.c"))
            free_prog(p);
    } catch (const lpc_unwind&) {
        // An LPC error raised while compiling is an acceptable outcome.
    }
    std::free(inherit_file);
    inherit_file = nullptr;
    close(fd);
    if (compilation_in_progress())
        std::abort();
    return 0;
}
