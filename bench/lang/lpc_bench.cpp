// bench/lang/lpc_bench.cpp - runs the LPC side of the language benchmarks
// inside the driver's own compiler and interpreter, timed without start-up.
//
//   lpc_bench run ROOT MANIFEST [--quick] [--reps R] [NAME...]
//       compiles ROOT/NAME.c for each program of the manifest (or the named
//       ones), calls its run(n, helper) R times and keeps the best time.
//       A program with a line "// helper: FILE" gets the object compiled
//       from ROOT/FILE.c as its second argument; one with "// needs: world"
//       (clones, destructs) is skipped: it runs only in the driver.
//       Prints one line per program, tab separated:
//         NAME  ok|skip|FAIL  SECONDS  RESULT
//       "skip" means the program needs an efun that is not built yet.
//       The exit status is 1 when any program fails its check.
//   lpc_bench compile FILE [--reps R]
//       compiles FILE R times; prints "LINES SECONDS LINES_PER_SECOND"
//       for the best run.
//   lpc_bench memory ROOT
//       bytes per object record, per array element and per mapping pair,
//       measured as the growth of the allocator's bytes in use.
//
// Manifest lines: NAME N_FULL N_QUICK EXPECT_FULL EXPECT_QUICK
// (blank lines and lines starting with '#' are skipped).  An expected value
// with a '.' is a float and is compared with a relative tolerance of 1e-3,
// since LPC floats are single precision.
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "values/program.h"
#include "base/debug_log.h"
#include "values/outbuf.h"
#include "values/svalue_to_string.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "values/object.h"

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

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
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

// Sends the standard error stream (compiler messages, traces of errors
// without a handler) to a file for the duration of one step.
struct stderr_capture {
    char path[64] = "/tmp/lpc_bench_XXXXXX";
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

std::string strip_c(std::string s) {
    while (!s.empty() && s[0] == '/')
        s.erase(0, 1);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".c") == 0)
        s.resize(s.size() - 2);
    return s;
}

// Compiles ROOT/name.c (inherits first) into an object; null on failure,
// with the compiler's words in `messages`.
object* load(const std::string& file, std::string& messages, int depth = 0) {
    std::string name = strip_c(file);
    if (object* ob = find_loaded(name.c_str()))
        return ob;
    if (depth > 30)
        return nullptr;
    for (int attempt = 0; attempt < 64; attempt++) {
        std::string path = root + "/" + name + ".c";
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            messages += "cannot open " + path + "\n";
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
            objects.push_back({name, ob});
            set_eval(max_cost);
            std::string init_err = guarded([&] { call___INIT(ob); });
            if (!init_err.empty()) {
                messages += "error in the global initialisers: " + init_err;
                return nullptr;
            }
            return ob;
        }
        if (!inherit_file)
            return nullptr;
        std::string parent = strip_c(inherit_file);
        std::free(inherit_file);
        inherit_file = nullptr;
        if (parent == name || !load(parent + ".c", messages, depth + 1))
            return nullptr;
    }
    return nullptr;
}

std::string printable(const svalue* v) {
    if (v->type == T_NUMBER)
        return std::to_string(v->u.number);
    if (v->type == T_REAL) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", (double)v->u.real);
        return buf;
    }
    outbuffer_t ob;
    outbuf_zero(&ob);
    svalue_to_string(v, &ob, 0, 0, 0);
    std::string s = outbuf_text(&ob);
    outbuf_free(&ob);
    for (char& c : s)
        if (c == '\n' || c == '\t')
            c = ' ';
    return s;
}

// The text on one line, cut to a readable length.
std::string printable_line(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\t')
            c = ' ';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.size() > 200)
        s = s.substr(0, 200) + "...";
    return s;
}

bool matches(const std::string& got, const std::string& want) {
    if (want.find('.') == std::string::npos)
        return got == want;
    char* end = nullptr;
    double g = std::strtod(got.c_str(), &end);
    if (end == got.c_str())
        return false;
    double w = std::strtod(want.c_str(), nullptr);
    return std::fabs(g - w) <= 1e-3 * std::fabs(w);
}

// The text after "// KEY: " on a line of the file, or "".
std::string tag_of(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    const std::string tag = "// " + key + ": ";
    while (std::getline(in, line))
        if (line.compare(0, tag.size(), tag) == 0)
            return line.substr(tag.size());
    return "";
}

struct entry {
    std::string name, n_full, n_quick, expect_full, expect_quick;
};

std::vector<entry> read_manifest(const char* path) {
    std::vector<entry> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        entry e;
        if (ls >> e.name >> e.n_full >> e.n_quick >> e.expect_full >> e.expect_quick)
            out.push_back(e);
    }
    return out;
}

