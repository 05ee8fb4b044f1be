// compiler/lex_glue.cpp - the identifier meanings, pragmas and input calls
// that the compilation driver makes through compiler/compile_glue.h.
#include "compiler/compile_glue.h"
#include "compiler/ident.h"
#include "compiler/lex.h"

namespace {

// Both accessors share this mapping: 0 is function, 1 is global and other values are class_index.
// The returned pointer lets set_meaning store in place.
int16_t* meaning_slot(ident_entry* e, int which) {
    switch (which) {
    case 0: return &e->function;
    case 1: return &e->global;
    default: return &e->class_index;
    }
}

// A name without an entry gives -1. set_meaning treats a negative slot as no meaning, so callers
// test for a value below 0.
int get_meaning(const char* name, int which) {
    ident_entry* e = lookup_ident(name);
    return e ? *meaning_slot(e, which) : -1;
}

void set_meaning(const char* name, int which, int value) {
    ident_entry* e = find_or_add_ident(name, FOA_GLOBAL_SCOPE | FOA_NEEDS_MALLOC);
    int16_t* slot = meaning_slot(e, which);
    // e->meanings moves only when the slot changes sign, so this must run before the store below:
    // -1 to 4 adds one, 4 to 7 changes nothing, 7 to -1 takes one off.
    if (*slot < 0 && value >= 0) e->meanings++;
    else if (*slot >= 0 && value < 0) e->meanings--;
    *slot = static_cast<int16_t>(value);
}

}  // namespace

int glue_ident_function(const char* name) { return get_meaning(name, 0); }
void glue_set_ident_function(const char* name, int def) { set_meaning(name, 0, def); }
int glue_ident_global(const char* name) { return get_meaning(name, 1); }
void glue_set_ident_global(const char* name, int var) { set_meaning(name, 1, var); }
int glue_ident_class(const char* name) { return get_meaning(name, 2); }
void glue_set_ident_class(const char* name, int cls) { set_meaning(name, 2, cls); }

bool glue_pragma_warnings() { return pragmas & PRAGMA_WARNINGS; }
bool glue_pragma_optimize() { return pragmas & PRAGMA_OPTIMIZE; }
bool glue_pragma_save_binary() { return pragmas & PRAGMA_SAVE_BINARY; }
bool glue_pragma_save_types() { return pragmas & PRAGMA_SAVE_TYPES; }

void glue_start_new_file(int fd) { start_new_file(fd); }
void glue_end_new_file() { end_new_file(); }
void glue_free_unused_identifiers() { free_unused_identifiers(); }
