// compiler/binaries.cpp - writing and reading saved program binaries.
//
// File layout (little-endian; "text" is a 2-byte length and the bytes):
//   "MUDB", driver id, config id, build id, checksum of all that follows,
//   include list length and names, program name (text), block size, the
//   program block, inherited program names (texts), strings, global names,
//   function names (texts), line information length and block, string
//   switch list length and positions.
// The program block is the program record with 4-byte pointer slots: the
// area slots hold offsets from the block start, the rest hold zero.  It is
// never copied into memory as it stands: every field is read, checked and
// stored into a block laid out for this driver.  The switch tables of the
// code keep string indexes as keys, ordered by string text, so they need no
// change on saving or loading; the loader only checks them.
#include "compiler/binaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/debug_log.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "compiler/compile_file.h"
#include "compiler/world_interface.h"
#include "compiler/compiler.h"
#include "values/object.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/opcodes.h"

// Turns a compiled program into a checksummed binary file and turns such a file back into a linked
// program. init_binaries must set the three ids first, because both directions use them. Saving
// goes from save_binary through build_binary_image, which lays out the image in memory, to an
// atomic file write. Loading goes from int_load_binary through read_binary_image, which compares
// ids, checksum and file times, has decode_block build the program, links the inherited programs
// and names, and verifies the code last. A refused binary yields a null program and a reason.
binaries_world_hooks binaries_world = {};
// The three ids are stamped into each image and compared for equality on loading, so a mismatch in
// one of them is enough to refuse the file.
uint32_t driver_id = 0;
uint32_t config_id = 0;
uint32_t build_id = 0;

namespace {

constexpr char MAGIC[4] = {'M', 'U', 'D', 'B'};
// Bumped whenever this driver changes what it writes into a binary.
constexpr uint32_t FORMAT_VERSION = 1;

// Sizes of the record and its entries in the file.
constexpr size_t FILE_HEADER = 88;
// The entry sizes belong to the file and do not follow sizeof of the memory structs, whose
// pointers may be wider than 4 bytes. That is why the fields are copied one by one on both sides.
constexpr size_t FILE_FUNCTION_ENTRY = 24;
constexpr size_t FILE_CLASS_DEF = 8;
constexpr size_t FILE_CLASS_MEMBER = 4;
constexpr size_t FILE_POINTER = 4;
constexpr size_t FILE_INHERIT_ENTRY = 12;

// Offsets of the header fields in the file's program block.
enum : size_t {
    // Byte positions, not indexes: slots 4 apart are read as 32-bit values, slots 2 apart as
    // 16-bit ones. encode_block and decode_block share them, so moving a field here changes the
    // file format and calls for a new FORMAT_VERSION.
    H_FILE_NAME = 0, H_RESERVED0 = 4, H_INHERITED_COUNT = 6, H_REF_COUNT = 8, H_FUNP_REF_COUNT = 10,
    H_CODE = 12, H_LINE_TABLE = 16, H_FILE_TABLE = 20, H_RESERVED1 = 24, H_FUNCTIONS = 28,
    H_FUNC_FLAGS = 32, H_CLASSES = 36, H_CLASS_MEMBERS = 40, H_STRINGS = 44, H_VAR_NAMES = 48,
    H_VAR_TYPES = 52, H_INHERITS = 56, H_TOTAL_SIZE = 60, H_ARG_TYPES = 64, H_ARG_TYPE_INDEX = 68,
    H_HEART_BEAT = 72, H_CODE_SIZE = 74, H_NUM_CLASSES = 76, H_NUM_FUNCTIONS = 78, H_NUM_STRINGS = 80,
    H_NUM_VARS_TOTAL = 82, H_NUM_OWN_VARS = 84, H_NUM_INHERITS = 86,
};

// Rounds up to a multiple of 4: 5 becomes (5 + 3) with the low two bits cleared, which is 8, while
// 8 stays 8.
size_t round4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Where each area lies in the file's program block.
program_layout file_layout(const program_sizes& s) {
    // Writer and loader both compute the layout here from the counts alone, and the loader demands
    // identical offsets. The order of the take calls is therefore part of the file format.
    program_layout l{};
    size_t at = FILE_HEADER;
    // Hands out the current offset and then advances by the rounded size, so each area starts on a
    // 4-byte boundary. An empty area gets the same offset as the area after it.
    auto take = [&at](size_t bytes) {
        size_t here = at;
        at += round4(bytes);
        return here;
    };
    l.code = take(s.code_size);
    l.functions = take(s.num_own_functions * FILE_FUNCTION_ENTRY);
    l.func_flags = take((s.inherited_function_count + s.num_own_functions) * 2);
    // The index area must directly follow the argument types, since decode_block derives the
    // number of types from the distance between the two. Without saved types both areas take no
    // room.
    l.arg_types = take(s.save_types ? s.num_arg_types * 2 : 0);
    l.arg_type_index = take(s.save_types ? s.num_own_functions * 2 : 0);
    l.classes = take(s.num_classes * FILE_CLASS_DEF);
    // The strings must come right after the class members: the member count is not stored, and
    // decode_block gets it from the distance between these two areas.
    l.class_members = take(s.num_class_members * FILE_CLASS_MEMBER);
    l.strings = take(s.num_strings * FILE_POINTER);
    l.var_names = take(s.num_own_vars * FILE_POINTER);
    l.var_types = take(s.num_own_vars * 2);
    l.inherits = take(s.num_inherits * FILE_INHERIT_ENTRY);
    l.total = at;
    return l;
}

// The counts of a program in memory.  The number of class members and of
// argument types are not kept in the record: they follow from the classes
// and from the areas' places.
program_sizes sizes_of(const program* p) {
    program_sizes s;
    s.code_size = p->code_size;
    s.num_own_functions = p->num_own_functions;
    s.inherited_function_count = p->inherited_function_count;
    s.num_classes = p->num_classes;
    // The member count is the furthest end of any class's range. Classes with index 0, size 2 and
    // index 2, size 3 give max(2, 5) = 5; no classes leave the starting value.
    for (unsigned i = 0; i < p->num_classes; i++)
        s.num_class_members = std::max<uint32_t>(s.num_class_members, p->classes[i].index + p->classes[i].size);
    s.num_strings = p->num_strings;
    s.num_own_vars = p->num_own_vars;
    s.num_inherits = p->num_inherits;
    // Types count as saved only when both areas exist. The number of types is then the distance
    // between the two pointers, which relies on the index area lying behind the types in the same
    // block.
    s.save_types = p->arg_types && p->arg_type_index;
    if (s.save_types)
        s.num_arg_types = static_cast<uint32_t>(p->arg_type_index - p->arg_types);
    return s;
}

// ---------------------------------------------------------------------------
// Checksum and fingerprints.

uint32_t crc_table[256];

// Fills the table for the bitwise-reflected CRC-32, one entry per byte value. Each of the eight
// rounds shifts out the low bit and folds in the polynomial when that bit was set.
void init_crc_table() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
}

