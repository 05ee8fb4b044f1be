// vm/opcodes.h - the bytecode: opcodes, operand encodings, switch tables.
//
// The instruction list lives in vm/opcodes.def; this header turns it into
// the enum, the registered names and the operand widths, and gives the
// readers and writers of every operand encoding, so the code generator, the
// interpreter, saved binaries and the disassembler agree byte for byte.
//
// Encoding rules: one opcode byte, then operands packed with no alignment;
// multi-byte operands are little-endian and read byte by byte.  Opcodes 0
// to 119 are machine instructions; a byte of 120 or more in opcode position
// is a call of the one-argument efun with that code.  Efuns with codes 225
// to 353 are reached through the prefixes call_efun0 .. call_efunv followed
// by the byte code - 225.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int OPERANDS_VARIABLE = -1;

enum opcode : uint8_t {
#define OPCODE(code, ename, rname, operands, format) OP_##ename = code,
#include "vm/opcodes.def"
#undef OPCODE
};

constexpr int NUM_MACHINE_INSTRS = 120;   // opcodes 0 .. 119
constexpr int EFUN_FIRST_CODE = 120;      // first efun code
constexpr int EFUN_LAST_ONE_BYTE = 224;   // last code emitted as a single byte
constexpr int EFUN_PREFIX_BASE = 225;     // prefixed codes: operand = code - 225
constexpr int EFUN_LAST_CODE = 353;
constexpr int NUM_INSTRS = EFUN_LAST_CODE + 1;
constexpr int NUM_EFUNS = EFUN_LAST_CODE - EFUN_FIRST_CODE + 1;

// Registered names of the machine instructions (nullptr: none).
inline constexpr const char* opcode_names[NUM_MACHINE_INSTRS] = {
#define OPCODE(code, ename, rname, operands, format) rname,
#include "vm/opcodes.def"
#undef OPCODE
};

// Operand bytes after each machine opcode (OPERANDS_VARIABLE: see
// instruction_length).
inline constexpr int8_t opcode_operand_bytes[NUM_MACHINE_INSTRS] = {
#define OPCODE(code, ename, rname, operands, format) operands,
#include "vm/opcodes.def"
#undef OPCODE
};

// What the operands of a machine instruction mean (the last column of
// vm/opcodes.def).
enum operand_format : uint8_t {
    OPF_NONE,             // no operands
    OPF_PUSH,             // byte n, n item bytes
    OPF_EFUN_PREFIX,      // byte e: efun 225 + e (call_efun0 .. call_efun3)
    OPF_EFUNV,            // byte argument count, byte e
    OPF_SHORT_INT,        // signed 2-byte number
    OPF_NUMBER,           // signed 4-byte number
    OPF_REAL,             // 4-byte real
    OPF_BYTE,             // byte number
    OPF_NBYTE,            // byte number, negated
    OPF_STRING,           // 2-byte string index
    OPF_SHORT_STRING,     // byte string index
    OPF_COUNT16,          // 2-byte value count
    OPF_COUNT8,           // byte count of lvalues
    OPF_FORWARD,          // forward offset
    OPF_BACKWARD,         // backward offset
    OPF_CATCH,            // forward offset past the matching end_catch
    OPF_FOREACH,          // byte flags, byte variable, [byte variable]
    OPF_LOOP_COND_LOCAL,  // byte local, byte local, backward offset
    OPF_LOOP_COND_NUMBER, // byte local, signed 4-byte number, backward offset
    OPF_WHILE_DEC,        // byte local, backward offset
    OPF_LOCAL,            // byte local
    OPF_GLOBAL,           // byte global
    OPF_MEMBER,           // byte member number
    OPF_CLASS,            // byte class index
    OPF_EXPAND,           // byte depth
    OPF_SWITCH,           // byte type, 2-byte table, end and default
    OPF_CALL,             // 2-byte function index, byte argument count
    OPF_CALL_INHERITED,   // byte inherit, 2-byte function index, byte count
    OPF_SIMUL_EFUN,       // 2-byte simul_efun index, byte argument count
    OPF_FUNCTION,         // "(::)": byte kind, then by kind
    OPF_RESERVED,         // one byte, never generated
};

inline constexpr operand_format opcode_operand_format[NUM_MACHINE_INSTRS] = {
#define OPCODE(code, ename, rname, operands, format) format,
#include "vm/opcodes.def"
#undef OPCODE
};

// The name of an instruction or efun for messages and traces: its
// registered name without a leading "_", or "efun" and the code in decimal
// when it has none.  Codes outside 0 .. 353 also print as "efun N".
const char* query_instr_name(int code);

// Registers the name and result type of a machine instruction (code below
// 120); later names replace earlier ones.
void int_add_instr_name(const char* name, int code, int type);

// ---------------------------------------------------------------------------
// Operand readers and writers (little-endian, unaligned).

