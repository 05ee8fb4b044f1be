// vm/efun_table.cpp - the efun rows and the instruction table, built at
// compile time from vm/efun_table.def, and the dispatch table, which the
// efun floor fills in at start-up.
//
// The argument type lists of every row are laid out in one sequence
// (efun_arg_types), each argument's types followed by a 0; rows whose lists
// are identical share one run.
#include "vm/efun_table.h"

#include <array>
#include <cstring>

#include "values/program.h"

namespace {

// One declaration as the .def list gives it, before any name stripping or mask building. A 0 in
// `ts` marks an argument for which the row lists no types.
struct efun_decl {
    const char* name;
    int code;
    int min_args;
    int max_args;
    uint16_t result;
    int deflt;
    uint32_t ts[EFUN_MAX_CHECKED_ARGS];
    bool alias;
};

constexpr efun_decl decls[] = {
#define EFUN(routine, name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) \
    {name, code, minargs, maxargs, (uint16_t)(result), deflt, {a1, a2, a3, a4}, false},
#define EFUN_ALIAS(name, code, minargs, maxargs, result, deflt, a1, a2, a3, a4) \
    {name, code, minargs, maxargs, (uint16_t)(result), deflt, {a1, a2, a3, a4}, true},
#include "vm/efun_table.def"
#undef EFUN
#undef EFUN_ALIAS
};
static_assert(sizeof decls / sizeof decls[0] == NUM_EFUN_ROWS, "every efun has one row");

// The compile-time type words of a type set, in a fixed order.
constexpr uint16_t ts_words[][2] = {
    {TS_INT, TYPE_NUMBER},
    {TS_STRING, TYPE_STRING},
    {TS_OBJECT, TYPE_OBJECT},
    {TS_MAPPING, TYPE_MAPPING},
    {TS_FUNCTION, TYPE_FUNCTION},
    {TS_FLOAT, TYPE_REAL},
    {TS_BUFFER, TYPE_BUFFER},
    {TS_MIXED, TYPE_ANY},
    {TS_ARRAY, TYPE_ANY | TYPE_MOD_ARRAY},
    {TS_STRING_ARRAY, TYPE_STRING | TYPE_MOD_ARRAY},
    {TS_OBJECT_ARRAY, TYPE_OBJECT | TYPE_MOD_ARRAY},
};

// The run-time mask of a type set: the union of the tags of its types.
constexpr uint16_t ts_mask(uint32_t ts) {
    // An argument with no listed types accepts everything at run time, and a mixed bit overrides
    // whatever narrower bits stand beside it.
    if (ts == 0 || (ts & TS_MIXED)) return EFUN_MASK_ANY;
    uint16_t m = 0;
    if (ts & TS_INT) m |= 0x2;
    if (ts & TS_STRING) m |= 0x4;
    // All three array kinds collapse into one run-time tag, so the element type is only visible in
    // the compile-time lists.
    if (ts & (TS_ARRAY | TS_STRING_ARRAY | TS_OBJECT_ARRAY)) m |= 0x8;
    if (ts & TS_OBJECT) m |= 0x10;
    if (ts & TS_MAPPING) m |= 0x20;
    if (ts & TS_FUNCTION) m |= 0x40;
    if (ts & TS_FLOAT) m |= 0x80;
    if (ts & TS_BUFFER) m |= 0x100;
    return m;
}

// Each step clears the lowest set bit, so the loop runs once per bit: 0x6 becomes 0x4, then 0,
// giving 2.
constexpr int popcount(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) n++;
    return n;
}

// Length of one row's lists: each listed argument's types plus its 0.
constexpr int row_list_length(const efun_decl& d) {
    // Must count exactly what row_list writes. A row listing int or string, then object, needs (2
    // + 1) + (1 + 1) = 5 words.
    int n = 0;
    for (uint32_t ts : d.ts)
        if (ts) n += popcount(ts) + 1;
    return n;
}