// A running 32-bit FNV-1a hash: each byte is xored in before the multiplication, so the order of
// the added values matters. It serves as a fingerprint for equality tests.
struct fnv {
    uint32_t h = 2166136261u;
    void add(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; i++) {
            h ^= p[i];
            h *= 16777619u;
        }
    }
    // The closing zero is hashed too, so that "ab" followed by "c" differs from "a" followed by
    // "bc". Null adds a single zero byte and thus counts like an empty text.
    void add_text(const char* s) { add(s ? s : "", s ? std::strlen(s) + 1 : 1); }
    // Values are widened to 8 bytes first, so the hash does not depend on the width of the type
    // the caller passed.
    void add_int(int64_t v) { add(&v, sizeof v); }
};

// What a binary's code and tables mean to this build: the format, the
// instruction set and the efun table.  Another build gets another number.
uint32_t compute_build_id() {
    // Instructions and efuns are hashed in code order, so renumbering, renaming or changing
    // operands or argument counts gives a new id. Changes outside these tables go unnoticed unless
    // FORMAT_VERSION is raised.
    fnv f;
    f.add_int(FORMAT_VERSION);
    f.add_int(static_cast<int64_t>(sizeof(void*)));
    for (int op = 0; op < NUM_MACHINE_INSTRS; op++) {
        f.add_text(opcode_names[op]);
        f.add_int(opcode_operand_bytes[op]);
        f.add_int(opcode_operand_format[op]);
    }
    for (int code = EFUN_FIRST_CODE; code < NUM_INSTRS; code++) {
        f.add_text(instrs[code].name);
        f.add_int(instrs[code].min_args);
        f.add_int(instrs[code].max_args);
    }
    return f.h;
}

// ---------------------------------------------------------------------------
// Finding files at start-up.

