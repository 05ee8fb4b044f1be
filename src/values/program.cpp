// values/program.cpp - building, holding, releasing and searching
// program records.
#include "values/program.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "values/stralloc.h"

// Program records are built as one zeroed block cut into 8-byte aligned areas, kept alive by
// reference counts, and searched by function index, name, variable number or code offset. Sizes go
// through check_program_limits and compute_program_layout before allocate_program_block sets the
// pointers; filling the areas is left to the caller. Releasing a program drops one reference on
// each program it inherits, so a whole chain can go in one call. Lookups shift numbers by the
// offsets in the inherit entries on their way to the owning program, and depend on the tables
// being ordered.
int total_num_prog_blocks = 0;
int total_prog_block_size = 0;

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
static size_t round8(size_t n) { return (n + 7) & ~(size_t)7; }

program_layout compute_program_layout(const program_sizes& s) {
    program_layout l{};
    size_t at = round8(sizeof(program));
    // Returns the current position as the start of an area, then moves past its rounded size. An
    // area of zero bytes takes no space and shares its offset with the next one, so an offset
    // alone does not show that an area has entries.
    auto take = [&at](size_t bytes) {
        size_t here = at;
        at += round8(bytes);
        return here;
    };
    l.code = take(s.code_size);
    l.functions = take(s.num_own_functions * sizeof(function_entry));
    l.func_flags = take((s.inherited_function_count + s.num_own_functions) * sizeof(uint16_t));
    l.arg_types = take(s.save_types ? s.num_arg_types * sizeof(uint16_t) : 0);
    l.arg_type_index = take(s.save_types ? s.num_own_functions * sizeof(uint16_t) : 0);
    l.classes = take(s.num_classes * sizeof(class_def));
    l.class_members = take(s.num_class_members * sizeof(class_member));
    l.strings = take(s.num_strings * sizeof(char*));
    l.var_names = take(s.num_own_vars * sizeof(char*));
    l.var_types = take(s.num_own_vars * sizeof(uint16_t));
    l.inherits = take(s.num_inherits * sizeof(inherit_entry));
    l.total = at;
    return l;
}

const char* check_program_limits(const program_sizes& s, uint32_t num_function_indexes,
                                 uint32_t num_vars_total) {
    if (s.code_size > PROG_MAX_CODE_SIZE) return "Program too large";
    if (num_function_indexes > PROG_MAX_FUNCTION_INDEXES ||
        s.inherited_function_count + s.num_own_functions > PROG_MAX_FUNCTION_INDEXES)
        return "Too many functions";
    if (s.num_classes > PROG_MAX_CLASSES) return "Too many classes";
    // This counts the members of all classes together, since class_def.index is a 16-bit position
    // in the shared table; the per-class limit is not tested here.
    if (s.num_class_members > 0xffff) return "Too many class members";
    if (s.num_strings > PROG_MAX_STRINGS) return "Too many strings";
    if (num_vars_total > PROG_MAX_GLOBALS || s.num_own_vars > PROG_MAX_GLOBALS)
        return "Too many global variables";
    if (s.num_inherits > 0xffff) return "Too many inherits";
    // The cap is one lower than for the other 16-bit counts, so that no start position in
    // arg_type_index can equal INDEX_START_NONE (0xffff).
    if (s.save_types && s.num_arg_types > 0xfffe) return "Too many argument types";
    return nullptr;
}

program* allocate_program_block(const program_sizes& s) {
    if (check_program_limits(s, s.inherited_function_count + s.num_own_functions, s.num_own_vars)) return nullptr;
    program_layout l = compute_program_layout(s);
    // total_size is a 32-bit field, so a larger block could not be recorded.
    if (l.total > 0xffffffffu) return nullptr;
    // Zero filling matters beyond tidiness: deallocate_program skips null names and programs, so a
    // block that was only partly filled can still be released.
    char* block = static_cast<char*>(std::calloc(1, l.total));
    if (!block) fatal("Out of memory!\n");
    program* p = reinterpret_cast<program*>(block);
    p->ref_count = 1;
    p->code = reinterpret_cast<uint8_t*>(block + l.code);
    p->functions = reinterpret_cast<function_entry*>(block + l.functions);
    p->func_flags = reinterpret_cast<uint16_t*>(block + l.func_flags);
    if (s.save_types) {
        p->arg_types = reinterpret_cast<uint16_t*>(block + l.arg_types);
        p->arg_type_index = reinterpret_cast<uint16_t*>(block + l.arg_type_index);
    }
    p->classes = reinterpret_cast<class_def*>(block + l.classes);
    p->class_members = reinterpret_cast<class_member*>(block + l.class_members);
    p->strings = reinterpret_cast<char**>(block + l.strings);
    p->var_names = reinterpret_cast<char**>(block + l.var_names);
    p->var_types = reinterpret_cast<uint16_t*>(block + l.var_types);
    if (s.num_inherits) p->inherits = reinterpret_cast<inherit_entry*>(block + l.inherits);
    p->total_size = (uint32_t)l.total;
    p->inherited_function_count = (uint16_t)s.inherited_function_count;
    p->code_size = (uint16_t)s.code_size;
    p->num_classes = (uint16_t)s.num_classes;
    p->num_own_functions = (uint16_t)s.num_own_functions;
    p->num_strings = (uint16_t)s.num_strings;
    p->num_own_vars = (uint16_t)s.num_own_vars;
    // Starts as the own count only. variable_owner reads this field of an inherited program to
    // find where its globals end, so inherited globals must be added before another program
    // inherits this one.
    p->num_vars_total = (uint16_t)s.num_own_vars;
    p->num_inherits = (uint16_t)s.num_inherits;
    total_num_prog_blocks++;
    total_prog_block_size += (int)l.total;
    return p;
}

