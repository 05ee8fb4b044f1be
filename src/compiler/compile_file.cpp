// compiler/compile_file.cpp - the compilation driver: areas, the string
// table under construction, inheritance and the epilog that builds the
// finished program.
//
// All state of a compilation is global and is released on every way out:
// success, counted errors, an unloaded inherit, and an LPC error raised
// while compiling (a master apply can raise).  The last case is handled by
// a guard whose destructor runs during the unwind, so that the busy flag
// never stays set ("Object cannot be loaded during compilation." forever).
#include "compiler/compile_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/ident.h"
#include "compiler/generate.h"
#include "compiler/icode.h"
#include "compiler/lex.h"
#include "values/program.h"
#include "compiler/scratchpad.h"
#include "compiler/trees.h"
#include "compiler/world_interface.h"
#include "base/fatal.h"
#include "vm/efun_table.h"
#include "values/stralloc.h"
#include "vm/error.h"
#include "vm/opcodes.h"
#include "values/object.h"

// Turns one source file into a program. compile_file sets up the growable areas and runs the
// parser; inherit_program and the define functions, called meanwhile, append classes, variables,
// functions and strings to them. An area can move when it grows, so records refer to one another
// by index, and a pointer into an area is good only until that area next grows. epilog then
// settles the order of the functions, their final indexes and the code, and packs the areas into
// one block. What it takes over it blanks in the areas, and clean_parser releases the rest.
mem_area mem_block[NUMAREAS];
char* current_file = nullptr;
// One more than the string index of the file's name, as add_program_file returns it.
// close_line_segment records source lines under this id.
int current_file_id = 0;
void (*compile_test_hook)() = nullptr;
// Set when an inherit statement names a program that is not loaded; compile_file then returns
// null. The text comes from strdup.
char* inherit_file = nullptr;
bool global_variable_declared = false;
// Final function index by definition number. A definition without a final index also reads 0 here,
// so that case has to be ruled out with final_index_of, as the heart_beat lookup in epilog does.
uint16_t* comp_def_index_map = nullptr;
// From a position in the sorted own function table to the entry in A_FUNCTIONS; comp_sorted_funcs
// is the inverse map.
uint16_t* func_index_map = nullptr;
uint16_t* comp_sorted_funcs = nullptr;
// Count of the function indexes taken by inherited programs, and therefore the index of the first
// own function.
int comp_last_inherited = 0;

namespace {

// True while compile_file is at work. LPC code run in the middle of a compilation may ask for
// another load, which would overwrite the global areas; this flag turns the request away.
bool compiling = false;

}  // namespace

// ---------------------------------------------------------------------------
// Areas.

void init_areas() {
    // Old blocks are overwritten here, not freed, so the previous compilation must have gone
    // through free_areas.
    for (mem_area& a : mem_block) {
        a.block = static_cast<char*>(std::malloc(4096));
        if (!a.block)
            fatal("Out of memory.\n");
        a.current_size = 0;
        a.max_size = 4096;
    }
}

void free_areas() {
    for (mem_area& a : mem_block) {
        std::free(a.block);
        a = mem_area{};
    }
}

// Reserves size bytes at the end of an area and returns their address. The bytes are not cleared.
// realloc may move the block, so pointers and references into the same area must be fetched again
// after a call.
void* allocate_in_mem_block(int area, size_t size) {
    mem_area& a = mem_block[area];
    if (a.current_size + size > a.max_size) {
        // With 4000 of 4096 bytes used and 5000 more wanted, 9000 are needed and the capacity goes
        // 4096, 8192, 16384. An area without capacity starts from 4096.
        size_t cap = a.max_size ? a.max_size : 4096;
        while (cap < a.current_size + size)
            cap *= 2;
        char* p = static_cast<char*>(std::realloc(a.block, cap));
        if (!p)
            fatal("Out of memory.\n");
        a.block = p;
        a.max_size = cap;
    }
    void* at = a.block + a.current_size;
    a.current_size += size;
    return at;
}

void add_to_mem_block(int area, const void* data, size_t size) {
    // With size 0 nothing is copied or reserved, and data may be null.
    if (size)
        std::memcpy(allocate_in_mem_block(area, size), data, size);
}

// Returns the number of the new record, by which it is known until the end of the compilation. The
// record is cleared because the area hands out raw memory.
int new_function_def() {
    auto* d = static_cast<function_def*>(allocate_in_mem_block(A_FUNCTION_DEFS, sizeof(function_def)));
    *d = function_def{};
    return num_function_defs() - 1;
}

bool compilation_in_progress() { return compiling; }

// ---------------------------------------------------------------------------
// The string table under construction: shared strings in area 2, hashed by
// address into 256 buckets chained through area 14, use counts in area 15.

namespace {

// One bit for each bucket, set while the bucket has a chain. string_idx is not cleared between
// compilations, so an entry of it means something only while its bit is set.
uint8_t string_tags[32];
uint16_t string_idx[256];
constexpr uint16_t STRING_CHAIN_END = 0xffff;
// Lowest empty slot of the string table, or -1. Freeing a string must not shift the indexes of the
// others, so it leaves a hole that a later new string fills.
int freed_string = -1;

// Mixes two bytes of the address. An address ending in 0x12345678 gives 0x34 ^ 0x78 = 0x4c, bucket
// 76, whose tag is bit 4 of byte 9.
int string_bucket(const char* s) {
    uintptr_t a = reinterpret_cast<uintptr_t>(s);
    return static_cast<int>(((a >> 16) ^ a) & 0xff);
}

bool tag_set(int h) { return string_tags[h >> 3] & (1u << (h & 7)); }


int num_prog_strings() { return area_count<char*>(A_STRINGS); }

}  // namespace

void reset_prog_strings() {
    // Clearing the bits is enough to empty the hash, since a chain head is read only behind its
    // bit.
    std::memset(string_tags, 0, sizeof string_tags);
    freed_string = -1;
}

char* prog_string(int index) {
    if (index < 0 || index >= num_prog_strings())
        return nullptr;
    return area_items<char*>(A_STRINGS)[index];
}

