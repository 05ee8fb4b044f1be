// compiler/decl.cpp - local variables and their scopes, the definition of
// functions against earlier prototypes and inherited definitions, and
// classes.
//
// Locals: `locals_table` lists the names in scope (innermost last) with their
// slot; `type_of_locals` holds the type of every slot.  Slots are never
// reused inside one function.  An anonymous function gets fresh tables
// placed behind the enclosing function's entries (deactivate/reactivate).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/ident.h"
#include "compiler/lex.h"
#include "compiler/world_interface.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"
#include "compiler/trees.h"
#include "base/fatal.h"
#include "compiler/compile_file.h"

namespace {

// One name in scope. The slot differs from the position in locals_table once a block has closed:
// after a block with two locals ends, the next name can sit at position 0 yet gets slot 2.
struct local_name {
    ident_entry* ihe;
    int slot;
};

constexpr int LOCALS_CHUNK = 25;

std::vector<local_name> locals_table;    // all functions, enclosing first
std::vector<uint16_t> slot_types;        // all functions, enclosing first
// Positions and slot numbers used elsewhere count from these two bases, so the first parameter of
// a nested function is slot 0 again.
int locals_base = 0;                     // first entry of the current function
int slots_base = 0;

// Saved state of enclosing functions while an anonymous function is read.
struct saved_locals {
    // Only the bases and counters need saving; the enclosing entries themselves stay in the
    // tables, below the new bases.
    int locals_base, slots_base, current_number_of_locals, max_num_locals;
};
std::vector<saved_locals> saved_stack;

// type_of_locals is a raw pointer into slot_types, so it goes stale whenever the vector is resized
// or slots_base moves; each such change must be followed by this call.
void sync_type_pointer() {
    type_of_locals = slot_types.data() + slots_base;
}

// Guarantees space for one more slot and one more name, so it must run before either is added.
// With slots_base 20 and max_num_locals 5, 26 slots are needed and the table grows to 50.
void ensure_room() {
    // Tables grow in steps of 25 entries, as many as the nesting needs.
    size_t need_slots = static_cast<size_t>(slots_base + max_num_locals + 1);
    if (slot_types.size() < need_slots)
        slot_types.resize((need_slots + LOCALS_CHUNK - 1) / LOCALS_CHUNK * LOCALS_CHUNK);
    size_t need_names = static_cast<size_t>(locals_base + current_number_of_locals + 1);
    if (locals_table.size() < need_names)
        locals_table.resize((need_names + LOCALS_CHUNK - 1) / LOCALS_CHUNK * LOCALS_CHUNK);
    sync_type_pointer();
}

// The local number doubles as the flag for "has a local meaning", so dropping an identifier a
// second time leaves its meanings count alone.
void drop_local_meaning(ident_entry* ihe) {
    if (ihe->local != -1) {
        ihe->local = -1;
        if (ihe->meanings)
            ihe->meanings--;
    }
}

void warn_unused(ident_entry* ihe) {
    yywarnf("Unused local variable '%s'", ihe->name);
}

}  // namespace

uint16_t* type_of_locals = nullptr;
int max_num_locals = 0;
int current_number_of_locals = 0;

// Leaves the identifiers untouched: local numbers still set from an earlier run must have been
// dropped by clean_up_locals first.
void init_locals() {
    locals_table.assign(LOCALS_CHUNK, local_name{nullptr, 0});
    slot_types.assign(LOCALS_CHUNK, 0);
    locals_base = slots_base = 0;
    max_num_locals = current_number_of_locals = 0;
    saved_stack.clear();
    sync_type_pointer();
}

void reallocate_locals() {
    ensure_room();
}

// Reads the identifiers through the table, so they must still exist when this runs.
void clean_up_locals() {
    // Drop the local meanings of whatever is still in scope (a compilation
    // that stopped half-way through a function).
    for (int i = 0; i < locals_base + current_number_of_locals && i < static_cast<int>(locals_table.size()); i++)
        if (locals_table[i].ihe)
            drop_local_meaning(locals_table[i].ihe);
    locals_table.clear();
    slot_types.clear();
    locals_table.shrink_to_fit();
    slot_types.shrink_to_fit();
    saved_stack.clear();
    locals_base = slots_base = 0;
    max_num_locals = current_number_of_locals = 0;
    type_of_locals = nullptr;
}