// The time stamps of the executable and the configuration: the name as
// given, then inside the configured "binary directory".
bool do_stat(const char* name, struct stat* st, std::string* found) {
    if (stat(name, st) == 0) {
        if (found) *found = name;
        return true;
    }
    // An unset or empty directory setting means there is no second place to look. On failure
    // *found is left as it was.
    const char* dir = config_str[CFG_BIN_DIR];
    if (dir && dir[0]) {
        std::string alt = std::string(dir) + "/" + name;
        if (stat(alt.c_str(), st) == 0) {
            if (found) *found = alt;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Writing.

struct writer {
    // Appends to a vector owned by the caller, low byte first, so the file's byte order does not
    // depend on the machine: u16(0x1234) appends 0x34 and then 0x12.
    std::vector<uint8_t>& out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // A counted text; false when it is longer than 65535 bytes.
    bool text(const char* s) {
        // Null is written as an empty text. The length is tested before anything is appended, so a
        // refused text leaves the output unchanged.
        size_t n = s ? std::strlen(s) : 0;
        if (n > 0xffff) return false;
        u16(static_cast<uint16_t>(n));
        bytes(s, n);
        return true;
    }
};

void put16(uint8_t* at, uint16_t v) { write_u16(at, v); }
void put32(uint8_t* at, uint32_t v) { write_u32(at, v); }

// The program block of the file.
std::vector<uint8_t> encode_block(const program* p, const program_sizes& s, const program_layout& l) {
    // The block starts as zeros, and whatever is not stored below stays zero: reference counts,
    // reserved fields, name pointers and padding. decode_block insists on zeros in the unused
    // header fields and pointer slots, so nothing may be left over there.
    std::vector<uint8_t> b(l.total, 0);
    uint8_t* h = b.data();
    put16(h + H_INHERITED_COUNT, p->inherited_function_count);
    put32(h + H_CODE, static_cast<uint32_t>(l.code));
    put32(h + H_FUNCTIONS, static_cast<uint32_t>(l.functions));
    put32(h + H_FUNC_FLAGS, static_cast<uint32_t>(l.func_flags));
    put32(h + H_CLASSES, static_cast<uint32_t>(l.classes));
    put32(h + H_CLASS_MEMBERS, static_cast<uint32_t>(l.class_members));
    put32(h + H_STRINGS, static_cast<uint32_t>(l.strings));
    put32(h + H_VAR_NAMES, static_cast<uint32_t>(l.var_names));
    put32(h + H_VAR_TYPES, static_cast<uint32_t>(l.var_types));
    put32(h + H_INHERITS, static_cast<uint32_t>(l.inherits));
    put32(h + H_TOTAL_SIZE, static_cast<uint32_t>(l.total));
    // Leaving both slots at zero is how the file says that no types were saved. Real offsets
    // cannot be mistaken for that, as they start at FILE_HEADER or later.
    if (s.save_types) {
        put32(h + H_ARG_TYPES, static_cast<uint32_t>(l.arg_types));
        put32(h + H_ARG_TYPE_INDEX, static_cast<uint32_t>(l.arg_type_index));
    }
    put16(h + H_HEART_BEAT, p->heart_beat_index);
    put16(h + H_CODE_SIZE, p->code_size);
    put16(h + H_NUM_CLASSES, p->num_classes);
    put16(h + H_NUM_FUNCTIONS, p->num_own_functions);
    put16(h + H_NUM_STRINGS, p->num_strings);
    put16(h + H_NUM_VARS_TOTAL, p->num_vars_total);
    put16(h + H_NUM_OWN_VARS, p->num_own_vars);
    put16(h + H_NUM_INHERITS, p->num_inherits);

    std::memcpy(h + l.code, p->code, p->code_size);
    for (unsigned i = 0; i < p->num_own_functions; i++) {
        uint8_t* e = h + l.functions + i * FILE_FUNCTION_ENTRY;
        const function_entry& f = p->functions[i];
        put16(e + 4, f.return_type);
        e[6] = f.num_args;
        e[7] = f.num_locals;
        put16(e + 8, f.address);   // the name and the profiling words stay 0
    }
    // The flags cover inherited indexes first and then the program's own functions, hence the sum
    // of both counts.
    for (unsigned i = 0; i < s.inherited_function_count + s.num_own_functions; i++)
        put16(h + l.func_flags + i * 2, p->func_flags[i]);
    if (s.save_types) {
        for (unsigned i = 0; i < s.num_arg_types; i++) put16(h + l.arg_types + i * 2, p->arg_types[i]);
        for (unsigned i = 0; i < s.num_own_functions; i++) put16(h + l.arg_type_index + i * 2, p->arg_type_index[i]);
    }
    // Bytes 2 and 3 of each class entry are unused and stay zero. Name is a string index rather
    // than a pointer, so it can be stored as it is.
    for (unsigned i = 0; i < p->num_classes; i++) {
        uint8_t* c = h + l.classes + i * FILE_CLASS_DEF;
        put16(c, p->classes[i].name);
        put16(c + 4, p->classes[i].size);
        put16(c + 6, p->classes[i].index);
    }
    for (unsigned i = 0; i < s.num_class_members; i++) {
        put16(h + l.class_members + i * 4, p->class_members[i].name);
        put16(h + l.class_members + i * 4 + 2, p->class_members[i].type);
    }
    for (unsigned i = 0; i < p->num_own_vars; i++) put16(h + l.var_types + i * 2, p->var_types[i]);
    // The first 4 bytes stand for the pointer to the inherited program and stay zero. The loader
    // finds that program again by the name written after the block.
    for (unsigned i = 0; i < p->num_inherits; i++) {
        uint8_t* e = h + l.inherits + i * FILE_INHERIT_ENTRY;
        put16(e + 4, p->inherits[i].function_offset);
        put16(e + 6, p->inherits[i].variable_offset);
        put16(e + 8, p->inherits[i].modifiers);
    }
    return b;
}

// Puts the program name below the binaries directory and replaces its last letter: with the
// directory "/binaries", "obj/sword.c" becomes "binaries/obj/sword.b". Leading slashes of the
// directory are dropped so that the path is relative to the working directory.
std::string binary_path_of(const char* name) {
    std::string dir = config_str[CFG_SAVE_BINARIES_DIR] ? config_str[CFG_SAVE_BINARIES_DIR] : "";
    while (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
    std::string file = name;
    if (!file.empty()) file.back() = 'b';
    return dir + "/" + file;
}

// Removes every leading slash, so "//a/b.c" becomes "a/b.c" and is looked up from the working
// directory instead of the file system root.
std::string strip_slash(const char* name) {
    while (*name == '/') name++;
    return name;
}

// Writes all bytes to `path` through a temporary file renamed over it, so
// that a crash or a full disk never leaves a partial binary under the real
// name.  Every write and the close are checked.
bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& data) {
    std::string tmp = path + ".tmp";
    FILE* f = crdir_fopen(tmp.c_str());
    if (!f) return false;
    // In these steps the call stands before "&& ok", so flush and close run even after an earlier
    // failure and the stream is closed on every path.
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // Only complete data is renamed into place. After a failure the temporary file is removed and
    // a binary already stored under the real name stays as it was.
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        debug_message("I/O error in save_binary.\n");
        std::remove(tmp.c_str());
    }
    return ok;
}

}  // namespace

// CRC-32 with the usual starting value and final inversion. An empty range gives 0.
uint32_t binary_checksum(const uint8_t* data, size_t size) {
    // The table is built on first use. Entry 1 tells whether that has happened, because entry 0 is
    // zero even in a finished table.
    if (!crc_table[1]) init_crc_table();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; i++)
        c = crc_table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Sets the ids that saving stamps and loading compares, so it has to run before either. Times are
// cut to 32 bits, which is enough as they are only tested for equality.
void init_binaries(int argc, char** argv) {
    struct stat st;
    std::string found;
    if (argc > 0 && argv[0] && do_stat(argv[0], &st, &found)) {
        driver_id = static_cast<uint32_t>(st.st_mtime);
    } else {
        // With no time stamp to go by, the current time stands in, so binaries from earlier runs
        // do not match and are compiled anew.
        driver_id = static_cast<uint32_t>(time(nullptr));
        debug_message("Can't find \"%s\", ignoring old binaries.\n", argc > 0 && argv[0] ? argv[0] : "");
        debug_message("Try invoking the driver using the full pathname.\n");
    }
    uint32_t h = 0;
    config_id = 0;
    // Options and the configuration file may come in any order. The first argument without a dash
    // supplies the configuration's time; once config_id is nonzero, later ones are passed over.
    for (int i = 1; i < argc && argv[i]; i++) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            // Only these two options enter the id. Doubling before the xor makes their order
            // count: hashes 5 then 3 give (5 * 2) ^ 3 = 9, while 3 then 5 give (3 * 2) ^ 5 = 3.
            // The mask keeps 16 bits.
            if (arg[1] == 'm' || arg[1] == 'D')
                h = ((h * 2) ^ whashstr(arg + 2, 32)) & 0xffff;
            continue;
        }
        if (config_id == 0)
            config_id = do_stat(arg, &st, nullptr) ? static_cast<uint32_t>(st.st_mtime)
                                                   : static_cast<uint32_t>(time(nullptr));
    }
    // The option hash goes into the upper half and leaves the low 16 bits of the time untouched.
    // It is mixed in after the loop because the loop uses zero to mean that no configuration was
    // seen yet.
    config_id ^= h << 16;
    // Hashes the efun table as it stands at this moment; later changes to it would not show in the
    // id.
    build_id = compute_build_id();
}