// Returns the index of text, adding it or counting one more use. Equal texts share one address, so
// comparing pointers finds a duplicate. The table holds one reference for an entry, and the
// reference just taken is given back when the string is already there.
int store_prog_string(const char* text) {
    char* s = make_shared_string(text);
    int h = string_bucket(s);
    if (tag_set(h)) {
        for (int i = string_idx[h]; i != STRING_CHAIN_END; i = area_items<uint16_t>(A_STRING_NEXT)[i]) {
            if (area_items<char*>(A_STRINGS)[i] == s) {
                uint16_t& uses = area_items<uint16_t>(A_STRING_REFS)[i];
                if (uses != 0xffff)
                    uses++;   // saturates: such a string simply stays
                free_string(s);
                return i;
            }
        }
    }
    int idx;
    if (freed_string >= 0) {
        idx = freed_string;
        char** strs = area_items<char*>(A_STRINGS);
        int n = num_prog_strings();
        freed_string = -1;
        // The slot being filled was the lowest hole, so the next lowest can only lie above it. The
        // search has to run before s is stored, or at least start past idx as it does.
        for (int j = idx + 1; j < n; j++)
            if (!strs[j]) {
                freed_string = j;
                break;
            }
    } else {
        idx = num_prog_strings();
        // No slot is added at the limit, so the count stays there and the next new string reports
        // the error again. Index 0 is returned to give the caller a number that exists; the
        // counted error keeps the program from being used.
        if (idx >= static_cast<int>(PROG_MAX_STRINGS)) {
            // String indexes are 2-byte operands (and 0xffff ends a chain).
            if (idx == static_cast<int>(PROG_MAX_STRINGS))
                yyerror("Too many strings");
            free_string(s);
            return 0;
        }
        allocate_in_mem_block(A_STRINGS, sizeof(char*));
        allocate_in_mem_block(A_STRING_NEXT, sizeof(uint16_t));
        allocate_in_mem_block(A_STRING_REFS, sizeof(uint16_t));
    }
    area_items<char*>(A_STRINGS)[idx] = s;
    area_items<uint16_t>(A_STRING_REFS)[idx] = 1;
    // The new string becomes the head of its chain. When the bit is not set, string_idx[h] is a
    // leftover and must not be followed, so the chain ends at this string.
    area_items<uint16_t>(A_STRING_NEXT)[idx] = tag_set(h) ? string_idx[h] : STRING_CHAIN_END;
    string_idx[h] = static_cast<uint16_t>(idx);
    string_tags[h >> 3] |= static_cast<uint8_t>(1u << (h & 7));
    return idx;
}

// Takes back one use counted by store_prog_string. When the count reaches zero the string is
// unlinked from its chain, its reference is dropped and its slot becomes free.
void free_prog_string(int index) {
    int n = num_prog_strings();
    if (index < 0 || index >= n || !area_items<char*>(A_STRINGS)[index]) {
        yyerror("free_prog_string: index out of range.\n");
        return;
    }
    if (--area_items<uint16_t>(A_STRING_REFS)[index] > 0)
        return;
    char* s = area_items<char*>(A_STRINGS)[index];
    int h = string_bucket(s);
    uint16_t* next = area_items<uint16_t>(A_STRING_NEXT);
    int prev = -1;
    // Walks the chain with the predecessor in prev, because the links run one way and the entry
    // before index has to be joined to the one after it.
    int i = tag_set(h) ? string_idx[h] : STRING_CHAIN_END;
    while (i != STRING_CHAIN_END && i != index) {
        prev = i;
        i = next[i];
    }
    if (i == STRING_CHAIN_END) {
        yyerror("free_prog_string: string not in prog table.\n");
        return;
    }
    if (prev < 0)
        string_idx[h] = next[index];
    else
        next[prev] = next[index];
    // The head was removed and nothing followed it, so the bucket is empty. Its bit must go, or
    // the bucket would still pass for a used one.
    if (string_idx[h] == STRING_CHAIN_END && prev < 0)
        string_tags[h >> 3] &= static_cast<uint8_t>(~(1u << (h & 7)));
    free_string(s);
    area_items<char*>(A_STRINGS)[index] = nullptr;
    // The last slot is cut off in three areas at once, as they are indexed alike and must keep the
    // same length. An empty slot just below is not cut: with slots 0 to 4 and slot 3 empty,
    // freeing 4 leaves four slots and freed_string at 3.
    if (index == n - 1) {
        mem_block[A_STRINGS].current_size -= sizeof(char*);
        mem_block[A_STRING_NEXT].current_size -= sizeof(uint16_t);
        mem_block[A_STRING_REFS].current_size -= sizeof(uint16_t);
        if (freed_string >= index)
            freed_string = -1;
    } else if (freed_string < 0 || index < freed_string) {
        freed_string = index;
    }
}

// Names of included files also go, with their zero byte, into the list handed on for a saved
// binary; the main file is left out of it. The returned id is the string index plus one, so string
// 0 gives id 1.
int add_program_file(const char* name, bool is_main_file) {
    int idx = store_prog_string(name);
    if (!is_main_file)
        add_to_mem_block(A_INCLUDES, name, std::strlen(name) + 1);
    return idx + 1;
}

// ---------------------------------------------------------------------------
// Overload warnings, queued while inherits are merged and reported at the
// end of a successful parse unless the file defines the function itself.

namespace {

struct overload_warning {
    std::string function;
    std::string text;
};
std::vector<overload_warning> overload_warnings;

}  // namespace

void drop_overload_warnings(const char* name) {
    std::erase_if(overload_warnings, [name](const overload_warning& w) { return w.function == name; });
}

// ---------------------------------------------------------------------------
// Modifiers of inherited items.