// The 0 returned on failure is also the number of the first slot, so a caller learns of the
// failure only through the reported error.
int add_local_name(const char* name, int type) {
    // The limit counts slots, not names in scope. Two sibling blocks of 13 locals each fail on the
    // last one, although only 12 names are in scope at that moment.
    if (max_num_locals >= MAX_LOCAL_VARIABLES) {
        yyerror("Too many local variables");
        return 0;
    }
    // Has to come before type_of_locals is written, because growing the table can move it.
    ensure_room();
    ident_entry* ihe = find_or_add_ident(name, FOA_NEEDS_MALLOC);
    // An identifier counts its local meaning once, however many entries name it.
    if (ihe->local == -1)
        ihe->meanings++;
    int slot = max_num_locals++;
    ihe->local = static_cast<int16_t>(slot);
    locals_table[locals_base + current_number_of_locals++] = {ihe, slot};
    type_of_locals[slot] = static_cast<uint16_t>(type);
    return slot;
}

// The slot gets a type but no entry in locals_table, so it can't be looked up or reported as
// unused. It still keeps later parameters at their proper positions for define_new_function.
int add_local_slot(int type) {
    if (max_num_locals >= MAX_LOCAL_VARIABLES) {
        yyerror("Too many local variables");
        return 0;
    }
    ensure_room();
    int slot = max_num_locals++;
    type_of_locals[slot] = static_cast<uint16_t>(type);
    return slot;
}

// There is no range check: i must be below current_number_of_locals.
ident_entry* local_ident(int i) {
    return locals_table[locals_base + i].ihe;
}

// Works from the innermost name outwards and lowers only the name count. max_num_locals stays, so
// the slots remain taken until the function ends.
void pop_n_locals(int n) {
    if (n > current_number_of_locals)
        n = current_number_of_locals;
    while (n-- > 0) {
        local_name& ln = locals_table[locals_base + --current_number_of_locals];
        if (type_of_locals[ln.slot] & LOCAL_MOD_UNUSED)
            warn_unused(ln.ihe);
        drop_local_meaning(ln.ihe);
        ln.ihe = nullptr;
    }
}

// Unlike pop_n_locals this also resets max_num_locals, so a caller that needs the function's slot
// count must read it beforehand. Names of enclosing functions are not touched.
void free_all_local_names(bool warn) {
    while (current_number_of_locals > 0) {
        local_name& ln = locals_table[locals_base + --current_number_of_locals];
        if (warn && (type_of_locals[ln.slot] & LOCAL_MOD_UNUSED))
            warn_unused(ln.ihe);
        drop_local_meaning(ln.ihe);
        ln.ihe = nullptr;
    }
    current_number_of_locals = 0;
    max_num_locals = 0;
}

// The meanings counts are kept, since reactivate_current_locals restores the same local numbers.
// With 2 names in scope and 3 slots used, the nested function's names start 2 entries further on
// and its slots 3 further on.
void deactivate_current_locals() {
    for (int i = 0; i < current_number_of_locals; i++)
        locals_table[locals_base + i].ihe->local = -1;
    saved_stack.push_back({locals_base, slots_base, current_number_of_locals, max_num_locals});
    locals_base += current_number_of_locals;
    slots_base += max_num_locals;
    current_number_of_locals = max_num_locals = 0;
    // Besides making room, this points type_of_locals at the nested function's first slot.
    ensure_room();
}

void reactivate_current_locals() {
    // Must come before the bases are restored, because it finds the nested function's names
    // through them. It also clears their local numbers before the loop below gives a name used in
    // both functions its outer slot back.
    free_all_local_names(true);
    if (saved_stack.empty())
        return;
    saved_locals s = saved_stack.back();
    saved_stack.pop_back();
    locals_base = s.locals_base;
    slots_base = s.slots_base;
    current_number_of_locals = s.current_number_of_locals;
    max_num_locals = s.max_num_locals;
    sync_type_pointer();
    // Runs from outermost to innermost, so if a name occurs twice the inner slot wins.
    for (int i = 0; i < current_number_of_locals; i++) {
        local_name& ln = locals_table[locals_base + i];
        ln.ihe->local = static_cast<int16_t>(ln.slot);
    }
}

// Clearing the mark after the warning keeps pop_n_locals and free_all_local_names from reporting
// the same local again.
void clear_unused_marks_warning() {
    for (int i = 0; i < current_number_of_locals; i++) {
        local_name& ln = locals_table[locals_base + i];
        if (type_of_locals[ln.slot] & LOCAL_MOD_UNUSED) {
            warn_unused(ln.ihe);
            type_of_locals[ln.slot] &= ~LOCAL_MOD_UNUSED;
        }
    }
}

// ---------------------------------------------------------------------
// Functions.