void print_row(const std::string& name, const char* status, double secs, const std::string& what) {
    std::printf("%s\t%s\t%.4f\t%s\n", name.c_str(), status, secs, what.c_str());
    std::fflush(stdout);
}

// One program: compile, then the best of `reps` timed calls of run().
bool run_program(const entry& e, bool quick, int reps) {
    std::string messages;
    object* ob = load(e.name, messages);
    if (!ob) {
        print_row(e.name, "FAIL", 0, "does not compile: " + printable_line(messages));
        return false;
    }
    // Programs that clone or destruct need the object table and the master.
    if (tag_of(root + "/" + e.name + ".c", "needs") == "world") {
        print_row(e.name, "skip", 0, "needs the world: runs in the driver (bench/run.sh)");
        return true;
    }
    object* helper = nullptr;
    std::string helper_name = tag_of(root + "/" + e.name + ".c", "helper");
    if (!helper_name.empty() && !(helper = load(helper_name, messages))) {
        print_row(e.name, "FAIL", 0, "helper does not compile: " + printable_line(messages));
        return false;
    }
    int n = std::atoi((quick ? e.n_quick : e.n_full).c_str());
    const std::string& want = quick ? e.expect_quick : e.expect_full;
    double best = 1e30;
    std::string result;
    for (int r = 0; r < reps; r++) {
        set_eval(INT64_C(1) << 62);
        double t0 = 0, t1 = 0;
        stderr_capture cap;
        std::string err = guarded([&] {
            push_number(n);
            push_object(helper);
            t0 = now();
            svalue* v = apply("run", ob, 2, ORIGIN_DRIVER);
            t1 = now();
            result = v ? printable(v) : "no function run()";
        });
        cap.finish();
        if (!err.empty()) {
            std::string text = printable_line(err);
            if (text.find("is not built yet") != std::string::npos) {
                print_row(e.name, "skip", 0, text);
                return true;
            }
            print_row(e.name, "FAIL", 0, "error " + text);
            return false;
        }
        if (!matches(result, want)) {
            print_row(e.name, "FAIL", t1 - t0, result + " (expected " + want + ")");
            return false;
        }
        if (t1 - t0 < best)
            best = t1 - t0;
    }
    print_row(e.name, "ok", best, result);
    return true;
}

int cmd_run(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: lpc_bench run ROOT MANIFEST [--quick] [--reps R] [NAME...]\n");
        return 2;
    }
    std::vector<entry> all = read_manifest(argv[3]);
    if (all.empty()) {
        std::fprintf(stderr, "lpc_bench: no programs in %s\n", argv[3]);
        return 2;
    }
    char* abs = realpath(argv[2], nullptr);
    if (!abs || chdir(abs) != 0) {
        std::fprintf(stderr, "lpc_bench: cannot enter %s\n", argv[2]);
        return 2;
    }
    root = abs;
    std::free(abs);
    bool quick = false;
    int reps = 1;
    std::vector<std::string> names;
    for (int i = 4; i < argc; i++) {
        if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else
            names.push_back(argv[i]);
    }
    bool ok = true;
    for (const entry& e : all) {
        bool wanted = names.empty();
        for (const std::string& n : names)
            wanted = wanted || n == e.name;
        if (wanted)
            ok = run_program(e, quick, reps) && ok;
    }
    return ok ? 0 : 1;
}

int count_lines(const char* path) {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n++;
    return n;
}

int cmd_compile(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lpc_bench compile FILE [--reps R]\n");
        return 2;
    }
    int reps = 1;
    if (argc >= 5 && !std::strcmp(argv[3], "--reps"))
        reps = std::max(1, std::atoi(argv[4]));
    const char* path = argv[2];
    const char* slash = std::strrchr(path, '/');
    std::string dir = slash ? std::string(path, slash - path) : ".";
    std::string base = slash ? slash + 1 : path;
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "lpc_bench: cannot enter %s\n", dir.c_str());
        return 2;
    }
    int lines = count_lines(base.c_str());
    double best = 1e30;
    for (int r = 0; r < reps; r++) {
        int fd = open(base.c_str(), O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "lpc_bench: cannot open %s\n", path);
            return 2;
        }
        program* prog = nullptr;
        stderr_capture cap;
        double t0 = now();
        std::string err = guarded([&] { prog = compile_file(fd, base.c_str()); });
        double t1 = now();
        std::string messages = cap.finish();
        close(fd);
        if (!prog) {
            std::fprintf(stderr, "lpc_bench: %s does not compile: %s%s\n", path, err.c_str(),
                         messages.c_str());
            return 1;
        }
        free_prog(prog);
        if (t1 - t0 < best)
            best = t1 - t0;
    }
    std::printf("%d\t%.4f\t%.0f\n", lines, best, lines / best);
    return 0;
}