uint16_t combine_inherit_modifiers(uint16_t x, uint16_t m, bool is_function) {
    // x holds the modifiers of the inherited item, m those of the inherit statement. Public on
    // either side decides the access. Otherwise a side without access bits yields to the other,
    // and of two that are set the numerically smaller value is taken.
    bool was_private = x & DECL_PRIVATE;
    if (is_function && was_private)
        x = static_cast<uint16_t>((x & ~DECL_PRIVATE) | DECL_HIDDEN);
    uint16_t result;
    if ((x | m) & DECL_PUBLIC) {
        result = static_cast<uint16_t>(((x | m) & ~DECL_ACCESS) | DECL_PUBLIC);
    } else {
        uint16_t vx = x & DECL_ACCESS, vm = m & DECL_ACCESS;
        uint16_t vis = !vx ? vm : !vm ? vx : std::min(vx, vm);
        result = static_cast<uint16_t>(((x | m) & ~DECL_ACCESS) | vis);
    }
    // For a variable the hidden mark is applied last, so even a public inherit leaves a private
    // variable hidden.
    if (!is_function && was_private)
        result = static_cast<uint16_t>((result & ~DECL_ACCESS) | DECL_HIDDEN);
    // The other modifiers of both sides were OR-ed together, so the bit that does not apply to
    // this kind of item is taken out here.
    if (is_function)
        result &= static_cast<uint16_t>(~DECL_NOSAVE);
    else
        result &= static_cast<uint16_t>(~MOD_KEYWORD_VARARGS);
    return result;
}

// ---------------------------------------------------------------------------
// Classes.

uint16_t fix_class_type(uint16_t type, program* prog) {
    // A class number counts within one program, so it is translated by way of the class name. If
    // class 2 of prog is known here as class 5, the index bits change from 2 to 5 and the rest of
    // the type stays.
    if (!(type & TYPE_MOD_CLASS))
        return type;
    int idx = type & CLASS_INDEX_MASK;
    if (idx >= prog->num_classes)
        return type;
    const char* name = prog->strings[prog->classes[idx].name];
    int here = ident_class(name);
    // copy_structures must have run for prog before this. After a counted error the class may be
    // absent because that copy gave up, and the type is returned unchanged. Without an error the
    // tables contradict each other and the driver stops.
    if (here < 0) {
        if (num_parse_error > 0)
            return type;
        fatal("Cannot find class %s (%s,%d).\n", name, current_file ? current_file : "",
              current_absolute_line());
    }
    return static_cast<uint16_t>((type & ~CLASS_INDEX_MASK) | here);
}