namespace {

function_entry* own_entry(int n) {
    return area_items<function_entry>(A_FUNCTIONS) + n;
}

// The return type of an existing def, with class types of an inherited
// definition mapped to this compilation's classes.
int def_return_type(const function_def* d) {
    // An inherited def without an entry yields 0, which define_new_function takes as untyped and
    // so skips its comparisons.
    if (d->flags & FUNC_INHERITED) {
        if (!d->entry)
            return 0;
        return fix_class_type(d->entry->return_type, d->prog);
    }
    return own_entry(d->own_entry)->return_type;
}

int def_num_args(const function_def* d) {
    if (d->flags & FUNC_INHERITED)
        return d->entry ? d->entry->num_args : 0;
    return own_entry(d->own_entry)->num_args;
}

}  // namespace

// The result is null for an inherited def that has no entry.
function_entry* def_function_entry(const function_def* d) {
    if (d->flags & FUNC_INHERITED)
        return d->entry;
    return own_entry(d->own_entry);
}

// Checks the new declaration against any existing def of that name, then picks the function entry
// to fill, then overwrites the def. The parameters must already occupy slots 0 to num_arg - 1 when
// argument types are to be saved. A result of -1 does not imply that an error was reported.
int define_new_function(const char* name, int num_arg, int num_local, int flags, int type) {
    ident_entry* ihe = find_or_add_ident(name, FOA_GLOBAL_SCOPE | FOA_NEEDS_MALLOC);
    int num = ihe->function;
    bool had_def = num >= 0;
    if (had_def) {
        function_def* d = function_def_at(num);
        int F = d->flags;
        if (F & FUNC_ALIAS)
            fatal("Inconsistent aliasing of functions!\n");
        // The existing def is a full definition of this program and so is the new one.
        if (!(F & (FUNC_INHERITED | FUNC_UNDEFINED | FUNC_PROTOTYPE)) && !(flags & FUNC_PROTOTYPE)) {
            yyerrorf("Redeclaration of function %s.", name);
            return -1;
        }
        // Reported without returning, so the new definition still replaces the old one.
        if ((F & DECL_NOMASK) && !((F | flags) & (FUNC_UNDEFINED | FUNC_PROTOTYPE)))
            yyerrorf("Illegal to redefine 'nomask' function \"%s\"", name);
        // Types are compared only when one side is a prototype; a full definition overriding an
        // inherited one is not checked here.
        if (exact_types && ((F | flags) & FUNC_PROTOTYPE)) {
            int old_type = def_return_type(d);
            if (old_type) {
                if (def_num_args(d) != num_arg && !((F | flags) & FUNC_VARARGS))
                    yywarn("Number of arguments disagrees with previous definition.");
                if (!(F & FUNC_STRICT_TYPES))
                    yywarn("Called function not compiled with type testing.");
                if (!compatible_types(old_type, type)) {
                    std::string msg;
                    if (F & FUNC_INHERITED) {
                        msg = std::string("Function ") + name + " inherited from '/" +
                              (d->prog ? d->prog->file_name : "") + "' does not match ";
                    } else {
                        msg = std::string((F & FUNC_PROTOTYPE) ? "Previous function prototype "
                                                               : "Previous function declaration ") +
                              "for " + name + " does not match ";
                    }
                    msg += "current function in return type ";
                    warn_with_types(msg.c_str(), old_type, type, nullptr);
                }
            }
        }
        // A prototype doesn't displace a full definition, whether own or inherited. It has served
        // its purpose in the checks above.
        if ((flags & FUNC_PROTOTYPE) && !(F & (FUNC_UNDEFINED | FUNC_PROTOTYPE)))
            return -1;
    }
    if (pragmas & PRAGMA_WARNINGS)
        drop_overload_warnings(name);

    int entry_num;
    function_def* d;
    // An earlier prototype or undefined function keeps both its number and its entry. An inherited
    // def keeps its number but gets a new entry in this program.
    if (num >= 0 && !(function_def_at(num)->flags & FUNC_INHERITED)) {
        d = function_def_at(num);
        entry_num = d->own_entry;
    } else {
        entry_num = area_count<function_entry>(A_FUNCTIONS);
        function_entry* e = static_cast<function_entry*>(
            allocate_in_mem_block(A_FUNCTIONS, sizeof(function_entry)));
        std::memset(static_cast<void*>(e), 0, sizeof *e);
        e->name = make_shared_string(name);
        // Every function entry has one argument index at the same position, and 0xffff means that
        // no argument types are saved.
        uint16_t none = 0xffff;
        add_to_mem_block(A_ARGUMENT_INDEX, &none, sizeof none);
        if (num < 0) {
            // Identifiers hold def numbers in 16 signed bits; the index
            // space itself is checked again when the program is built.
            if (num_function_defs() >= 0x7fff) {
                yyerror("Too many functions");
                // Both areas shrink together to stay in step, and the name's reference is given
                // back, so the rejected function leaves nothing behind.
                mem_block[A_FUNCTIONS].current_size -= sizeof(function_entry);
                mem_block[A_ARGUMENT_INDEX].current_size -= sizeof(uint16_t);
                free_string(e->name);
                return -1;
            }
            num = new_function_def();
            if (ihe->function == -1)
                ihe->meanings++;
            ihe->function = static_cast<int16_t>(num);
        }
        d = function_def_at(num);
    }
    // The copy has to be taken before the fields below are overwritten. It carries the previous
    // alias pointer along, so older definitions stay reachable through the chain.
    if (had_def && (d->flags & FUNC_INHERITED)) {
        // The inherited definition goes on the alias list, so that indexes
        // compiled against it are redirected to this definition.  (An own
        // earlier declaration shares this entry: nothing to redirect.)
        function_def* old = static_cast<function_def*>(std::malloc(sizeof(function_def)));
        *old = *d;
        d->alias = old;
    }
    // Strictness is recorded per function so that a later redeclaration can warn about an untyped
    // predecessor.
    d->flags = static_cast<uint16_t>(flags | (exact_types ? FUNC_STRICT_TYPES : 0));
    d->inherit_num = 0;
    d->index = 0;
    d->prog = nullptr;
    d->entry = nullptr;
    d->own_entry = entry_num;

    function_entry* e = own_entry(entry_num);
    e->num_args = static_cast<uint8_t>(num_arg);
    e->num_locals = static_cast<uint8_t>(num_local);
    e->return_type = static_cast<uint16_t>(type);
    e->address = 0;
    e->calls = e->total_time = e->children_time = 0;

    if (exact_types && num_arg) {
        if (!(flags & FUNC_PROTOTYPE))
            clear_unused_marks_warning();
        // For two arguments with 7 types already stored, start is 7, the types go to 7 and 8, and
        // the function's index becomes 7.
        int start = area_count<uint16_t>(A_ARGUMENT_TYPES);
        for (int i = 0; i < num_arg; i++) {
            // The marks describe the local slot, not the parameter's type, and would upset later
            // type comparisons.
            uint16_t t = static_cast<uint16_t>(type_of_locals[i] & ~(LOCAL_MOD_UNUSED | LOCAL_MOD_REF));
            add_to_mem_block(A_ARGUMENT_TYPES, &t, sizeof t);
        }
        area_items<uint16_t>(A_ARGUMENT_INDEX)[entry_num] = static_cast<uint16_t>(start);
    }
    return num;
}