// Writes the row's words to `out` in the order of ts_words, not in bit order, and returns their
// number. Equal type sets therefore always give equal sequences, which the sharing in
// build_arg_layout relies on.
constexpr int row_list(const efun_decl& d, uint16_t* out) {
    int n = 0;
    for (uint32_t ts : d.ts) {
        if (!ts) continue;
        for (const auto& w : ts_words)
            if (ts & w[0]) out[n++] = w[1];
        out[n++] = 0;
    }
    return n;
}

// The total without any sharing, hence an upper bound for the array in arg_layout, whose size must
// be known before the layout is built.
constexpr int max_arg_types = [] {
    int n = 0;
    for (const efun_decl& d : decls) n += row_list_length(d);
    return n;
}();

struct arg_layout {
    std::array<uint16_t, max_arg_types + 1> types{};
    std::array<int16_t, NUM_EFUN_ROWS> index{};
    int used = 0;
};

constexpr arg_layout build_arg_layout() {
    arg_layout l;
    for (int r = 0; r < NUM_EFUN_ROWS; r++) {
        // Room for the worst row: four arguments, each with all 11 words of ts_words and a closing
        // 0, make 48.
        uint16_t mine[4 * 12] = {};
        int n = row_list(decls[r], mine);
        int found = -1;
        for (int e = 0; e < r && found < 0; e++) {
            int start = l.index[e];
            // Keeps the comparison within the words laid out so far. A match may be just the
            // beginning of an earlier row's lists or run on into the next row's, since readers
            // stop by counting zeros and not at a row's end. A row with no lists has n = 0 and
            // matches at once.
            if (start + n > l.used) continue;
            bool same = true;
            for (int i = 0; i < n && same; i++) same = l.types[start + i] == mine[i];
            if (same) found = start;
        }
        if (found < 0) {
            found = l.used;
            for (int i = 0; i < n; i++) l.types[l.used++] = mine[i];
        }
        // The cast cannot overflow: 256 rows of at most 48 words give 12288.
        l.index[r] = (int16_t)found;
    }
    return l;
}

constexpr arg_layout arg_lay = build_arg_layout();

constexpr const char* skip_underscore(const char* s) { return s[0] == '_' ? s + 1 : s; }

constexpr std::array<efun_row, NUM_EFUN_ROWS> build_rows() {
    std::array<efun_row, NUM_EFUN_ROWS> rows{};
    for (int r = 0; r < NUM_EFUN_ROWS; r++) {
        const efun_decl& d = decls[r];
        efun_row& row = rows[r];
        row.name = skip_underscore(d.name);
        row.code = d.code;
        row.min_args = (int16_t)d.min_args;
        row.max_args = (int16_t)d.max_args;
        row.result_type = d.result;
        for (int a = 0; a < EFUN_MAX_CHECKED_ARGS; a++) row.type[a] = ts_mask(d.ts[a]);
        row.arg_index = arg_lay.index[r];
        row.default_arg = (int16_t)d.deflt;
        // The internal flag is taken from d.name because row.name has already lost its underscore.
        row.flags = (uint8_t)((d.alias ? EFUN_ROW_ALIAS : 0) | (d.name[0] == '_' ? EFUN_ROW_INTERNAL : 0));
    }
    return rows;
}

constexpr std::array<instr_entry, NUM_INSTRS> build_instrs() {
    std::array<instr_entry, NUM_INSTRS> t{};
    for (int c = 0; c < NUM_MACHINE_INSTRS; c++) {
        t[c].name = opcode_names[c];
        // Set explicitly because the zero left by initialisation would read as a default argument
        // of 0.
        t[c].default_arg = DEFAULT_NONE;
        for (auto& m : t[c].type) m = EFUN_MASK_ANY;
    }
    for (int r = 0; r < NUM_EFUN_ROWS; r++) {
        const efun_decl& d = decls[r];
        // An alias shares its base row's code, so letting it through would overwrite the base
        // entry, including its name.
        if (d.alias) continue;
        instr_entry& e = t[d.code];
        e.max_args = (int16_t)d.max_args;
        e.min_args = (int16_t)d.min_args;
        for (int a = 0; a < EFUN_MAX_CHECKED_ARGS; a++) e.type[a] = ts_mask(d.ts[a]);
        e.default_arg = (int16_t)d.deflt;
        e.ret_type = (int16_t)d.result;
        e.name = d.name;
        e.arg_index = arg_lay.index[r];
    }
    return t;
}