void copy_structures(program* prog) {
    int have = area_count<class_def>(A_CLASS_DEF);
    // Counts the classes of prog as if they were all new. The test comes before the first one is
    // added, so a refused program leaves the class areas as they were.
    if (have + prog->num_classes > 63) {
        yyerror("Too many classes, max is 62.\n");
        return;
    }
    for (int c = 0; c < prog->num_classes; c++) {
        const class_def& cd = prog->classes[c];
        const char* name = prog->strings[cd.name];
        int here = ident_class(name);
        if (here < 0) {
            here = area_count<class_def>(A_CLASS_DEF);
            // The name is registered before the members are copied, so that a member whose type is
            // this very class can be resolved by fix_class_type.
            set_ident_class(name, here);
            class_def nd{};
            nd.name = static_cast<uint16_t>(store_prog_string(name));
            nd.size = cd.size;
            nd.index = static_cast<uint16_t>(area_count<class_member>(A_CLASS_MEMBER));
            add_to_mem_block(A_CLASS_DEF, &nd, sizeof nd);
            for (int m = 0; m < cd.size; m++) {
                const class_member& cm = prog->class_members[cd.index + m];
                class_member nm{};
                nm.name = static_cast<uint16_t>(store_prog_string(prog->strings[cm.name]));
                nm.type = fix_class_type(cm.type, prog);
                add_to_mem_block(A_CLASS_MEMBER, &nm, sizeof nm);
            }
            continue;
        }
        // A class of this name exists already, and the two definitions must match in size, member
        // types and member names. The reference stays valid because this path adds nothing to the
        // class areas.
        const class_def& mine = area_items<class_def>(A_CLASS_DEF)[here];
        if (mine.size != cd.size) {
            std::string msg = std::string("Definitions of class '") + name + "' differ in size.";
            yyerror(msg.c_str());
            continue;
        }
        for (int m = 0; m < cd.size; m++) {
            const class_member& theirs = prog->class_members[cd.index + m];
            const class_member& ours = area_items<class_member>(A_CLASS_MEMBER)[mine.index + m];
            // Types are compared after translation, since the two programs may number the same
            // class differently. The names are shared strings, so different pointers mean
            // different texts.
            if (fix_class_type(theirs.type, prog) != ours.type ||
                prog->strings[theirs.name] != prog_string(ours.name)) {
                std::string msg = std::string("Definitions of class '") + name + "' disagree.";
                yyerror(msg.c_str());
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Globals.

int define_variable(const char* name, uint16_t type) {
    // The new variable's number is the count of those before it, inherited ones included, and is
    // returned even after an error. A repeated name still gets a slot of its own, because the
    // variables of an inherited program must keep their layout.
    int n = num_variable_defs();
    int existing = ident_global(name);
    // Callers pass shared strings: an inherited program's names, or the
    // name define_new_variable has just shared.
    char* shared = const_cast<char*>(name);
    if (existing < 0) {
        set_ident_global(name, n);
        if (n > 255)
            yyerror("Too many global variables");
    } else {
        variable_def* old = variable_def_at(existing);
        std::string msg = std::string("Redeclaration of global variable '") + name + "'.";
        yywarn(msg.c_str());
        if (old->type & DECL_NOMASK) {
            std::string e = std::string("Illegal to redefine 'nomask' variable \"") + name + "\"";
            yyerror(e.c_str());
        }
        if (!(old->type & DECL_NOSAVE))
            type |= DECL_NOSAVE;
        // A hidden newcomer leaves the name with the older variable. Otherwise the name means the
        // new one from here on.
        if (!(type & DECL_HIDDEN))
            set_ident_global(name, n);
    }
    variable_def d{shared, type};
    add_to_mem_block(A_VAR_TEMP, &d, sizeof d);
    return n;
}

int define_new_variable(const char* name, uint16_t type) {
    // From now on inherit_program refuses, which keeps inherited variables ahead of the file's own
    // in the numbering.
    global_variable_declared = true;
    // This reference goes into A_VAR_NAME and passes from there to the program, or is dropped by
    // clean_parser.
    char* shared = make_shared_string(name);
    int n = define_variable(shared, type);
    variable_def_at(n)->name = shared;
    // A_VAR_NAME and A_VAR_TYPE hold the file's own variables, whereas A_VAR_TEMP, filled by
    // define_variable, holds the inherited ones as well.
    add_to_mem_block(A_VAR_NAME, &shared, sizeof shared);
    add_to_mem_block(A_VAR_TYPE, &type, sizeof type);
    return n;
}

namespace {

// Goes depth first: the variables of prog's inherits, then its own, which is the order prog itself
// numbered them in. If prog inherits programs with 3 and 2 variables and has 4 of its own, they
// take 0 to 2, 3 to 4 and 5 to 8, counted from its variable_offset.
void copy_variables(program* prog, uint16_t mods) {
    for (int i = 0; i < prog->num_inherits; i++) {
        const inherit_entry& ie = prog->inherits[i];
        uint16_t m = ie.modifiers;
        uint16_t combined;
        // A private inherit inside prog passes hidden down to the next level, in place of the
        // access of the statement being compiled.
        if (m & DECL_PRIVATE)
            combined = static_cast<uint16_t>((mods & ~DECL_ACCESS) | DECL_HIDDEN);
        else
            combined = combine_inherit_modifiers(m, mods, false);
        copy_variables(ie.prog, combined);
    }
    for (int i = 0; i < prog->num_own_vars; i++) {
        uint16_t t = prog->var_types[i];
        uint16_t mod_bits = combine_inherit_modifiers(t & DECL_MODS, mods, false);
        uint16_t type = static_cast<uint16_t>(fix_class_type(t & ~DECL_MODS, prog) | mod_bits);
        define_variable(prog->var_names[i], type);
    }
}

// ---------------------------------------------------------------------------
// Functions.

constexpr uint16_t NOT_REAL = FUNC_UNDEFINED | FUNC_PROTOTYPE;

uint16_t private_to_hidden(uint16_t f) {
    if (f & DECL_PRIVATE)
        f = static_cast<uint16_t>((f & ~DECL_PRIVATE) | DECL_HIDDEN);
    return f;
}

const char* program_name(const program* p) { return p && p->file_name ? p->file_name : ""; }

// The program of the inherit entry `n` of this compilation.
program* inherit_prog(int n) { return area_items<inherit_entry>(A_INHERITS)[n].prog; }

// Resolves index i of P to its defining program and entry.
void resolve_index(program* p, unsigned i, program** def_prog, function_entry** entry) {
    const program* d = nullptr;
    const function_entry* e = find_func_entry(p, i, &d);
    *def_prog = const_cast<program*>(d);
    *entry = const_cast<function_entry*>(e);
}

// Describes function i of the inherited program in r. The alias link is left untouched, so the
// caller has to set it; own_entry -1 marks that A_FUNCTIONS holds nothing for it.
void fill_inherited(function_def* r, int inherit_num, unsigned i, program* d, function_entry* e,
                    uint16_t n_flags, uint16_t mods) {
    r->inherit_num = static_cast<uint16_t>(inherit_num);
    r->index = static_cast<uint16_t>(i);
    r->prog = d;
    r->entry = e;
    r->own_entry = -1;
    uint16_t f = combine_inherit_modifiers(private_to_hidden(n_flags), mods, true);
    r->flags = static_cast<uint16_t>((f | FUNC_INHERITED) & ~DECL_NOSAVE);
}

// Separate heap records, unlike the definitions in the area, so pointers to them survive its
// growth. free_alias_lists releases them.
function_def* new_alias_record() {
    auto* r = static_cast<function_def*>(std::calloc(1, sizeof(function_def)));
    if (!r)
        fatal("Out of memory.\n");
    return r;
}

// Copies P's function index space (less its global initialiser) through
// inherit entry `inherit_num`; returns P's initialiser index or -1.
int copy_functions(program* p, int inherit_num, uint16_t mods) {
    unsigned total = num_function_indexes(p);
    int init_index = -1;
    // The global initialiser has the last index, so shortening the count leaves it out. It must
    // not be merged by name like other functions, since each program's initialiser has to run;
    // inherit_program adds a call to it.
    if (global_init_entry(p)) {
        total--;
        init_index = static_cast<int>(total);
    }
    for (unsigned i = 0; i < total; i++) {
        program* d;
        function_entry* e;
        resolve_index(p, i, &d, &e);
        uint16_t raw = p->func_flags[i];
        uint16_t n = raw;
        // An alias entry holds its target's index in place of flags. If index 3 is an alias of 7,
        // n becomes the flags of 7 plus FUNC_ALIAS, so the tests below see the modifiers of the
        // real function.
        if (raw & FUNC_ALIAS)
            n = static_cast<uint16_t>(p->func_flags[raw & FUNC_ALIAS_MASK] | FUNC_ALIAS);
        const char* name = e->name;
        int defn = ident_function(name);
        if (defn < 0) {
            defn = new_function_def();
            function_def* fd = function_def_at(defn);
            fill_inherited(fd, inherit_num, i, d, e, n, mods);
            fd->alias = nullptr;
            set_ident_function(name, defn);
            continue;
        }
        function_def* fd = function_def_at(defn);
        uint16_t f = fd->flags;
        // Prototypes, undefined functions and aliases do not count as a redefinition on either
        // side.
        if ((f & DECL_NOMASK) && !((f | n) & (FUNC_ALIAS | NOT_REAL))) {
            std::string msg = std::string("Illegal to redefine 'nomask' function \"") + name + "\"";
            yyerror(msg.c_str());
        }
        // A clash is worth a warning when both functions are inherited, visible and have bodies.
        // The present holder of the name is in fd, the newcomer in d and e.
        if ((pragmas & PRAGMA_WARNINGS) &&
            !((f | n) & (FUNC_ALIAS | DECL_PRIVATE | DECL_HIDDEN | NOT_REAL)) && (f & FUNC_INHERITED)) {
            std::string w = std::string(name) + "() inherited from both /" + program_name(d);
            if (p != d)
                w += std::string(" (via /") + program_name(p) + ")";
            w += std::string(" and /") + program_name(fd->prog);
            program* via = inherit_prog(fd->inherit_num);
            if (via != fd->prog)
                w += std::string(" (via /") + program_name(via) + ")";
            w += std::string("; using the definition in /") + program_name(p) + ".";
            overload_warnings.push_back({name, w});
        }
        // The newcomer takes the name in three cases: the holder is an alias; the newcomer is a
        // real function and the holder is inherited or has no body; or neither has a body and the
        // holder is inherited. A function the file has already defined itself therefore keeps its
        // name.
        bool new_wins = (f & FUNC_ALIAS) ||
                        (!(n & FUNC_ALIAS) && !(n & NOT_REAL) && (f & (FUNC_INHERITED | NOT_REAL))) ||
                        ((n & NOT_REAL) && (f & NOT_REAL) && (f & FUNC_INHERITED));
        // The loser stays on the alias list, because its index in the inherited program still has
        // to lead somewhere. Say f is index 2 of two inherits with offsets 0 and 10: the second
        // wins with final index 12, and epilog later sets the flags of index 2 to 12 | FUNC_ALIAS.
        function_def* rec = new_alias_record();
        if (new_wins) {
            // The holder was the file's own declaration. ADDRESS_MAX marks its entry so that
            // epilog sorts it to the end and cuts it off.
            if (!(f & FUNC_INHERITED) && fd->own_entry >= 0)
                area_items<function_entry>(A_FUNCTIONS)[fd->own_entry].address = ADDRESS_MAX;
            *rec = *fd;
            rec->alias = fd->alias;
            fd->alias = rec;
            fill_inherited(fd, inherit_num, i, d, e, n, mods);
        } else {
            fill_inherited(rec, inherit_num, i, d, e, n, mods);
            rec->alias = fd->alias;
            fd->alias = rec;
        }
    }
    return init_index;
}

}  // namespace

// Merges a loaded program into this compilation and returns false. True means nothing was merged:
// the statement came too late, the function index space is full, or the program is not loaded and
// inherit_file names it.
bool inherit_program(const char* file_name, int modifiers) {
    uint16_t mods = static_cast<uint16_t>(modifiers | global_modifiers);
    if (!(mods & DECL_ACCESS))
        mods |= DECL_VISIBLE;
    if (global_variable_declared) {
        yyerror("Illegal to inherit after defining global variables.");
        return true;
    }
    // The name as the object table keeps it: no leading "/", no ".c".
    std::string name = file_name;
    while (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
        name.resize(name.size() - 2);
    object* ob = find_loaded_object(name.c_str());
    if (!ob || !ob->prog) {
        // The loader normalises the name, loads that file and compiles
        // this one again.
        std::free(inherit_file);
        inherit_file = strdup(file_name);
        return true;
    }
    program* p = ob->prog;
    int ninh = area_count<inherit_entry>(A_INHERITS);
    inherit_entry ie{};
    unsigned offset = 0;
    if (ninh > 0) {
        const inherit_entry& last = area_items<inherit_entry>(A_INHERITS)[ninh - 1];
        // Function indexes of inherits follow one another in the order of the statements. If the
        // last one starts at 10 and spans 25, this one starts at 35.
        offset = last.function_offset + inherited_index_span(last.prog);
    }
    // Function indexes are 2-byte operands and alias targets have 15 bits.
    if (offset + inherited_index_span(p) > PROG_MAX_FUNCTION_INDEXES) {
        yyerror("Too many functions");
        return true;
    }
    ie.function_offset = static_cast<uint16_t>(offset);
    // Taken before copy_variables runs, so it is the number of p's first variable.
    ie.variable_offset = static_cast<uint16_t>(num_variable_defs());
    ie.modifiers = mods;
    ie.prog = p;
    // Held from here on, not only once the program is built: LPC code run
    // during the compilation (a master apply) could destruct the object
    // and free the program that the copied names and entries point into.
    reference_prog(p, "inheritance");
    // The entry has to be in the area before copy_functions, which can look up this very entry
    // through inherit_prog when a name occurs twice within p.
    add_to_mem_block(A_INHERITS, &ie, sizeof ie);

    // Classes come first: the variable types copied next are translated by class name, and a class
    // not yet known here would be fatal.
    copy_structures(p);
    copy_variables(p, mods);
    int init_index = copy_functions(p, ninh, mods);
    // p's variables get their initial values from a call to its initialiser, placed in the
    // initialiser of this program. The result of the call is not wanted, so it is popped.
    if (init_index >= 0) {
        tree_node* args = new_expr_list();
        tree_node* call = new_node_no_line();
        call->kind = NODE_INHERITED_CALL;
        call->v.number = OP_CALL_INHERITED;
        // The inherit number sits in the upper half and the function index within p in the lower.
        // Inherit 2 with index 5 gives 0x20005.
        call->l.number = static_cast<int32_t>((static_cast<uint32_t>(ninh) << 16) | static_cast<uint32_t>(init_index));
        call->r.expr = args;
        call->type = TYPE_ANY;
        tree_node* pop = make_unary_node(OP_POP, call, TYPE_VOID);
        pop->kind = NODE_UNARY;
        // Appended to what is there already, so inherited initialisers run in the order of the
        // inherit statements.
        comp_trees[TREE_INIT] = make_sequence_node(comp_trees[TREE_INIT], pop);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Links for the code generator.

void set_function_address(int def, int address) {
    if (def < 0 || def >= num_function_defs())
        return;
    // An inherited function has its code in another program, and there is no entry here to receive
    // an address.
    function_def* fd = function_def_at(def);
    if (fd->flags & FUNC_INHERITED || fd->own_entry < 0)
        return;
    area_items<function_entry>(A_FUNCTIONS)[fd->own_entry].address = static_cast<uint16_t>(address);
}

int efun_max_args(int code) {
    // A code outside the table gets -1, the same value that marks an efun without an upper limit.
    if (code < 0 || code >= NUM_INSTRS)
        return -1;
    return instrs[code].max_args;
}

int efun_code_of_row(int row) {
    if (row < 0 || row >= NUM_EFUN_ROWS)
        return 0;
    return predefs[row].code;
}

bool pragma_optimize() { return pragmas & PRAGMA_OPTIMIZE; }
bool pragma_save_binary() { return pragmas & PRAGMA_SAVE_BINARY; }

void ins_switch_number_key(int32_t value) { ins_int(static_cast<uint32_t>(value)); }
void ins_switch_string_key(int string_index) { ins_int(static_cast<uint32_t>(string_index)); }

void close_line_segment() {
    int lines = current_line - current_line_saved;
    if (lines > 0)
        save_file_info(current_file_id, lines);
    current_line_saved = current_line;
}

// ---------------------------------------------------------------------------
// The compilation.

namespace {

void free_alias_lists() {
    int n = num_function_defs();
    for (int i = 0; i < n; i++) {
        function_def* r = function_def_at(i)->alias;
        while (r) {
            function_def* next = r->alias;
            std::free(r);
            r = next;
        }
        function_def_at(i)->alias = nullptr;
    }
}

void free_maps() {
    std::free(comp_def_index_map);
    std::free(func_index_map);
    std::free(comp_sorted_funcs);
    comp_def_index_map = func_index_map = comp_sorted_funcs = nullptr;
}

// Releases every reference and block of a compilation that did not become
// a program (the areas still own their strings and names).
void clean_parser() {
    // The lists hang on records in A_FUNCTION_DEFS and have to go before free_areas. The loops
    // after this free what is still found in the areas; epilog has nulled the names and zeroed the
    // sizes of what the program took over, so nothing is released twice.
    free_alias_lists();
    int nf = area_count<function_entry>(A_FUNCTIONS);
    for (int i = 0; i < nf; i++) {
        char*& nm = area_items<function_entry>(A_FUNCTIONS)[i].name;
        if (nm)
            free_string(nm);
        nm = nullptr;
    }
    int ns = num_prog_strings();
    for (int i = 0; i < ns; i++) {
        char* s = area_items<char*>(A_STRINGS)[i];
        if (s)
            free_string(s);
    }
    int nv = area_count<char*>(A_VAR_NAME);
    for (int i = 0; i < nv; i++)
        free_string(area_items<char*>(A_VAR_NAME)[i]);
    // Gives back the references inherit_program took, unless epilog has passed them to the
    // program.
    int ni = area_count<inherit_entry>(A_INHERITS);
    for (int i = 0; i < ni; i++)
        free_prog(area_items<inherit_entry>(A_INHERITS)[i].prog);
    free_areas();
    free_maps();
    release_tree();
    clean_compiler_state();
    scratch_destroy();
    free_unused_identifiers();
    overload_warnings.clear();
}

// Releases the parser's state and the file name, and ends the compilation.
void end_compilation() {
    // Used on the normal way out and by the guard alike. current_file is already null when the
    // program has taken the name. The busy flag falls last, once the shared state is free for
    // another compilation.
    clean_parser();
    end_new_file();
    if (current_file) {
        free_string(current_file);
        current_file = nullptr;
    }
    compiling = false;
}

// Runs clean-up when the compilation is left by an LPC error.
struct compilation_guard {
    bool active = true;
    ~compilation_guard() {
        if (active)
            end_compilation();
    }
};

bool name_begins_with_hash(const function_entry& e) { return e.name && e.name[0] == '#'; }

// Order of the own function table: ordinary names by their text (the same
// order in every run, so a saved binary keeps its function indexes), then "#"
// names, then entries replaced by inherited definitions (to be cut).
int func_group(const function_entry& e) {
    if (e.address == ADDRESS_MAX)
        return 2;
    return name_begins_with_hash(e) ? 1 : 0;
}

bool compare_funcs(const function_entry& a, const function_entry& b) {
    int ga = func_group(a), gb = func_group(b);
    if (ga != gb)
        return ga < gb;
    if (ga == 0)
        return std::strcmp(a.name, b.name) < 0;
    // Entries of the other groups count as equal, and the stable sort leaves them in the order
    // they were defined.
    return false;
}

int final_index_of(const function_def* d, int kept) {
    // Gives a definition its index in the finished program, or -1 when it has none. For own
    // functions comp_sorted_funcs and comp_last_inherited must be set, which epilog does in steps
    // 9 and 10. With 20 inherited indexes, the own function at sorted position 3 gets 23.
    if (d->flags & FUNC_INHERITED) {
        if (d->inherit_num >= area_count<inherit_entry>(A_INHERITS))
            return -1;
        return area_items<inherit_entry>(A_INHERITS)[d->inherit_num].function_offset + d->index;
    }
    if (d->own_entry < 0 || d->own_entry >= area_count<function_entry>(A_FUNCTIONS))
        return -1;
    // Positions from kept upward belong to entries that are cut from the table.
    int pos = comp_sorted_funcs[d->own_entry];
    if (pos >= kept)
        return -1;
    return comp_last_inherited + pos;
}

size_t round8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

program* epilog() {
    // Step 8: the global initialiser function.
    tree_node* init_function = nullptr;
    // The initialiser is defined before the own entries are counted and sorted, as it needs an
    // index like any other function. Without anything to initialise there is no such function.
    if (comp_trees[TREE_INIT]) {
        tree_node* ret = new_node_no_line();
        ret->kind = NODE_RETURN;
        comp_trees[TREE_INIT] = make_sequence_node(comp_trees[TREE_INIT], ret);
        int def = define_global_init();
        if (def >= 0) {
            init_function = new_node_no_line();
            init_function->kind = NODE_FUNCTION;
            init_function->v.number = def;
            init_function->l.number = 0;
            init_function->r.expr = comp_trees[TREE_INIT];
        }
    }

    // Step 9: sort the own entries.
    int nfun = area_count<function_entry>(A_FUNCTIONS);
    // This pointer is used again when the functions are copied into the program, so A_FUNCTIONS
    // must not grow from here on. Addresses set during code generation arrive in the same entries.
    function_entry* funcs = area_items<function_entry>(A_FUNCTIONS);
    // One element more than needed, so that a file without functions does not ask for an empty
    // block.
    func_index_map = static_cast<uint16_t*>(std::calloc(nfun + 1, sizeof(uint16_t)));
    comp_sorted_funcs = static_cast<uint16_t*>(std::calloc(nfun + 1, sizeof(uint16_t)));
    std::vector<int> order(nfun);
    for (int i = 0; i < nfun; i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [funcs](int a, int b) { return compare_funcs(funcs[a], funcs[b]); });
    // The entries to cut are at the end after the sort. With "b", "#x", "a" and a replaced "c" as
    // entries 0 to 3, order is 2, 0, 1, 3 and kept is 3. func_index_map equals order, and
    // comp_sorted_funcs becomes 1, 2, 0, 3.
    int kept = nfun;
    while (kept > 0 && funcs[order[kept - 1]].address == ADDRESS_MAX)
        kept--;
    for (int i = 0; i < nfun; i++) {
        func_index_map[i] = static_cast<uint16_t>(order[i]);
        comp_sorted_funcs[order[i]] = static_cast<uint16_t>(i);
    }

    // Step 10: the inherited part of the index space.
    int ninh = area_count<inherit_entry>(A_INHERITS);
    comp_last_inherited = 0;
    if (ninh) {
        const inherit_entry& last = area_items<inherit_entry>(A_INHERITS)[ninh - 1];
        comp_last_inherited = last.function_offset + static_cast<int>(inherited_index_span(last.prog));
    }
    long total_indexes = static_cast<long>(comp_last_inherited) + kept;
    if (total_indexes > static_cast<long>(PROG_MAX_FUNCTION_INDEXES)) {
        yyerror("Too many functions");
        return nullptr;
    }

    // Step 11: final indexes and flags.
    int ndefs = num_function_defs();
    comp_def_index_map = static_cast<uint16_t*>(std::calloc(ndefs + 1, sizeof(uint16_t)));
    std::vector<uint16_t> prog_flags(static_cast<size_t>(total_indexes) + 1, 0);
    for (int i = 0; i < ndefs; i++) {
        function_def* d = function_def_at(i);
        int idx = final_index_of(d, kept);
        // The map keeps its 0 for such a definition.
        if (idx < 0)
            continue;
        comp_def_index_map[i] = static_cast<uint16_t>(idx);
        if (d->flags & FUNC_INHERITED && d->flags & FUNC_ALIAS)
            fatal("Aliasing difficulties!\n");
        prog_flags[idx] = d->flags;
        // The indexes of the losing definitions are pointed at the winner. The test ai != idx
        // keeps an index from becoming an alias of itself, which would wipe out the flags just
        // stored.
        for (function_def* a = d->alias; a; a = a->alias) {
            int ai = final_index_of(a, kept);
            if (ai >= 0 && ai != idx)
                prog_flags[ai] = static_cast<uint16_t>(idx | FUNC_ALIAS);
        }
    }

    // Step 12: code.
    generate(comp_trees[TREE_MAIN]);
    if (init_function)
        generate(init_function);
    i_generate_final_program(0);
    // Code generation may report errors of its own, so the count is looked at again before a
    // program is allocated.
    if (num_parse_error > 0)
        return nullptr;

    // Step 13.
    if (mem_block[A_PROGRAM].current_size > PROG_MAX_CODE_SIZE) {
        yyerror("Program too large");
        return nullptr;
    }

    // Step 14.
    bool save_types = (pragmas & PRAGMA_SAVE_TYPES) != 0;
    // Types and their index are dropped together: an index without types would point at nothing.
    if (!save_types || mem_block[A_ARGUMENT_TYPES].current_size == 0) {
        mem_block[A_ARGUMENT_TYPES].current_size = 0;
        mem_block[A_ARGUMENT_INDEX].current_size = 0;
    }
    bool keep_types = mem_block[A_ARGUMENT_INDEX].current_size != 0;

    // Steps 15, 16, 20: the block.
    program_sizes sz;
    sz.code_size = static_cast<uint32_t>(mem_block[A_PROGRAM].current_size);
    sz.num_own_functions = static_cast<uint32_t>(kept);
    sz.inherited_function_count = static_cast<uint32_t>(comp_last_inherited);
    sz.num_classes = static_cast<uint32_t>(area_count<class_def>(A_CLASS_DEF));
    sz.num_class_members = static_cast<uint32_t>(area_count<class_member>(A_CLASS_MEMBER));
    sz.num_strings = static_cast<uint32_t>(num_prog_strings());
    sz.num_own_vars = static_cast<uint32_t>(area_count<char*>(A_VAR_NAME));
    sz.num_inherits = static_cast<uint32_t>(ninh);
    sz.save_types = keep_types;
    sz.num_arg_types = static_cast<uint32_t>(area_count<uint16_t>(A_ARGUMENT_TYPES));
    if (const char* why = check_program_limits(sz, static_cast<uint32_t>(total_indexes),
                                               static_cast<uint32_t>(num_variable_defs()))) {
        yyerror(why);
        return nullptr;
    }
    program* prog = allocate_program_block(sz);
    if (!prog) {
        yyerror("Program too large");
        return nullptr;
    }
    // Stays 0 until the end of this function, as the saving of the binary expects a program nobody
    // refers to yet.
    prog->ref_count = 0;
    prog->funp_ref_count = 0;

    // Step 17.
    prog->heart_beat_index = 0;
    int hb = ident_function("heart_beat");
    if (hb >= 0) {
        int idx = comp_def_index_map[hb];
        // The stored value is the index plus one, leaving 0 for a program without heart_beat:
        // index 4 is stored as 5. final_index_of is asked as well because a 0 in the map can mean
        // that there is no index.
        if (idx < total_indexes && !(prog_flags[idx] & NOT_REAL) &&
            final_index_of(function_def_at(hb), kept) >= 0)
            prog->heart_beat_index = static_cast<uint16_t>(idx + 1);
    }

    // Step 18.
    prog->file_name = current_file;
    // The name now belongs to the program, and a null here keeps end_compilation from freeing it.
    // The compiling flag still blocks other loads.
    current_file = nullptr;

    // Step 19: line information.
    size_t seg_bytes = mem_block[A_FILE_INFO].current_size;
    size_t rec_bytes = mem_block[A_LINENUMBERS].current_size;
    // One block holds two 2-byte words, the file segments and the line records. With 8 bytes of
    // segments and 10 of records the length is 22, in a block rounded up to 24. ft[0] is 22 and
    // ft[1] is 6, the start of the records in 2-byte units, which is byte 12.
    size_t ft_len = 4 + seg_bytes + rec_bytes;
    auto* ft = static_cast<uint16_t*>(std::malloc(round8(ft_len)));
    if (!ft)
        fatal("Out of memory.\n");
    ft[0] = static_cast<uint16_t>(ft_len);
    ft[1] = static_cast<uint16_t>(2 + seg_bytes / 2);
    std::memcpy(ft + 2, mem_block[A_FILE_INFO].block, seg_bytes);
    std::memcpy(reinterpret_cast<char*>(ft) + 4 + seg_bytes, mem_block[A_LINENUMBERS].block, rec_bytes);
    prog->file_table = ft;
    prog->line_table = reinterpret_cast<uint8_t*>(ft) + 4 + seg_bytes;

    // Step 20: the areas, in the record's order.
    std::memcpy(prog->code, mem_block[A_PROGRAM].block, sz.code_size);
    // Functions are stored in sorted order. Entries past kept keep their names, and clean_parser
    // frees those.
    for (int i = 0; i < kept; i++) {
        function_entry& src = funcs[func_index_map[i]];
        prog->functions[i] = src;
        src.name = nullptr;   // the program owns the name now
    }
    std::memcpy(prog->func_flags, prog_flags.data(), static_cast<size_t>(total_indexes) * sizeof(uint16_t));
    if (keep_types) {
        std::memcpy(prog->arg_types, mem_block[A_ARGUMENT_TYPES].block, mem_block[A_ARGUMENT_TYPES].current_size);
        const uint16_t* idx = area_items<uint16_t>(A_ARGUMENT_INDEX);
        int nidx = area_count<uint16_t>(A_ARGUMENT_INDEX);
        // The index was built in the order of definition and is rearranged like the functions. A
        // function beyond its end has no saved types.
        for (int i = 0; i < kept; i++) {
            int e = func_index_map[i];
            prog->arg_type_index[i] = e < nidx ? idx[e] : INDEX_START_NONE;
        }
    }
    std::memcpy(prog->classes, mem_block[A_CLASS_DEF].block, mem_block[A_CLASS_DEF].current_size);
    std::memcpy(prog->class_members, mem_block[A_CLASS_MEMBER].block, mem_block[A_CLASS_MEMBER].current_size);
    // Holes left by freed strings are copied along as null slots, since the indexes must not
    // change.
    std::memcpy(prog->strings, mem_block[A_STRINGS].block, mem_block[A_STRINGS].current_size);
    mem_block[A_STRINGS].current_size = 0;   // owned by the program now
    std::memcpy(prog->var_names, mem_block[A_VAR_NAME].block, mem_block[A_VAR_NAME].current_size);
    mem_block[A_VAR_NAME].current_size = 0;
    std::memcpy(prog->var_types, mem_block[A_VAR_TYPE].block, mem_block[A_VAR_TYPE].current_size);
    prog->num_vars_total = static_cast<uint16_t>(num_variable_defs());
    if (ninh)
        std::memcpy(prog->inherits, mem_block[A_INHERITS].block, mem_block[A_INHERITS].current_size);
    // The areas have to give up their claims before the binary is saved: should an LPC error leave
    // the compilation there, the guard must not release what the program owns.
    mem_block[A_INHERITS].current_size = 0;   // their references go to the program

    // Step 21.
    if (pragma_save_binary())
        glue_save_binary(prog, mem_block[A_INCLUDES].block, mem_block[A_INCLUDES].current_size,
                         mem_block[A_PATCH].block, mem_block[A_PATCH].current_size);

    // Step 22: references (the inherited programs are held since their
    // inherit statements).
    reference_prog(prog, "epilog");
    return prog;
}

}  // namespace

program* compile_file(int fd, const char* path) {
    // Raised before the guard below exists, so the compilation already running keeps its state.
    if (compiling || current_file)
        error("Object cannot be loaded during compilation.\n");
    compiling = true;
    compilation_guard guard;

    num_parse_error = 0;
    // A name left by an earlier compilation belongs to its caller; only a
    // name set during this one counts.
    inherit_file = nullptr;
    global_variable_declared = false;
    init_areas();
    free_maps();
    reset_prog_strings();
    comp_trees[TREE_MAIN] = comp_trees[TREE_INIT] = nullptr;
    overload_warnings.clear();
    init_compiler_state();
    i_initialize_parser();

    current_file = make_shared_string(path);
    // The main file's own name is part of the string table but not of the include list.
    current_file_id = add_program_file(path, true);

    // The classes of the simul_efun program are entered before parsing starts, ahead of those from
    // inherits and from the source.
    if (program* sp = compiler_world.simul_efun_program())
        copy_structures(sp);

    start_new_file(fd);
    if (compile_test_hook)
        compile_test_hook();
    yyparse();

    program* prog = nullptr;
    // With an inherited program missing nothing is built: the result is null, and inherit_file
    // tells the caller what to load before compiling again.
    if (num_parse_error == 0 && !inherit_file) {
        if ((pragmas & PRAGMA_WARNINGS)) {
            // Reported newest first, the reverse of the order in which the inherits queued them.
            for (auto it = overload_warnings.rbegin(); it != overload_warnings.rend(); ++it)
                yywarn(it->text.c_str());
        }
        overload_warnings.clear();
        prog = epilog();
    }
    // clean_parser releases whatever the program did not take over.
    guard.active = false;
    end_compilation();
    // An error may be counted after epilog last looked. The program holds the one reference from
    // epilog, so it is dropped here and null returned.
    if (prog && num_parse_error > 0) {
        free_prog(prog);
        prog = nullptr;
    }
    return prog;
}