// Compares paths as text after dropping leading slashes on both sides and trailing slashes on the
// directory. The directory itself counts as inside.
bool in_save_binaries_dir(const char* path) {
    std::string dir = strip_slash(config_str[CFG_SAVE_BINARIES_DIR] ? config_str[CFG_SAVE_BINARIES_DIR] : "");
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    if (dir.empty() || dir == ".") return false;
    std::string p = strip_slash(path);
    // The character after the prefix must be a slash. With "binaries" configured, "binaries/a.b"
    // matches but "binaries2/a.b" does not.
    return p == dir || (p.size() > dir.size() && p.compare(0, dir.size(), dir) == 0 && p[dir.size()] == '/');
}

// Opens for writing and creates missing parent directories only when the plain open fails, so the
// usual case costs one call. The caller closes the stream; null means it could not be opened.
FILE* crdir_fopen(const char* path) {
    if (FILE* f = std::fopen(path, "wb")) return f;
    std::string p = path;
    // Visits each parent from the top down: "a/b/c.b" gives "a" and then "a/b". The search starts
    // at position 1 so that a leading slash does not produce an empty directory name.
    for (size_t at = p.find('/', 1); at != std::string::npos; at = p.find('/', at + 1)) {
        std::string dir = p.substr(0, at);
        struct stat st;
        if (stat(dir.c_str(), &st) == 0) continue;
        // EEXIST is accepted because the directory may have appeared between the stat and this
        // call.
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
    }
    return std::fopen(path, "wb");
}

// Returns 1 when t is at least as new as the file, 0 when the file is newer and -1 when it cannot
// be examined. Callers testing for less than 1 treat a missing file as a reason to refuse; those
// testing for 0 tolerate it.
int check_times(const timespec& t, const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    if (t.tv_sec != st.st_mtim.tv_sec) return t.tv_sec > st.st_mtim.tv_sec ? 1 : 0;
    // Within the same second the nanoseconds decide, and a tie counts as up to date.
    return t.tv_nsec >= st.st_mtim.tv_nsec ? 1 : 0;
}

// Builds the whole image in memory without touching the disk. False with *too_long unset means
// that the program does not fit the format and is simply not saved; *too_long marks an oversized
// string, which save_binary turns into an error.
bool build_binary_image(const program* p, const char* includes, size_t includes_len, const uint16_t* switches,
                        size_t num_switches, std::vector<uint8_t>* out, bool* too_long) {
    *too_long = false;
    program_sizes s = sizes_of(p);
    program_layout l = file_layout(s);
    // The includes and switch positions have 2-byte length fields counted in bytes, so at most
    // 32767 switch positions fit (65534 bytes). Testing here keeps the casts below from cutting
    // off values.
    if (l.total > 0xffff || includes_len > 0xffff || num_switches * 2 > 0xffff) return false;
    unsigned line_len = 0;
    // Element 0 holds the block's length in bytes, element 1 the start of the line records in
    // 2-byte units. An inconsistent block is refused here, as the loader would refuse it later.
    if (p->file_table) {
        line_len = p->file_table[0];
        if (line_len < 4 || p->file_table[1] < 2 || p->file_table[1] * 2u > line_len) return false;
    }
    out->clear();
    writer w{*out};
    w.bytes(MAGIC, 4);
    w.u32(driver_id);
    w.u32(config_id);
    w.u32(build_id);
    w.u32(0);   // the checksum, filled in at the end
    w.u16(static_cast<uint16_t>(includes_len));
    w.bytes(includes, includes_len);
    w.text(p->file_name);
    w.u32(static_cast<uint32_t>(l.total));
    std::vector<uint8_t> block = encode_block(p, s, l);
    w.bytes(block.data(), block.size());
    // The texts follow in the order in which read_binary_image takes them, and their numbers are
    // not repeated here: the loader gets them from the program block. Each inherited program must
    // already be linked.
    for (unsigned i = 0; i < p->num_inherits; i++) w.text(p->inherits[i].prog->file_name);
    for (unsigned i = 0; i < p->num_strings; i++) {
        if (!w.text(p->strings[i])) {
            *too_long = true;
            return false;
        }
    }
    for (unsigned i = 0; i < p->num_own_vars; i++) w.text(p->var_names[i]);
    for (unsigned i = 0; i < p->num_own_functions; i++) w.text(p->functions[i].name);
    w.u16(static_cast<uint16_t>(line_len));
    if (line_len) w.bytes(p->file_table, line_len);
    w.u16(static_cast<uint16_t>(num_switches * 2));
    for (size_t i = 0; i < num_switches; i++) w.u16(switches[i]);
    // Must come last, since the checksum covers everything behind the header. The data pointer is
    // fetched only now because the vector may have moved while growing.
    put32(out->data() + BINARY_CHECKSUM_OFFSET,
          binary_checksum(out->data() + BINARY_HEADER_SIZE, out->size() - BINARY_HEADER_SIZE));
    return true;
}

