// compiler/decl_shim.h - what the declaration code uses from the lexer, the
// program record, the efun table and the instruction set, gathered in one
// place so the rest of the compiler names it one way.
#pragma once

#include <cstdint>

#include "compiler/compile_file.h"

#include "compiler/ident.h"

#include "compiler/program.h"
#include "values/stralloc.h"
#include "vm/opcodes.h"
#include "efuns/efun_table.h"

#include "compiler/lex.h"

// Marks the innermost function-pointer context as using the object's
// globals or functions; object_use_marked() tells and forgets it.
void mark_object_use(const function_context_t* fc);
bool object_use_marked(const function_context_t* fc);

// The world: simul_efuns and the master object's override check.
int simul_efun_return_type(int index);
int simul_efun_index_of(const char* name);     // -1 when there is none
// Asks the master whether efun::name may be used; true when permitted.
bool master_valid_override(const char* file, const char* efun_name, const char* main_file);