void put_number(svalue* v, int32_t n) {
    v->type = T_NUMBER;
    v->subtype = 0;
    v->u.number = n;
}

size_t in_use() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;   // heap blocks in use and mapped blocks
}

// Runs one measurement in a child process, so that memory freed by one
// measurement (and kept in the value layer's free lists) cannot be reused
// by the next one and hide its cost.
template <typename F>
void in_child(F f) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::string err = guarded(f);
        if (!err.empty())
            std::fprintf(stderr, "lpc_bench: %s", err.c_str());
        std::fflush(stdout);
        std::_Exit(err.empty() ? 0 : 1);
    }
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
}

// Object records made the way cloning makes them: a record with the
// blueprint's program and a "name#N" name, its globals initialised.
void measure_objects(object* blueprint) {
    const int clones = 100000;
    size_t before = in_use();
    for (int i = 0; i < clones; i++) {
        object* ob = get_empty_object(blueprint->prog->num_vars_total);
        ob->prog = blueprint->prog;
        reference_prog(ob->prog, "lpc_bench");
        std::string name = "lib/small#" + std::to_string(i + 1);
        ob->name = strdup(name.c_str());
        set_eval(max_cost);
        call___INIT(ob);
    }
    size_t after = in_use();
    std::printf("object\t%d\t%.1f\t(records made directly, %d globals, name and initialised globals included)\n",
                clones, (double)(after - before) / clones, blueprint->prog->num_vars_total);
}

// 100 arrays of 10000 numbers.
void measure_arrays() {
    size_t before = in_use();
    for (int i = 0; i < 100; i++) {
        array* a = allocate_array(10000);
        for (int j = 0; j < 10000; j++)
            put_number(&a->item[j], j);
    }
    size_t after = in_use();
    std::printf("array\t%d\t%.2f\t(100 arrays of 10000 numbers)\n", 1000000,
                (double)(after - before) / 1000000);
}

// 100000 pairs, number keys or string keys, number values.
void measure_mapping(bool with_strings) {
    const int pairs = 100000;
    size_t before = in_use();
    mapping* m = allocate_mapping(0);
    for (int i = 0; i < pairs; i++) {
        svalue key;
        if (with_strings) {
            std::string text = "key" + std::to_string(i);
            key.type = T_STRING;
            key.subtype = STRING_SHARED;
            key.u.string = make_shared_string(text.c_str());
        } else {
            put_number(&key, i * 7);
        }
        svalue* slot = find_for_insert(m, &key, 1);
        free_svalue(&key);
        put_number(slot, i);
    }
    size_t after = in_use();
    std::printf("%s\t%d\t%.2f\t(%s)\n", with_strings ? "mapping_str" : "mapping_int", pairs,
                (double)(after - before) / pairs,
                with_strings ? "string keys \"keyN\", the shared key strings included"
                             : "number keys to numbers");
}

int cmd_memory(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lpc_bench memory ROOT\n");
        return 2;
    }
    char* abs = realpath(argv[2], nullptr);
    if (!abs || chdir(abs) != 0) {
        std::fprintf(stderr, "lpc_bench: cannot enter %s\n", argv[2]);
        return 2;
    }
    root = abs;
    std::free(abs);
    std::string messages;
    object* blueprint = load("lib/small", messages);
    if (!blueprint) {
        std::fprintf(stderr, "lpc_bench: lib/small does not compile: %s\n", messages.c_str());
        return 1;
    }
    in_child([&] { measure_objects(blueprint); });
    in_child([] { measure_arrays(); });
    in_child([] { measure_mapping(false); });
    in_child([] { measure_mapping(true); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lpc_bench run|compile|memory ...\n");
        return 2;
    }
    debug_message_fp = std::fopen("/dev/null", "w");
    init_strings(65536);
    init_identifiers();
    if (max_cost <= 0)
        max_cost = 1000000;
    // The measurements build mappings beyond the default limit, as a
    // configuration file may allow.
    if (max_mapping_size < 200000)
        max_mapping_size = 200000;
    reset_machine(1);
    find_loaded_object_hook = find_loaded;
    int rc;
    if (!std::strcmp(argv[1], "run"))
        rc = cmd_run(argc, argv);
    else if (!std::strcmp(argv[1], "compile"))
        rc = cmd_compile(argc, argv);
    else if (!std::strcmp(argv[1], "memory"))
        rc = cmd_memory(argc, argv);
    else {
        std::fprintf(stderr, "lpc_bench: unknown command %s\n", argv[1]);
        rc = 2;
    }
    std::fflush(stdout);
    // Process exit releases everything; objects are not torn down here.
    std::_Exit(rc);
}