// Saving is optional: a refusal, a program that does not fit or a missing directory returns
// quietly and leaves prog usable. Only the string error releases prog, so the caller must not
// touch it when that error is raised.
void save_binary(program* prog, const char* includes, size_t includes_len, const uint16_t* switches,
                 size_t num_switches) {
    // Without a hook, saving is allowed.
    if (binaries_world.valid_save_binary && !binaries_world.valid_save_binary(prog->file_name)) return;
    std::vector<uint8_t> image;
    bool too_long = false;
    bool fits = build_binary_image(prog, includes, includes_len, switches, num_switches, &image, &too_long);
    if (too_long) {
        // The program was never handed out: release it before unwinding.
        deallocate_program(prog);
        error("String too long for save_binary.\n");
    }
    if (!fits) return;
    std::string dir = strip_slash(config_str[CFG_SAVE_BINARIES_DIR] ? config_str[CFG_SAVE_BINARIES_DIR] : "");
    struct stat st;
    // The top directory must already exist. Only directories below it are created on demand, so
    // removing it turns saving off.
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (binaries_world.compile_log && binaries_world.compile_log()) debug_message(" saving binary ... ");
    // The result is not needed here: a failed write costs only the saved copy, and the program in
    // memory stays valid.
    write_file_atomically(binary_path_of(prog->file_name), image);
}