inline uint8_t read_u8(const uint8_t* p) { return p[0]; }
inline uint16_t read_u16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline int16_t read_i16(const uint8_t* p) { return (int16_t)read_u16(p); }
inline uint32_t read_u32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline int32_t read_i32(const uint8_t* p) { return (int32_t)read_u32(p); }
inline float read_real(const uint8_t* p) {
    uint32_t bits = read_u32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void write_u8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void write_u16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void write_u32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
inline void write_i16(uint8_t* p, int16_t v) { write_u16(p, (uint16_t)v); }
inline void write_i32(uint8_t* p, int32_t v) { write_u32(p, (uint32_t)v); }
inline void write_real(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    write_u32(p, bits);
}

// ---------------------------------------------------------------------------
// Branch offsets: 2 bytes, unsigned, counted from the first byte of the
// offset itself.

// Where a forward offset stored at `at` leads.
inline const uint8_t* forward_target(const uint8_t* at) { return at + read_u16(at); }
// Where a backward offset stored at `at` leads.
inline const uint8_t* backward_target(const uint8_t* at) { return at - read_u16(at); }

// The operand that leads from the offset at code position `at` to code
// position `target` (both offsets into the code).  Returns false when the
// distance does not fit 16 bits or points the wrong way; the low 16 bits
// are still stored in *out so that a caller reporting the error can go on.
inline bool encode_forward_offset(unsigned at, unsigned target, uint16_t* out) {
    long d = (long)target - (long)at;
    *out = (uint16_t)d;
    return d >= 0 && d <= 0xffff;
}
inline bool encode_backward_offset(unsigned at, unsigned target, uint16_t* out) {
    long d = (long)at - (long)target;
    *out = (uint16_t)d;
    return d >= 0 && d <= 0xffff;
}

// ---------------------------------------------------------------------------
// "push": byte n, then n item bytes.  Top two bits: the kind; low six: the
// index or the number 0..63.

constexpr uint8_t PUSH_STRING = 0x00;   // string-table entry
constexpr uint8_t PUSH_NUMBER = 0x40;   // number 0..63
constexpr uint8_t PUSH_GLOBAL = 0x80;   // global variable
constexpr uint8_t PUSH_LOCAL  = 0xc0;   // local variable
constexpr uint8_t PUSH_WHAT   = 0xc0;
constexpr uint8_t PUSH_MASK   = 0x3f;
constexpr unsigned PUSH_MAX_ITEMS = 255;

inline uint8_t push_item(uint8_t kind, unsigned value) { return (uint8_t)(kind | (value & PUSH_MASK)); }

// ---------------------------------------------------------------------------
// "foreach": byte flags, byte first variable, [byte second variable: only
// with FOREACH_MAPPING].

constexpr uint8_t FOREACH_LEFT_GLOBAL  = 0x1;   // key variable is a global
constexpr uint8_t FOREACH_RIGHT_GLOBAL = 0x2;   // value (or only) variable is a global
constexpr uint8_t FOREACH_MAPPING      = 0x8;   // two variables: key and value

// ---------------------------------------------------------------------------
// "(::)": byte kind, then by kind.

constexpr uint8_t FPK_LOCAL       = 2;     // 2-byte function index
constexpr uint8_t FPK_EFUN        = 3;     // 2-byte efun code
constexpr uint8_t FPK_SIMUL       = 4;     // 2-byte simul_efun index
constexpr uint8_t FPK_FUNCTIONAL  = 5;     // byte args, 2-byte length, code
constexpr uint8_t FPK_ANONYMOUS   = 8;     // byte args, byte locals, 2-byte length, code
constexpr uint8_t FPK_NOT_BINDABLE = 0x40; // refers to the object's globals or functions

// ---------------------------------------------------------------------------
// "switch": byte type, 2-byte table, 2-byte end, 2-byte default; the three
// offsets and every code offset inside the table count from the type byte.
//
// Table formats (type byte):
//   0xfe          direct: one 2-byte code offset per value from minval on
//                 (0 = default), then the signed 4-byte minval
//   0xf0 + k      sorted numbers: 6-byte entries (4-byte key, 2-byte offset)
//   k*16 + 0x0f   sorted strings (and the number 0): 6-byte entries
// with k = floor(log2(entries)), 0 .. SWITCH_MAX_LOG2.  k = 13 allows
// 8192 .. 16383 entries, more than 64K of code can hold, so every table the
// compiler can emit has a format.
//
// A sorted entry whose offset is 1 starts a range: it and the next entry
// (key = upper bound) match every value between the two keys inclusive.
//
// String keys are the index of the label's string in the program's string
// table, or -1 for the label 0; entries are sorted with -1 first and the
// strings in byte order (switch_string_order).  The order does not depend
// on addresses, so a saved table stays valid when it is loaded again.

constexpr uint8_t SWITCH_TYPE_DIRECT = 0xfe;
constexpr uint8_t SWITCH_TYPE_PLACEHOLDER = 0xff;   // written before the table is known
constexpr unsigned SWITCH_MAX_LOG2 = 13;
constexpr unsigned SWITCH_ENTRY_SIZE = 6;
constexpr unsigned SWITCH_DIRECT_ENTRY_SIZE = 2;
constexpr uint16_t SWITCH_RANGE_START = 1;          // code offset marking a range start
constexpr int32_t SWITCH_KEY_ZERO = -1;             // string tables: the label 0
constexpr unsigned SWITCH_OPERAND_BYTES = 7;        // type byte + three offsets

enum switch_kind : uint8_t { SWITCH_INVALID, SWITCH_DIRECT, SWITCH_NUMBERS, SWITCH_STRINGS };

struct switch_format {
    switch_kind kind;
    unsigned log2;    // k of sorted tables
};

// Decodes a type byte.
inline switch_format decode_switch_type(uint8_t type) {
    if (type == SWITCH_TYPE_DIRECT) return {SWITCH_DIRECT, 0};
    if ((type & 0xf0) == 0xf0 && (unsigned)(type & 0x0f) <= SWITCH_MAX_LOG2)
        return {SWITCH_NUMBERS, (unsigned)(type & 0x0f)};
    if ((type & 0x0f) == 0x0f && (unsigned)(type >> 4) <= SWITCH_MAX_LOG2)
        return {SWITCH_STRINGS, (unsigned)(type >> 4)};
    return {SWITCH_INVALID, 0};
}

// k for a sorted table of n entries: the largest k with 2^k <= n (0 for 0
// or 1 entries).
inline unsigned switch_log2(unsigned n) {
    unsigned k = 0;
    while (n >= (2u << k)) k++;
    return k;
}

// The type byte of a sorted table of n entries, or 0 when n has no format
// (the compiler then reports an error).
inline uint8_t switch_sorted_type(bool strings, unsigned n) {
    unsigned k = switch_log2(n);
    if (k > SWITCH_MAX_LOG2) return 0;
    return strings ? (uint8_t)(k * 16 + 0x0f) : (uint8_t)(0xf0 + k);
}

// The order of string switch keys.  Returns <0, 0, >0.
inline int switch_string_order(const char* a, const char* b) {
    return std::strcmp(a, b);
}

// The operands of a switch instruction; `base` points at the type byte.
struct switch_operands {
    uint8_t type;
    uint16_t table;     // offset of the table from base
    uint16_t end;       // offset of the end of the table from base
    uint16_t deflt;     // offset of the default code from base
};
inline switch_operands read_switch_operands(const uint8_t* base) {
    return {base[0], read_u16(base + 1), read_u16(base + 3), read_u16(base + 5)};
}

// Number of entries of a sorted table, or of value slots of a direct table.
inline unsigned switch_table_entries(const switch_operands& ops) {
    unsigned bytes = ops.end > ops.table ? (unsigned)(ops.end - ops.table) : 0;
    if (ops.type == SWITCH_TYPE_DIRECT) return bytes >= 4 ? (bytes - 4) / SWITCH_DIRECT_ENTRY_SIZE : 0;
    return bytes / SWITCH_ENTRY_SIZE;
}

// Code offset (from base) for a number in a direct or sorted numeric table.
// The caller has checked the format with decode_switch_type.
uint16_t switch_lookup_number(const uint8_t* base, int32_t value);

// Code offset (from base) for a string (is_zero false) or the number 0
// (is_zero true) in a string table; `strings` is the program's string table
// of num_strings entries (a key outside it never matches).
uint16_t switch_lookup_string(const uint8_t* base, const char* str, bool is_zero, char* const* strings,
                              unsigned num_strings);

// ---------------------------------------------------------------------------
// Efun calls.

// Writes the opcode bytes that call efun `code` with `nargs` arguments
// (after the arguments are pushed) and returns their number (1 to 3).
// `max_args` is the efun's maximum (-1: any number); a code of 120 .. 224
// is its own opcode, others go behind a prefix.
inline unsigned encode_efun_call(int code, int nargs, int max_args, uint8_t out[3]) {
    if (code <= EFUN_LAST_ONE_BYTE) {
        out[0] = (uint8_t)code;
        return 1;
    }
    if (nargs <= 3 && max_args != -1) {
        out[0] = (uint8_t)(OP_CALL_EFUN0 + nargs);
        out[1] = (uint8_t)(code - EFUN_PREFIX_BASE);
        return 2;
    }
    out[0] = OP_CALL_EFUNV;
    out[1] = (uint8_t)nargs;
    out[2] = (uint8_t)(code - EFUN_PREFIX_BASE);
    return 3;
}

// ---------------------------------------------------------------------------
// Whole instructions.

// Bytes of the instruction at pc, opcode and operands included; for "(::)"
// of a functional or anonymous function the inline code is included, so pc
// + the length is where execution continues.  Efun codes (120 and up) are 1.
unsigned instruction_length(const uint8_t* pc);
