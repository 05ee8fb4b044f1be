// efuns/dump_prog.cpp - the dump_prog efun: a readable description of an
// object's program, written to a file of the mudlib.
//
// The text itself comes from vm/disassembler; this file picks the file
// (through the master's write permission) and keeps the program alive
// while it is written.
#include <cstdio>
#include <string>

#include "values/object.h"
#include "values/program.h"
#include "values/stack.h"
#include "vm/disassembler.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "world/simul_efun.h"

static program* program_of(const svalue* v) {
    if (v->type != T_OBJECT || !v->u.ob || (v->u.ob->flags & O_DESTRUCTED) || !v->u.ob->prog)
        error("No program for object.\n");
    return v->u.ob->prog;
}

// Writes the dump of prog to the file `name` (checked for writing by the
// master as "dumpallobj").  The master's answer may run LPC code that
// destructs the object, so the caller holds the program.
static void dump_prog(program* prog, const char* name, int flags) {
    const char* checked = check_valid_path(name, current_object, "dumpallobj", 1);
    if (!checked) error("Invalid path '%s' for writing.\n", name);
    std::string path = checked;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) error("Unable to open '/%s' for writing.\n", path.c_str());
    write_program_dump(f, prog, flags, simul_efun_name);
    std::fclose(f);
}

void f_dump_prog() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    program* prog = program_of(&args[0]);
    int flags = n >= 2 && args[1].type == T_NUMBER ? args[1].u.number : 0;
    std::string file = n >= 3 && args[2].type == T_STRING ? args[2].u.string : "/PROG_DUMP";
    pop_n_elems(n);
    // The argument held the object and so its program; the program is held
    // here instead while the master is asked, and released on every way
    // out, an error included.
    reference_prog(prog, "dump_prog");
    struct holder {
        program* p;
        ~holder() { free_prog(p); }
    } hold{prog};
    dump_prog(prog, file.c_str(), flags);
}
