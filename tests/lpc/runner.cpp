// tests/lpc/runner.cpp - compiles LPC test files and runs their tests.
//
// Usage: lpc_test_runner ROOT FILE.c...
// ROOT plays the mudlib root: inherited files are looked up below it.
// Expectations are comment lines of the file:
//   // expect-compile-error: TEXT   the compilation fails and its messages
//                                   contain TEXT (one line per expected text)
//   // expect-warning: TEXT         the compilation succeeds and its messages
//                                   contain TEXT
//   // expect-no-message: TEXT      the messages do not contain TEXT
//   // expect-error: NAME: TEXT     the test function NAME passes when it
//                                   raises an error whose text is TEXT
//                                   ("\n" in TEXT stands for a newline)
// Without compile expectations the file must compile; then every own
// function whose name begins with "test" is called without arguments, in
// name order: it passes when it returns 1; a string it returns is the
// failure message; an error it raises fails it with the error text.
// The runner prints one line per test and "N passed, N failed".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/compile_glue.h"
#include "compiler/preprocess.h"
#include "compiler/program.h"
#include "driver/debug_log.h"
#include "driver/limits.h"
#include "efuns/outbuf.h"
#include "efuns/svalue_to_string.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/object.h"
#include "world/otable.h"

void init_identifiers();

namespace {

std::string root;

struct loaded {
    std::string name;   // without ".c"
    object* ob;
};
std::vector<loaded> objects;

object* find_loaded(const char* name) {
    for (const loaded& l : objects)
        if (l.name == name)
            return l.ob;
    return nullptr;
}

std::string strip_c(std::string s) {
    while (!s.empty() && s[0] == '/')
        s.erase(0, 1);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".c") == 0)
        s.resize(s.size() - 2);
    return s;
}

// Runs f under an error context; returns "" or the error text.
template <typename F>
std::string guarded(F f) {
    error_context econ;
    if (!save_context(&econ))
        return "*no room for an error context";
    std::string err;
    try {
        f();
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        err = last_error_message();
    }
    pop_context(&econ);
    return err;
}

// Captures what the compiler writes to the standard error stream.
struct stderr_capture {
    char path[64] = "/tmp/lpc_runner_XXXXXX";
    int saved = -1, fd = -1;
    stderr_capture() {
        std::fflush(stderr);
        fd = mkstemp(path);
        saved = dup(2);
        dup2(fd, 2);
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        close(fd);
        unlink(path);
        return ss.str();
    }
};

// Compiles `file` (with ".c", relative to the root), loading its inherits
// first; returns the object or null.  `messages` gets the compiler output.
object* load(const std::string& file, std::string& messages, int depth = 0) {
    std::string name = strip_c(file);
    if (object* ob = find_loaded(name.c_str()))
        return ob;
    if (depth > 30) {
        messages += "Too deep inheritance nesting.\n";
        return nullptr;
    }
    for (int attempt = 0; attempt < 64; attempt++) {
        std::string path = root + "/" + name + ".c";
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            messages += "Cannot open /" + name + ".c\n";
            return nullptr;
        }
        program* prog = nullptr;
        stderr_capture cap;
        std::string err = guarded([&] { prog = compile_file(fd, (name + ".c").c_str()); });
        messages += cap.finish();
        close(fd);
        if (!err.empty()) {
            messages += err;
            return nullptr;
        }
        if (prog) {
            object* ob = get_empty_object(prog->num_vars_total);
            ob->prog = prog;
            ob->name = strdup(name.c_str());
            enter_object_hash(ob);   // found by name, as loaded objects are
            objects.push_back({name, ob});
            set_eval(max_cost);
            std::string init_err = guarded([&] { call___INIT(ob); });
            if (!init_err.empty())
                messages += "error in the global initialisers: " + init_err;
            return ob;
        }
        if (!inherit_file)
            return nullptr;
        std::string parent = strip_c(inherit_file);
        std::free(inherit_file);
        inherit_file = nullptr;
        if (parent == name) {
            messages += "Illegal to inherit self.\n";
            return nullptr;
        }
        if (!load(parent + ".c", messages, depth + 1)) {
            messages += "Inherited file '/" + parent + ".c' does not exist!\n";
            return nullptr;
        }
    }
    return nullptr;
}

std::string printable(const svalue* v) {
    outbuffer_t ob;
    outbuf_zero(&ob);
    svalue_to_string(v, &ob, 0, 0, 0);
    std::string s = outbuf_text(&ob);
    outbuf_free(&ob);
    return s;
}

