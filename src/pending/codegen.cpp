// pending/codegen.cpp - weak stand-ins for what the compilation driver
// needs from the lexer, the world and saved binaries.  Each real
// definition replaces its stand-in at link time.
#include <map>
#include <string>

#include "compiler/compile_glue.h"
#include "vm/error.h"

#define PENDING __attribute__((weak))

PENDING object* find_object2(const char*) { return nullptr; }
PENDING program* glue_simul_efun_program() { return nullptr; }
PENDING int glue_define_global_init() { return -1; }
PENDING void glue_save_binary(program*, const char*, size_t, const char*, size_t) {}

// Parser state the driver resets (the grammar's compiler.cpp defines it).
struct tree_node;
PENDING tree_node* comp_trees[2] = {nullptr, nullptr};
PENDING int global_modifiers = 0;
PENDING void init_compiler_state() {}
PENDING void clean_compiler_state() {}

// Calls the LPC test runner needs from the interpreter.
struct object;
PENDING void call___INIT(object*) { error("call___INIT is not built yet"); }