void glue_save_binary(program* prog, const char* includes, size_t includes_len, const char* patches,
                      size_t patches_len) {
    // The positions arrive as raw bytes, so they are copied into a vector with the right alignment
    // for 16-bit access. An odd last byte is dropped: 5 bytes give 2 positions.
    std::vector<uint16_t> switches(patches_len / 2);
    if (!switches.empty()) std::memcpy(switches.data(), patches, switches.size() * 2);
    save_binary(prog, includes, includes_len, switches.data(), switches.size());
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// A bounded reader: every read checks the remaining bytes first; a read
// past the end sets `bad` and yields zeros.
struct reader {
    const uint8_t* p;
    size_t left;
    // Once set it stays set, and all later reads fail too. Callers can therefore read several
    // fields in a row and test once at the end.
    bool bad = false;
    bool need(size_t n) {
        if (bad || n > left) {
            bad = true;
            return false;
        }
        return true;
    }
    // Returns a pointer into the input, valid only as long as that buffer is. Taking 0 bytes
    // succeeds, so empty texts and lists are not mistaken for errors.
    const uint8_t* take(size_t n) {
        if (!need(n)) return nullptr;
        const uint8_t* at = p;
        p += n;
        left -= n;
        return at;
    }
    uint16_t u16() {
        const uint8_t* at = take(2);
        return at ? read_u16(at) : 0;
    }
    uint32_t u32() {
        const uint8_t* at = take(4);
        return at ? read_u32(at) : 0;
    }
    // A counted text without zero bytes, or false.
    bool text(std::string* out) {
        uint16_t n = u16();
        const uint8_t* at = take(n);
        if (!at) return false;
        // The names are later passed on as C strings, where an embedded zero would silently
        // shorten them. Such a text is treated as damage.
        if (std::memchr(at, 0, n)) {
            bad = true;
            return false;
        }
        out->assign(reinterpret_cast<const char*>(at), n);
        return true;
    }
};

// A class type carries the class number in its low bits, and that number must exist in this
// program. Types without the class bit pass unchecked.
bool class_type_ok(uint16_t type, unsigned num_classes) {
    return !(type & TYPE_MOD_CLASS) || (type & CLASS_INDEX_MASK) < num_classes;
}

// The program block of the file, checked and copied into a new program.
// Returns null when anything in it does not fit.
program* decode_block(const uint8_t* b, size_t size) {
    if (size < FILE_HEADER) return nullptr;
    program_sizes s;
    s.code_size = read_u16(b + H_CODE_SIZE);
    s.num_own_functions = read_u16(b + H_NUM_FUNCTIONS);
    s.inherited_function_count = read_u16(b + H_INHERITED_COUNT);
    s.num_classes = read_u16(b + H_NUM_CLASSES);
    s.num_strings = read_u16(b + H_NUM_STRINGS);
    s.num_own_vars = read_u16(b + H_NUM_OWN_VARS);
    s.num_inherits = read_u16(b + H_NUM_INHERITS);
    uint32_t at_types = read_u32(b + H_ARG_TYPES), at_index = read_u32(b + H_ARG_TYPE_INDEX);
    // One nonzero slot is enough to count as saved types; the comparison with the layout below
    // then rejects a block in which only one of them is right.
    s.save_types = at_types != 0 || at_index != 0;
    if (s.save_types) {
        // Tested before subtracting because the values are unsigned: offsets 100 and 96 would give
        // a huge count instead of a negative one.
        if (at_index < at_types) return nullptr;
        // Area sizes are rounded to 4 bytes, so an odd count comes back one higher: 3 types take 6
        // bytes, padded to 8, and read as 4. The layout is the same for both, and the extra type
        // is the zero padding.
        s.num_arg_types = (at_index - at_types) / 2;
    }
    uint32_t cm = read_u32(b + H_CLASS_MEMBERS), st = read_u32(b + H_STRINGS);
    if (st < cm) return nullptr;
    s.num_class_members = (st - cm) / FILE_CLASS_MEMBER;
    unsigned num_vars_total = read_u16(b + H_NUM_VARS_TOTAL);
    // The limits are tested on the bare counts, before a layout is computed or memory is allocated
    // from them.
    if (check_program_limits(s, s.inherited_function_count + s.num_own_functions, num_vars_total)) return nullptr;
    if (s.num_own_vars > num_vars_total) return nullptr;

    // Every slot must hold exactly the offset this layout gives, and the
    // slots without meaning in a file must be zero.
    program_layout l = file_layout(s);
    const struct {
        size_t field;
        size_t want;
    } slots[] = {
        {H_FILE_NAME, 0}, {H_LINE_TABLE, 0}, {H_FILE_TABLE, 0}, {H_RESERVED1, 0},
        {H_CODE, l.code}, {H_FUNCTIONS, l.functions}, {H_FUNC_FLAGS, l.func_flags}, {H_CLASSES, l.classes},
        {H_CLASS_MEMBERS, l.class_members}, {H_STRINGS, l.strings}, {H_VAR_NAMES, l.var_names},
        {H_VAR_TYPES, l.var_types}, {H_INHERITS, l.inherits}, {H_TOTAL_SIZE, l.total},
        {H_ARG_TYPES, s.save_types ? l.arg_types : 0}, {H_ARG_TYPE_INDEX, s.save_types ? l.arg_type_index : 0},
    };
    for (const auto& slot : slots)
        if (read_u32(b + slot.field) != slot.want) return nullptr;
    if (l.total != size || read_u16(b + H_RESERVED0) || read_u16(b + H_REF_COUNT) || read_u16(b + H_FUNP_REF_COUNT))
        return nullptr;

    // The memory block has its own layout with real pointers. From here on a failure must release
    // p, so the checks collect in ok and meet at one exit instead of returning early.
    program* p = allocate_program_block(s);
    if (!p) return nullptr;
    p->num_vars_total = static_cast<uint16_t>(num_vars_total);
    p->heart_beat_index = read_u16(b + H_HEART_BEAT);
    unsigned num_indexes = s.inherited_function_count + s.num_own_functions;
    bool ok = p->heart_beat_index <= num_indexes;

    std::memcpy(p->code, b + l.code, s.code_size);
    for (unsigned i = 0; i < s.num_own_functions; i++) {
        const uint8_t* e = b + l.functions + i * FILE_FUNCTION_ENTRY;
        function_entry& f = p->functions[i];
        f.return_type = read_u16(e + 4);
        f.num_args = e[6];
        f.num_locals = e[7];
        f.address = read_u16(e + 8);
        // The name and profiling words must be zero as written. Arguments and locals are added as
        // int, so two large byte values cannot wrap around below the frame limit.
        ok = ok && read_u32(e) == 0 && read_u16(e + 10) == 0 && read_u32(e + 12) == 0 && read_u32(e + 16) == 0 &&
             read_u32(e + 20) == 0 && class_type_ok(f.return_type, s.num_classes) &&
             f.num_args + f.num_locals < PROG_MAX_FRAME_SLOTS;
    }
    // An index is an alias, inherited or the program's own. Inherited ones must lie below
    // inherited_function_count and own ones at or above it; an alias must point to a different
    // index within the range.
    for (unsigned i = 0; i < num_indexes; i++) {
        uint16_t flags = read_u16(b + l.func_flags + i * 2);
        p->func_flags[i] = flags;
        if (flags & FUNC_ALIAS)
            ok = ok && (flags & FUNC_ALIAS_MASK) < num_indexes && (flags & FUNC_ALIAS_MASK) != i;
        else if (flags & FUNC_INHERITED)
            ok = ok && i < s.inherited_function_count;
        else
            ok = ok && i >= s.inherited_function_count;
    }
    // An alias must lead to an index that is not an alias itself.
    for (unsigned i = 0; ok && i < num_indexes; i++)
        if (p->func_flags[i] & FUNC_ALIAS) ok = !(p->func_flags[p->func_flags[i] & FUNC_ALIAS_MASK] & FUNC_ALIAS);
    if (s.save_types) {
        for (unsigned i = 0; i < s.num_arg_types; i++) p->arg_types[i] = read_u16(b + l.arg_types + i * 2);
        for (unsigned i = 0; i < s.num_own_functions; i++) {
            uint16_t x = read_u16(b + l.arg_type_index + i * 2);
            p->arg_type_index[i] = x;
            // The function's slice of types must end inside the area: with 4 types, start 2 and 3
            // arguments give 5, which is refused. num_args is already filled by the function loop
            // above, so that loop has to run first.
            ok = ok && (x == INDEX_START_NONE || x + p->functions[i].num_args <= s.num_arg_types);
        }
        for (unsigned i = 0; i < s.num_arg_types; i++) ok = ok && class_type_ok(p->arg_types[i], s.num_classes);
    }
    for (unsigned i = 0; i < s.num_classes; i++) {
        const uint8_t* c = b + l.classes + i * FILE_CLASS_DEF;
        class_def& d = p->classes[i];
        d.name = read_u16(c);
        d.size = read_u16(c + 4);
        d.index = read_u16(c + 6);
        // Index and size are added in a wider type than 16 bits, so a sum past 65535 is caught
        // rather than wrapping to a small number.
        ok = ok && read_u16(c + 2) == 0 && d.name < s.num_strings && d.index + d.size <= s.num_class_members;
    }
    for (unsigned i = 0; i < s.num_class_members; i++) {
        class_member& m = p->class_members[i];
        m.name = read_u16(b + l.class_members + i * 4);
        m.type = read_u16(b + l.class_members + i * 4 + 2);
        ok = ok && m.name < s.num_strings && class_type_ok(m.type, s.num_classes);
    }
    // The string pointers are zero in the file; read_binary_image stores the real ones after this
    // function returns.
    for (unsigned i = 0; i < s.num_strings; i++) ok = ok && read_u32(b + l.strings + i * 4) == 0;
    for (unsigned i = 0; i < s.num_own_vars; i++) {
        ok = ok && read_u32(b + l.var_names + i * 4) == 0;
        p->var_types[i] = read_u16(b + l.var_types + i * 2);
        ok = ok && class_type_ok(p->var_types[i], s.num_classes);
    }
    // Only the unused bytes can be checked here. Whether the offsets are right depends on the
    // inherited programs, so inherits_fit tests them once those are linked.
    for (unsigned i = 0; i < s.num_inherits; i++) {
        const uint8_t* e = b + l.inherits + i * FILE_INHERIT_ENTRY;
        inherit_entry& ie = p->inherits[i];
        ie.function_offset = read_u16(e + 4);
        ie.variable_offset = read_u16(e + 6);
        ie.modifiers = read_u16(e + 8);
        ok = ok && read_u32(e) == 0 && read_u16(e + 10) == 0;
    }
    if (!ok) {
        deallocate_program(p);
        return nullptr;
    }
    return p;
}

// The inherited programs fit the places this program gives them: their
// function ranges and variable blocks follow each other without gaps.
bool inherits_fit(const program* p) {
    // Every inherits entry must have its prog set. For spans of 10 and 4 functions with 3 and 2
    // variables, the entries must start at (0, 0) and (10, 3), and the totals must be 14 functions
    // and 5 variables before the program's own.
    unsigned next_function = 0, next_variable = 0;
    for (unsigned i = 0; i < p->num_inherits; i++) {
        const inherit_entry& ie = p->inherits[i];
        if (ie.function_offset != next_function || ie.variable_offset != next_variable) return false;
        next_function += inherited_index_span(ie.prog);
        next_variable += ie.prog->num_vars_total;
    }
    if (next_function != p->inherited_function_count) return false;
    if (next_variable + p->num_own_vars != p->num_vars_total) return false;
    // Every index must lead to a function entry.
    for (unsigned i = 0; i < num_function_indexes(p); i++)
        if (!find_func_entry(p, i)) return false;
    return true;
}

// The line information block: its lengths, segments and records agree.
bool line_info_fits(const uint8_t* ft, unsigned len, const program* p) {
    if (len < 4 || read_u16(ft) != len) return false;
    // Byte offset at which the line records begin. Ahead of it lie a 4-byte head and 4-byte
    // segments, behind it 3-byte records: length 18 with offset 12 means two segments and two
    // records.
    unsigned records = read_u16(ft + 2) * 2u;
    if (records < 4 || records > len || (records - 4) % 4 != 0 || (len - records) % 3 != 0) return false;
    for (unsigned at = 4; at < records; at += 4) {
        // The file is a string number counted from 1, with 0 for none. The strings must be loaded
        // before this check, since it looks at their pointers.
        unsigned file = read_u16(ft + at + 2);
        if (file > p->num_strings || (file && !p->strings[file - 1])) return false;
    }
    return true;
}

// Releases the names and the partial program after a failed read.
void discard(program* p) {
    if (p) deallocate_program(p);
}

// Cuts the ".c" ending, as loaded objects are looked up without it: "std/room.c" becomes
// "std/room". Names of two characters or less, or without the ending, come back unchanged.
std::string object_name_of(const std::string& file) {
    if (file.size() > 2 && file.compare(file.size() - 2, 2, ".c") == 0) return file.substr(0, file.size() - 2);
    return file;
}

}  // namespace

