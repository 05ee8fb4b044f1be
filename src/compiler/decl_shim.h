// compiler/decl_shim.h - what the declaration code uses from the lexer, the
// program record, the efun table and the instruction set, gathered in one
// place so the rest of the compiler names it one way.
#pragma once

#include <cstdint>

#include "compiler/compile_file.h"

#include "compiler/ident.h"

#include "values/program.h"
#include "values/stralloc.h"
#include "vm/opcodes.h"
#include "vm/efun_table.h"

#include "compiler/lex.h"

// Marks the innermost function-pointer context as using the object's
// globals or functions; object_use_marked() tells and forgets it.
void mark_object_use(const function_context_t* fc);
bool object_use_marked(const function_context_t* fc);

#include "world/simul_efun.h"

// Asks the master object whether efun::name may be used (the world's
// master code answers); true when permitted.
bool master_valid_override(const char* file, const char* efun_name, const char* main_file);
