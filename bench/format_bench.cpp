// format_bench - saved objects and formatted output beside Python 3.
//
// Two pieces of work, each done by the driver and by the same Python 3
// process in one run:
//   - save and restore an object holding a mapping of 10,000 entries
//     (string keys, values an array of an int, a string and a real)
//     through a file; Python writes and reads the same dict with json;
//   - format a 1,000-row table, one sprintf per row ("%-20s|%8d|%10.2f\n");
//     Python uses str.format with the same layout.
// Each measurement is the best of several repetitions.  Run with the
// build's bench directory as working directory or anywhere writable: the
// files go to a scratch directory under /tmp.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/program.h"
#include "base/debug_log.h"
#include "base/limits.h"
#include "efuns/sprintf.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/save_object.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kRows = 1000;
constexpr int kReps = 7;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An object of a program with one saved variable, "data".
object* make_object() {
    program_sizes s;
    s.num_own_vars = 1;
    program* p = allocate_program_block(s);
    p->file_name = make_shared_string("bench/holder.c");
    p->var_names[0] = make_shared_string("data");
    p->var_types[0] = TYPE_MAPPING;
    p->num_vars_total = 1;
    object* ob = get_empty_object(1);
    ob->prog = p;
    ob->name = strdup("bench/holder");
    return ob;
}

mapping* make_mapping() {
    mapping* m = allocate_mapping(kEntries);
    char buf[64];
    for (int i = 0; i < kEntries; i++) {
        std::snprintf(buf, sizeof buf, "key_%05d", i);
        svalue key{T_STRING, STRING_SHARED, {.string = make_shared_string(buf)}};
        svalue* slot = find_for_insert(m, &key, 1);
        free_string_svalue(&key);
        array* a = allocate_array(3);
        a->item[0].u.number = i * 7 - 5000;
        std::snprintf(buf, sizeof buf, "name \"%d\"", i);
        a->item[1] = svalue{T_STRING, STRING_MALLOC, {.string = int_string_copy(buf)}};
        a->item[2] = svalue{T_REAL, 0, {.real = (float)i * 0.25f}};
        *slot = svalue{T_ARRAY, 0, {.arr = a}};
    }
    return m;
}

template <typename F>
double best_of(F f) {
    double best = 1e9;
    for (int r = 0; r < kReps; r++) {
        double t0 = now();
        f();
        double t = now() - t0;
        if (t < best) best = t;
    }
    return best;
}

struct python_times {
    double save = 0, restore = 0, table = 0;
    bool ok = false;
};

python_times run_python(const std::string& dir) {
    std::string script = R"PY(
import json, time
N, ROWS, REPS = 10000, 1000, 7
data = {"key_%05d" % i: [i * 7 - 5000, 'name "%d"' % i, i * 0.25] for i in range(N)}
path = DIR + "/py.json"
def best(f):
    b = 1e9
    for _ in range(REPS):
        t0 = time.perf_counter(); f(); b = min(b, time.perf_counter() - t0)
    return b
def save():
    with open(path + ".tmp", "w") as f: json.dump({"data": data}, f)
    import os; os.replace(path + ".tmp", path)
def restore():
    with open(path) as f: assert len(json.load(f)["data"]) == N
rows = [("row_%d" % i, i * 31, i / 7.0) for i in range(ROWS)]
def table():
    s = "".join("{:<20}|{:>8}|{:>10.2f}\n".format(*r) for r in rows)
    assert len(s) == ROWS * 41
print(best(save), best(restore), best(table))
)PY";
    std::string file = dir + "/bench.py";
    FILE* f = std::fopen(file.c_str(), "w");
    python_times t;
    if (!f) return t;
    std::fprintf(f, "DIR = %s\n%s", ("\"" + dir + "\"").c_str(), script.c_str());
    std::fclose(f);
    FILE* p = popen(("python3 " + file).c_str(), "r");
    if (!p) return t;
    t.ok = std::fscanf(p, "%lf %lf %lf", &t.save, &t.restore, &t.table) == 3;
    pclose(p);
    return t;
}

void row(const char* what, double ours, double python, bool have_python) {
    if (have_python)
        std::printf("%-34s %10.3f ms %10.3f ms %8.2fx\n", what, ours * 1e3, python * 1e3, ours / python);
    else
        std::printf("%-34s %10.3f ms %13s %9s\n", what, ours * 1e3, "-", "-");
}

}  // namespace

int main() {
    init_strings(65536);
    max_string_length = 200000;
    max_mapping_size = 1 << 20;
    max_array_size = 65535;
    max_cost = 1 << 30;
    debug_message_fp = std::fopen("/dev/null", "w");
    reset_machine(1);

    char tmpl[] = "/tmp/format_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    if (chdir(dir.c_str()) != 0) return 1;

    object* ob = make_object();
    ob->variables[0] = svalue{T_MAPPING, 0, {.map = make_mapping()}};
    current_object = ob;

    error_context econ;
    if (!save_context(&econ)) return 1;
    double t_save = 0, t_restore = 0, t_table = 0;
    size_t table_len = 0;
    try {
        t_save = best_of([&] { save_object(ob, "holder", 0); });
        t_restore = best_of([&] { restore_object(ob, "holder", 0); });
        if (ob->variables[0].type != T_MAPPING || ob->variables[0].u.map->count != (unsigned)kEntries) {
            std::fprintf(stderr, "restore lost entries\n");
            return 1;
        }
        // The rows' values sit on the stack as sprintf's arguments would.
        t_table = best_of([&] {
            std::string out;
            char name[32];
            for (int i = 0; i < kRows; i++) {
                std::snprintf(name, sizeof name, "row_%d", i);
                svalue args[3] = {{T_STRING, STRING_CONSTANT, {.string = name}},
                                  {T_NUMBER, 0, {.number = i * 31}},
                                  {T_REAL, 0, {.real = (float)(i / 7.0)}}};
                char* s = string_print_formatted("%-20s|%8d|%10.2f\n", 3, args);
                out.append(s, counted_strlen(s));
                free_malloced_string(s);
            }
            table_len = out.size();
        });
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        std::fprintf(stderr, "error: %s", last_error_message());
        return 1;
    }
    pop_context(&econ);
    if (table_len != (size_t)kRows * 41) {
        std::fprintf(stderr, "table has %zu bytes\n", table_len);
        return 1;
    }

    python_times py = run_python(dir);
    std::printf("%-34s %13s %13s %9s\n", "work (best of 7)", "driver", "python3", "ratio");
    row("save_object, 10,000-entry mapping", t_save, py.save, py.ok);
    row("restore_object, same file", t_restore, py.restore, py.ok);
    row("sprintf, 1,000-row table", t_table, py.table, py.ok);
    if (!py.ok) std::printf("(python3 did not run: its columns stay empty)\n");

    std::string cmd = "rm -rf '" + dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