void reference_prog(program* prog, const char* /*tag*/) {
    prog->ref_count++;
}

void free_prog(program* prog) {
    if (prog->ref_count == 0) fatal("free_prog: reference count of /%s is already 0\n",
                                    prog->file_name ? prog->file_name : "(unnamed)");
    // Function pointers keep the block alive at ref_count 0. A further free_prog in that state is
    // fatal, so the final release then cannot come through this function.
    if (--prog->ref_count > 0 || prog->funp_ref_count > 0) return;
    deallocate_program(prog);
}

void (*program_release_hook)(const program* prog) = nullptr;

// The hook runs first, while the block and its strings are still intact. Everything reached
// through the header has to be given up before the block itself, because the tables being walked
// lie inside it.
void deallocate_program(program* prog) {
    if (program_release_hook)
        program_release_hook(prog);
    total_prog_block_size -= (int)prog->total_size;
    total_num_prog_blocks--;
    for (unsigned i = 0; i < prog->num_own_functions; i++)
        if (prog->functions[i].name) free_string(prog->functions[i].name);
    for (unsigned i = 0; i < prog->num_strings; i++)
        if (prog->strings[i]) free_string(prog->strings[i]);
    for (unsigned i = 0; i < prog->num_own_vars; i++)
        if (prog->var_names[i]) free_string(prog->var_names[i]);
    // This may recurse: an inherited program whose last reference goes here is deallocated too,
    // along with its own references.
    for (unsigned i = 0; i < prog->num_inherits; i++)
        if (prog->inherits[i].prog) free_prog(prog->inherits[i].prog);
    if (prog->file_name) free_string(prog->file_name);
    // line_table points into this block, so it is not freed separately.
    std::free(prog->file_table);
    std::free(prog);
}

// ---------------------------------------------------------------------------
// Lookups.