std::vector<std::string> expectations(const std::string& path, const char* key) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line, tag = std::string("// ") + key + ": ";
    while (std::getline(in, line)) {
        size_t at = line.find(tag);
        if (at != std::string::npos)
            out.push_back(line.substr(at + tag.size()));
    }
    return out;
}

int passed = 0, failed = 0;

void report(bool ok, const std::string& what, const std::string& why = "") {
    if (ok) {
        passed++;
        std::printf("PASS %s\n", what.c_str());
    } else {
        failed++;
        std::printf("FAIL %s: %s\n", what.c_str(), why.c_str());
    }
}

void run_file(const std::string& file) {
    std::string path = root + "/" + file;
    std::vector<std::string> want_errors = expectations(path, "expect-compile-error");
    std::vector<std::string> want_warnings = expectations(path, "expect-warning");
    std::vector<std::string> unwanted = expectations(path, "expect-no-message");
    std::vector<std::string> want_raised = expectations(path, "expect-error");
    std::string messages;
    object* ob = load(file, messages);
    for (const std::string& w : unwanted)
        report(messages.find(w) == std::string::npos, file + " no message \"" + w + "\"",
               "messages were:\n" + messages);
    if (!want_errors.empty()) {
        if (ob) {
            report(false, file, "compiled, but errors were expected");
            return;
        }
        for (const std::string& w : want_errors)
            report(messages.find(w) != std::string::npos, file + " error \"" + w + "\"",
                   "messages were:\n" + messages);
        return;
    }
    if (!ob) {
        report(false, file, "does not compile:\n" + messages);
        return;
    }
    for (const std::string& w : want_warnings)
        report(messages.find(w) != std::string::npos, file + " warning \"" + w + "\"",
               "messages were:\n" + messages);

    std::vector<std::string> tests;
    for (int i = 0; i < ob->prog->num_own_functions; i++) {
        const char* n = ob->prog->functions[i].name;
        if (std::strncmp(n, "test", 4) == 0)
            tests.push_back(n);
    }
    std::sort(tests.begin(), tests.end());
    if (tests.empty())
        report(false, file, "has no test functions");
    for (const std::string& t : tests) {
        std::string result;
        bool ok = false;
        set_eval(max_cost);
        std::string err = guarded([&] {
            svalue* r = apply(t.c_str(), ob, 0, ORIGIN_DRIVER);
            if (!r) {
                result = "not found";
            } else if (r->type == T_NUMBER && r->u.number == 1) {
                ok = true;
            } else if (r->type == T_STRING) {
                result = r->u.string;
            } else {
                result = "returned " + printable(r);
            }
        });
        if (!err.empty())
            result = "error " + err;
        for (const std::string& e : want_raised) {
            size_t colon = e.find(": ");
            if (colon == std::string::npos || e.compare(0, colon, t) != 0)
                continue;
            std::string text;
            for (size_t i = colon + 2; i < e.size(); i++) {
                if (e[i] == '\\' && i + 1 < e.size() && e[i + 1] == 'n') {
                    text += '\n';
                    i++;
                } else {
                    text += e[i];
                }
            }
            ok = err == text;
            result = err.empty() ? "no error was raised" : "raised " + err;
        }
        report(ok, file + ":" + t, result);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT FILE.c...\n", argv[0]);
        return 2;
    }
    // Paths inside the compiler (includes) are relative to the root, as
    // they are to the mudlib directory in the driver.
    char* abs = realpath(argv[1], nullptr);
    if (!abs || chdir(abs) != 0) {
        std::fprintf(stderr, "%s: cannot enter %s\n", argv[0], argv[1]);
        return 2;
    }
    root = abs;
    std::free(abs);
    // The operator's log would land in the root: the messages still reach
    // the standard error stream, where the runner reads them.
    debug_message_fp = std::fopen("/dev/null", "w");
    init_strings(4096);
    init_identifiers();
    add_predefines();
    if (max_cost <= 0)
        max_cost = 1000000;
    // The built-in default string limit is the one used while the
    // configuration is read; tests need room for long strings.  One
    // include directory serves the <...> form of #include.
    max_string_length = 1 << 20;
    set_inc_list("preprocessor/lib/include");
    reset_machine(1);
    init_otable();
    find_loaded_object_hook = find_loaded;
    for (int i = 2; i < argc; i++)
        run_file(argv[i]);
    // The last result an apply left behind.
    free_svalue(&apply_ret_value);
    apply_ret_value = const0;
    // Release in reverse load order: inheriting objects before their parents.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        for (int i = 0; i < it->ob->prog->num_vars_total; i++) {
            free_svalue(&it->ob->variables[i]);
            it->ob->variables[i] = const0u;
        }
        destruct_object(it->ob);
        free_object(it->ob, "lpc_test_runner");
    }
    objects.clear();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