// Passes the strict flag itself, so it is set even when exact_types is 0 at this point.
int define_global_init() {
    return define_new_function("#global_init#", 0, 0, DECL_HIDDEN | FUNC_STRICT_TYPES, TYPE_VOID);
}

// ---------------------------------------------------------------------
// Classes.

int find_class_member(int which, const char* shared_name, int* type) {
    // A class's members are a contiguous run beginning at cd->index, and the result counts from
    // there. `which` must be a valid class number, as it isn't checked.
    class_def* cd = area_items<class_def>(A_CLASS_DEF) + which;
    class_member* cm = area_items<class_member>(A_CLASS_MEMBER) + cd->index;
    for (int i = 0; i < cd->size; i++) {
        // Compares pointers, not text, which works only because equal shared strings are the same
        // object.
        if (prog_string(cm[i].name) == shared_name) {
            if (type)
                *type = cm[i].type;
            return i;
        }
    }
    return -1;
}

static const char* class_name_of(int which) {
    class_def* cd = area_items<class_def>(A_CLASS_DEF) + which;
    return prog_string(cd->name);
}

int lookup_class_member(int which, const char* name, int* type) {
    // A name that isn't in the string table can't belong to any member, so the search is skipped.
    char* shared = findstring(name);
    int r = shared ? find_class_member(which, shared, type) : -1;
    if (r < 0)
        yyerrorf("Class '%s' has no member '%s'", class_name_of(which), name);
    return r;
}

// Sharing a name is fine as long as the member has the same index in each class. If it is 0 in one
// and 2 in another, a single error is reported; index and type come from the last class that
// matched.
int lookup_any_class_member(const char* name, int* type) {
    char* shared = findstring(name);
    int n = area_count<class_def>(A_CLASS_DEF);
    int found = -1;
    bool reported = false;
    for (int i = 0; shared && i < n; i++) {
        int t;
        int m = find_class_member(i, shared, &t);
        if (m < 0)
            continue;
        if (found >= 0 && found != m && !reported) {
            yyerrorf("More than one class in scope has member '%s'; use a cast to disambiguate", name);
            reported = true;
        }
        found = m;
        if (type)
            *type = t;
    }
    if (found < 0)
        yyerrorf("No class in scope has no member '%s'", name);
    return found;
}

int num_compiled_classes() {
    return area_count<class_def>(A_CLASS_DEF);
}