// Works on bytes already in memory and goes from cheap tests to costly ones. A null t skips every
// file time comparison. On success the caller gets the program in r.prog; otherwise r.prog is not
// set and r.reason tells why.
binary_read read_binary_image(const uint8_t* data, size_t size, const char* name, const timespec* t) {
    binary_read r;
    auto reject = [&r](const char* why) {
        r.reason = why;
        return r;
    };
    reader in{data, size};
    const uint8_t* magic = in.take(4);
    if (!magic || std::memcmp(magic, MAGIC, 4) != 0) return reject("out of date. (bad magic number)\n");
    if (in.u32() != driver_id) return reject("out of date. (driver changed)\n");
    if (in.u32() != config_id) return reject("out of date. (config file changed)\n");
    if (in.u32() != build_id) return reject("out of date. (driver changed)\n");
    uint32_t sum = in.u32();
    // The test of in.bad comes first so that a truncated header ends here, before its size is
    // subtracted from a smaller total.
    if (in.bad || sum != binary_checksum(data + BINARY_HEADER_SIZE, size - BINARY_HEADER_SIZE))
        return reject("out of date. (bad checksum)\n");

    if (t) {
        const char* se = config_str[CFG_SIMUL_EFUN_FILE];
        if (se && se[0]) {
            std::string path = strip_slash(se);
            if (path.size() < 2 || path.compare(path.size() - 2, 2, ".c") != 0) path += ".c";
            // A simul_efun file that cannot be examined gives -1 and also refuses the binary.
            if (check_times(*t, path.c_str()) < 1) return reject("out of date (simul_efun newer).\n");
        }
    }
    uint16_t inc_len = in.u16();
    const uint8_t* inc = in.take(inc_len);
    // A nonempty list must end in a zero byte. This keeps strlen in the loop below inside the
    // list.
    if (!inc || (inc_len && inc[inc_len - 1] != 0)) return reject("out of date. (bad include list)\n");
    if (t) {
        // The names lie one after another, each with its closing zero: for "a.h" and "b.h" the
        // positions are 0, 4 and then 8, the end.
        for (size_t at = 0; at < inc_len;) {
            const char* file = reinterpret_cast<const char*>(inc + at);
            if (check_times(*t, strip_slash(file).c_str()) < 1) return reject("out of date (include file newer).\n");
            at += std::strlen(file) + 1;
        }
    }
    std::string pname;
    // A binary that was copied or renamed to another program's path is refused, since its contents
    // belong to the stored name.
    if (!in.text(&pname) || pname != name) return reject("binary name inconsistent with file.\n");

    const char* damaged = "out of date. (damaged binary)\n";
    uint32_t block_size = in.u32();
    const uint8_t* block = in.take(block_size);
    if (!block) return reject(damaged);
    program* p = decode_block(block, block_size);
    if (!p) return reject(damaged);
    p->file_name = make_shared_string(name);

    for (unsigned i = 0; i < p->num_inherits; i++) {
        std::string q;
        if (!in.text(&q) || q.empty()) {
            discard(p);
            return reject(damaged);
        }
        // The inherited source must exist and be no newer than this binary. Its own saved binary
        // only counts when it is newer; a missing one gives -1 and is accepted.
        if (t && (check_times(*t, q.c_str()) < 1 || check_times(*t, binary_path_of(q.c_str()).c_str()) == 0)) {
            discard(p);
            return reject("out of date (inherited source newer).\n");
        }
        // The inherited program must come from an object that is already loaded and not
        // destructed. Nothing is loaded from here; the name goes back in missing_inherit so that
        // the caller can see what is lacking.
        object* ob = find_loaded_object(object_name_of(q).c_str());
        program* ip = ob && !(ob->flags & O_DESTRUCTED) ? ob->prog : nullptr;
        if (!ip) {
            discard(p);
            r.missing_inherit = q;
            return reject("missing inherited prog.\n");
        }
        if (!ip->file_name || q != ip->file_name) {
            discard(p);
            return reject(damaged);
        }
        // This program now holds a pointer to ip, so it takes a reference of its own before
        // linking.
        reference_prog(ip, "inheritance");
        p->inherits[i].prog = ip;
    }
    // Needs all programs linked. It catches an inherited program whose number of functions or
    // variables differs from what this binary was compiled against.
    if (!inherits_fit(p)) {
        discard(p);
        return reject("out of date (inherited program changed).\n");
    }

    std::string text;
    // The slot is written only after a good read. Shared strings give equal texts the same
    // pointer, which the duplicate check below depends on.
    auto fill = [&](char** slot) {
        if (!in.text(&text)) return false;
        *slot = make_shared_string(text.c_str());
        return true;
    };
    // The order must match the writer: strings, variable names, function names. The first failure
    // stops the remaining loops.
    bool ok = true;
    for (unsigned i = 0; ok && i < p->num_strings; i++) ok = fill(&p->strings[i]);
    for (unsigned i = 0; ok && i < p->num_own_vars; i++) ok = fill(&p->var_names[i]);
    for (unsigned i = 0; ok && i < p->num_own_functions; i++) ok = fill(&p->functions[i].name);
    // The own table must be in the order lookups expect: ordinary names
    // by text, then names beginning with "#", each name once.
    unsigned ordinary = 0;
    while (ok && ordinary < p->num_own_functions && p->functions[ordinary].name[0] != '#') ordinary++;
    for (unsigned i = ordinary; ok && i < p->num_own_functions; i++) ok = p->functions[i].name[0] == '#';
    for (unsigned i = 1; ok && i < ordinary; i++)
        ok = std::strcmp(p->functions[i - 1].name, p->functions[i].name) < 0;
    // Comparing pointers is enough because the names are shared strings. The ordinary names are
    // already distinct through the strict ordering above, so only the "#" names are compared.
    for (unsigned i = 0; ok && i < p->num_own_functions; i++)
        for (unsigned j = ordinary; j < i; j++) ok = ok && p->functions[j].name != p->functions[i].name;

    uint16_t line_len = in.u16();
    const uint8_t* lines = in.take(line_len);
    ok = ok && lines && (line_len == 0 || line_info_fits(lines, line_len, p));
    if (ok && line_len) {
        // The size is rounded up to a multiple of 8, with zeros behind the data: 18 bytes take 24.
        auto* ft = static_cast<uint16_t*>(std::calloc(1, (line_len + 7u) & ~7u));
        if (!ft) fatal("Out of memory.\n");
        std::memcpy(ft, lines, line_len);
        p->file_table = ft;
        // Points into the block owned by file_table, so it must not be freed separately.
        p->line_table = reinterpret_cast<uint8_t*>(ft) + read_u16(lines + 2) * 2u;
    }

    uint16_t switch_len = in.u16();
    const uint8_t* switch_list = in.take(switch_len);
    // No bytes may remain: leftover data means that the counts and the contents disagree.
    ok = ok && switch_list && switch_len % 2 == 0 && in.left == 0;
    int simuls = binaries_world.num_simul_efuns ? binaries_world.num_simul_efuns() : 0;
    // The code is verified only now because the strings, functions and inherited programs are in
    // place. A null result means that no objection was found.
    const char* why = ok ? verify_program_code(p, simuls) : nullptr;
    // Each listed position must hold a switch instruction of the string kind with its operands
    // inside the code. The size is tested first, so the code bytes are read only within bounds.
    for (unsigned i = 0; ok && !why && i < switch_len / 2u; i++) {
        unsigned at = read_u16(switch_list + i * 2);
        if (at + SWITCH_OPERAND_BYTES >= p->code_size || p->code[at] != OP_SWITCH ||
            decode_switch_type(p->code[at + 1]).kind != SWITCH_STRINGS)
            ok = false;
    }
    if (!ok || why) {
        discard(p);
        return reject(damaged);
    }
    r.prog = p;
    return r;
}