const inherit_entry* find_inherit_for_index(const program* prog, unsigned index) {
    if (prog->num_inherits == 0) return nullptr;
    // Largest function_offset not above index; entries ascend.
    int lo = 0, hi = prog->num_inherits - 1;
    while (lo < hi) {
        // Rounding up guarantees progress. With lo 0 and hi 1, rounding down would give mid 0, and
        // lo = mid would loop forever. For offsets 0, 5, 9 and index 7, mid 1 moves lo to 1, then
        // mid 2 moves hi to 1, giving entry 1.
        int mid = (lo + hi + 1) / 2;
        if (prog->inherits[mid].function_offset <= index)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Entry 0 is returned even when its offset is above index, as it is never compared. In
    // find_func_entry the subtraction then wraps to a huge unsigned value, which the range check
    // rejects.
    return &prog->inherits[lo];
}

const function_entry* find_func_entry(const program* prog, unsigned index, const program** defining_prog,
                                      unsigned* index_offset, unsigned* variable_offset) {
    // Indexes come from bytecode, which a damaged saved binary could
    // carry: every step is checked, and a bad index finds nothing.
    if (index >= num_function_indexes(prog)) return nullptr;
    unsigned offset = 0, var_offset = 0;
    // This comes before the FUNC_INHERITED test because the low bits of an alias word are a target
    // index: 0x8005 would otherwise read as inherited.
    index = resolve_alias_index(prog, index);
    if (index >= num_function_indexes(prog)) return nullptr;
    while (prog->func_flags[index] & FUNC_INHERITED) {
        const inherit_entry* ie = find_inherit_for_index(prog, index);
        if (!ie || !ie->prog) return nullptr;
        // Each level makes the index relative to the inherited program and adds the same amount to
        // offset. Index 9 through an inherit at 4 and then one at 2 becomes 5, then 3, with offset
        // 6.
        index -= ie->function_offset;
        offset += ie->function_offset;
        var_offset += ie->variable_offset;
        prog = ie->prog;
        if (index >= num_function_indexes(prog)) return nullptr;
    }
    // An index in the inherited range without the inherited flag has no own entry; the subtraction
    // below would wrap.
    if (index < prog->inherited_function_count) return nullptr;
    if (defining_prog) *defining_prog = prog;
    if (index_offset) *index_offset = offset;
    if (variable_offset) *variable_offset = var_offset;
    return &prog->functions[index - prog->inherited_function_count];
}

unsigned inherited_index_span(const program* prog) {
    unsigned n = num_function_indexes(prog);
    // The initialiser is the last index, so dropping it leaves no gap: 3 inherited and 4 own
    // functions including it span 6.
    if (global_init_entry(prog)) n--;
    return n;
}

const function_entry* global_init_entry(const program* prog) {
    if (prog->num_own_functions == 0) return nullptr;
    const function_entry* last = &prog->functions[prog->num_own_functions - 1];
    return (last->name && last->name[0] == '#') ? last : nullptr;
}

int num_ordinary_functions(const program* prog) {
    int n = prog->num_own_functions;
    while (n > 0 && prog->functions[n - 1].name && prog->functions[n - 1].name[0] == '#') n--;
    return n;
}

// Walks global number n down to the program that declares it; returns that
// program and leaves n as its own variable number.
static const program* variable_owner(const program* prog, unsigned* n) {
    while (prog->num_inherits > 0) {
        const inherit_entry* last = &prog->inherits[prog->num_inherits - 1];
        // Own globals follow those of the last inherit. With inherits at 0 (3 globals) and 3 (2
        // globals), end is 5: number 6 is own variable 1, while number 4 is variable 1 of the
        // second inherit. The backward scan also passes over a program without globals that shares
        // its offset with a later one.
        unsigned end = last->variable_offset + last->prog->num_vars_total;
        if (*n >= end) {
            *n -= end;
            break;
        }
        int i = prog->num_inherits - 1;
        while (i > 0 && prog->inherits[i].variable_offset > *n) i--;
        *n -= prog->inherits[i].variable_offset;
        prog = prog->inherits[i].prog;
    }
    return prog;
}

char* variable_name(const program* prog, unsigned n) {
    const program* owner = variable_owner(prog, &n);
    return n < owner->num_own_vars ? owner->var_names[n] : nullptr;
}

uint16_t variable_type(const program* prog, unsigned n) {
    const program* owner = variable_owner(prog, &n);
    return n < owner->num_own_vars ? owner->var_types[n] : (uint16_t)TYPE_UNKNOWN;
}

int lookup_own_function(const program* prog, const char* shared_name) {
    // The ordinary part is sorted by name text, not by address: the order
    // must survive a saved binary being loaded in another run.
    int lo = 0, hi = num_ordinary_functions(prog) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const char* here = prog->functions[mid].name;
        // Shared strings make the address test enough for a match; strcmp only decides which half
        // to search next.
        if (here == shared_name) return mid;
        int c = std::strcmp(here, shared_name);
        if (c == 0) return -1;   // the same text is the same shared string
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // Names beginning with "#" sit after the ordinary ones, unsorted.
    for (int i = num_ordinary_functions(prog); i < prog->num_own_functions; i++)
        if (prog->functions[i].name == shared_name) return i;
    return -1;
}

int find_function_index(const program* prog, const char* shared_name) {
    int own = lookup_own_function(prog, shared_name);
    if (own >= 0) {
        unsigned index = prog->inherited_function_count + (unsigned)own;
        uint16_t flags = prog->func_flags[index];
        // An own entry that is merely declared or called does not end the search, so an inherited
        // definition can still be found.
        if (!(flags & (FUNC_UNDEFINED | FUNC_PROTOTYPE))) return (int)index;
    }
    for (int i = prog->num_inherits - 1; i >= 0; i--) {
        const inherit_entry& ie = prog->inherits[i];
        int found = find_function_index(ie.prog, shared_name);
        // The result is relative to ie.prog, and each return of the recursion adds one offset:
        // index 3 in a program inherited at 5 becomes 8 here.
        if (found >= 0) return found + ie.function_offset;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Line information.  The block: u16 total length, u16 offset (in 16-bit
// units) of the line records, then (line count, file) pairs; the records
// are 3 bytes each: code bytes, then a little-endian absolute line.

int program_offset_to_line(const program* prog, unsigned offset) {
    if (!prog->file_table || !prog->line_table) return 0;
    const uint8_t* block = reinterpret_cast<const uint8_t*>(prog->file_table);
    const uint8_t* end = block + prog->file_table[0];
    const uint8_t* rec = prog->line_table;
    int line = 0;
    unsigned remaining = offset;
    while (rec + 3 <= end) {
        line = rec[1] | (rec[2] << 8);
        if (rec[0] >= remaining) return line;   // the offset lies in this record
        remaining -= rec[0];
        rec += 3;
    }
    return line;
}

bool program_line_to_file(const program* prog, int abs_line, int* file_index, int* line) {
    if (!prog->file_table || abs_line <= 0) return false;
    const uint16_t* ft = prog->file_table;
    unsigned seg_end = ft[1];   // segments end where the line records begin
    unsigned remaining = (unsigned)abs_line;
    unsigned i = 2;
    for (; i + 1 < seg_end; i += 2) {
        // remaining counts from 1 within a segment, so a value equal to the segment's line count
        // is its last line.
        if (ft[i] >= remaining) break;
        remaining -= ft[i];
    }
    if (i + 1 >= seg_end) return false;
    unsigned file = ft[i + 1];
    for (unsigned j = 2; j < i; j += 2)
        if (ft[j + 1] == file) remaining += ft[j];
    *file_index = (int)file - 1;
    *line = (int)remaining;
    return true;
}
