// save_sync_bench - the cost of durable saves.
//
// Saves a player-sized object (a mapping of 40 properties, a few arrays:
// about 2 KB of save text) N times into one directory, first with the new
// file and its directory synced before each save reports success (the
// default, "sync save files : 1"), then without ("sync save files : 0").
// Prints the mean time of one save in each mode and the ratio.
//
//   save_sync_bench [N [DIR]]     N defaults to 200; DIR to a scratch
//                                 directory under the working directory
//                                 (not /tmp, which may be a memory file
//                                 system where a sync costs nothing).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/debug_log.h"
#include "base/limits.h"
#include "base/rc.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/object.h"
#include "values/program.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/save_object.h"

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

object* make_player() {
    program_sizes s;
    s.num_own_vars = 1;
    program* p = allocate_program_block(s);
    p->file_name = make_shared_string("bench/player.c");
    p->var_names[0] = make_shared_string("props");
    p->var_types[0] = TYPE_MAPPING;
    p->num_vars_total = 1;
    object* ob = get_empty_object(1);
    ob->prog = p;
    ob->name = strdup("bench/player");
    mapping* m = allocate_mapping(40);
    char buf[64];
    for (int i = 0; i < 40; i++) {
        std::snprintf(buf, sizeof buf, "property_%02d", i);
        svalue key{T_STRING, STRING_SHARED, {.string = make_shared_string(buf)}};
        svalue* slot = find_for_insert(m, &key, 1);
        free_string_svalue(&key);
        array* a = allocate_array(3);
        a->item[0].u.number = i * 1000;
        std::snprintf(buf, sizeof buf, "a value of some length, number %d", i);
        a->item[1] = svalue{T_STRING, STRING_MALLOC, {.string = int_string_copy(buf)}};
        a->item[2] = svalue{T_REAL, 0, {.real = (float)i * 0.5f}};
        *slot = svalue{T_ARRAY, 0, {.arr = a}};
    }
    ob->variables[0] = svalue{T_MAPPING, 0, {.map = m}};
    return ob;
}

// Mean seconds of one save over n saves of ob.
double mean_save(object* ob, int n, int sync) {
    sync_save_files = sync;
    save_object(ob, "player", 0);   // warm the file and its directory entry
    double t0 = now();
    for (int i = 0; i < n; i++)
        if (!save_object(ob, "player", 0)) {
            std::fprintf(stderr, "save %d failed\n", i);
            std::exit(1);
        }
    return (now() - t0) / n;
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 200;
    if (n <= 0) n = 200;
    init_strings(65536);
    max_string_length = 200000;
    max_mapping_size = 1 << 20;
    max_array_size = 65535;
    max_cost = 1 << 30;
    debug_message_fp = std::fopen("/dev/null", "w");
    reset_machine(1);

    std::string dir;
    if (argc > 2) {
        dir = argv[2];
    } else {
        char tmpl[] = "save_sync_bench_XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        dir = tmpl;
    }
    if (chdir(dir.c_str()) != 0) return 1;

    object* ob = make_player();
    current_object = ob;
    error_context econ;
    if (!save_context(&econ)) return 1;
    double synced = 0, cached = 0;
    try {
        synced = mean_save(ob, n, 1);
        cached = mean_save(ob, n, 0);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        std::fprintf(stderr, "error: %s", last_error_message());
        return 1;
    }
    pop_context(&econ);
    sync_save_files = 1;
    long size = 0;
    if (FILE* f = std::fopen("player.o", "r")) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::fclose(f);
    }
    std::printf("%d saves of a %ld-byte save file in %s\n", n, size, dir.c_str());
    std::printf("%-36s %10.3f ms\n", "synced (file and directory)", synced * 1e3);
    std::printf("%-36s %10.3f ms\n", "not synced", cached * 1e3);
    std::printf("%-36s %10.1fx\n", "ratio", cached > 0 ? synced / cached : 0.0);
    if (argc <= 2) {
        std::remove("player.o");
        if (chdir("..") == 0) rmdir(dir.c_str());
    }
    return 0;
}