// Null means that the caller has to compile the source; with log set, the reason is printed once
// the file has been opened and accepted for reading.
program* int_load_binary(const char* name, bool log) {
    num_parse_error = 0;
    std::string path = binary_path_of(name);
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    // Size and time are taken from the open descriptor, so they belong to the file being read even
    // if another is renamed over the path meanwhile. Files above 1 << 24 bytes (16 MiB) are not
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 24)) {
        close(fd);
        return nullptr;
    }
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // read may deliver less than asked for, so it is repeated until the buffer is full. An error
    // or an early end leaves got short, which is refused below.
    while (got < data.size()) {
        ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (log) debug_message(" loading binary %s ... ", name);
    auto refuse = [log](const char* why) -> program* {
        if (log) debug_message("%s", why);
        return nullptr;
    };
    if (got != data.size()) return refuse("out of date. (damaged binary)\n");
    if (check_times(st.st_mtim, name) < 1) return refuse("out of date (source file newer).\n");
    binary_read r = read_binary_image(data.data(), data.size(), name, &st.st_mtim);
    if (!r.prog) {
        if (!r.missing_inherit.empty()) {
            // inherit_file owns a heap copy, so the old one is freed before the new name is
            // stored. The copy is needed because r ends with this function.
            std::free(inherit_file);
            inherit_file = strdup(r.missing_inherit.c_str());
        }
        return refuse(r.reason);
    }
    if (log) debug_message("done.\n");
    return r.prog;
}