// Each code 120 .. 353 has exactly one base row, in ascending order, and
// each alias follows its base row; one-byte codes take exactly one argument.
constexpr bool table_is_sound() {
    // `expect` is the next unused base code. A gap, a duplicate or a wrong order makes a base row
    // differ from it, and an alias must carry the code of the latest base row.
    int expect = EFUN_FIRST_CODE;
    int last_base = -1;
    for (const efun_decl& d : decls) {
        if (d.alias) {
            if (d.code != last_base) return false;
            continue;
        }
        if (d.code != expect) return false;
        if (d.code <= EFUN_LAST_ONE_BYTE && (d.min_args != 1 || d.max_args != 1)) return false;
        last_base = d.code;
        expect++;
    }
    // Catches a list that ends early, which the checks inside the loop cannot see.
    return expect == EFUN_LAST_CODE + 1;
}
static_assert(table_is_sound(), "efun_table.def: one base row per code, in order");

// Compares with the declared names, so internal rows are found with their underscore. Returns -1
// when nothing matches.
constexpr int row_of(const char* internal_name) {
    for (int r = 0; r < NUM_EFUN_ROWS; r++) {
        const char* a = decls[r].name;
        const char* b = internal_name;
        while (*a && *a == *b) a++, b++;
        if (*a == 0 && *b == 0) return r;
    }
    return -1;
}

}  // namespace

constexpr std::array<efun_row, NUM_EFUN_ROWS> predefs = build_rows();
// constinit keeps the table writable while guaranteeing that it is complete before any dynamic
// initialiser runs.
constinit std::array<instr_entry, NUM_INSTRS> instrs = build_instrs();

namespace {
constexpr std::array<uint16_t, max_arg_types + 1> arg_types_image = arg_lay.types;
}  // namespace
const uint16_t* const efun_arg_types = arg_types_image.data();
const int num_efun_arg_types = arg_lay.used;

const int to_int_efun = row_of("_to_int");
const int to_float_efun = row_of("_to_float");
const int arrow_efun = row_of("_call_other");
const int evaluate_efun = row_of("_evaluate");
const int this_efun = row_of("_this_object");
const int new_efun = row_of("_new");

efun_routine efun_table[NUM_EFUNS] = {};

// Internal rows must be skipped explicitly: their stored names have no underscore, so "to_int"
// would otherwise match the row declared as "_to_int".
int lookup_efun_row(const char* name) {
    for (int r = 0; r < NUM_EFUN_ROWS; r++)
        if (!(predefs[r].flags & EFUN_ROW_INTERNAL) && std::strcmp(predefs[r].name, name) == 0) return r;
    return -1;
}

// Alias rows carry the same code and are passed over. Codes below EFUN_FIRST_CODE belong to no row
// and give -1.
int efun_base_row(int code) {
    for (int r = 0; r < NUM_EFUN_ROWS; r++)
        if (predefs[r].code == code && !(predefs[r].flags & EFUN_ROW_ALIAS)) return r;
    return -1;
}

// `row` is used as an index unchecked, so a -1 from the lookup functions must not be passed on.
// The result points into static storage and needs no release.
const uint16_t* efun_arg_list(int row, int arg) {
    static const uint16_t none[1] = {0};
    int listed = 0;
    for (uint32_t ts : decls[row].ts) listed += ts != 0;
    if (arg < 0 || arg >= listed) return none;
    // Skips one zero-terminated list per preceding argument. With the lists NUMBER STRING 0 OBJECT
    // 0, argument 1 starts at offset 3. The `listed` test above keeps this walk from entering
    // words that belong to another row.
    const uint16_t* p = efun_arg_types + predefs[row].arg_index;
    for (int a = 0; a < arg; a++) {
        while (*p) p++;
        p++;
    }
    return p;
}
