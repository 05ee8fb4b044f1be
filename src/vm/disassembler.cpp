// vm/disassembler.cpp - instruction texts and program dumps.
//
// The walk decodes instructions one after another.  A switch's case code
// is walked as a nested range, its table is printed as data and the walk
// resumes after it; the inline code of a functional or anonymous function
// follows its "(::)" header and is walked in line.  Operands are read only
// after checking that they lie inside the code.
#include "vm/disassembler.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include "values/program.h"
#include "vm/efun_table.h"
#include "vm/opcodes.h"

// Turns a compiled program into readable text, either its instructions alone or a full dump with
// its tables. A shared walk state passes through walk_range(), which prints due function labels
// and then one instruction at a time; print_instruction() returns the offset where decoding
// continues. A switch makes the two recurse into its case code before its table is printed.
// Indexes into strings, functions, variables and classes are checked before use, and a bad one
// prints a placeholder. disassem_string() keeps string operands on one line by escaping newlines
// and cutting them short.
std::string disassem_string(const char* text) {
    if (!text) return "0";
    std::string out;
    // The limit counts characters read, not written, so 29 newlines still produce 58 characters.
    for (int i = 0; text[i] && i < 29; i++) {
        if (text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

namespace {

// One walk serves the nested ranges too. next_label only moves forward, which works because
// offsets are visited in ascending order and labels are sorted.
struct walk {
    FILE* out;
    const program* prog;
    const uint8_t* code;
    unsigned size;
    simul_efun_namer simuls;
    std::vector<std::pair<unsigned, const char*>> labels;   // sorted function starts
    size_t next_label = 0;
};

// Returns null for an index outside the string table, which callers print as a placeholder.
const char* string_at(const program* prog, unsigned index) {
    return index < prog->num_strings ? prog->strings[index] : nullptr;
}

// The range is checked before find_func_entry() is called. Null covers both a bad index and an
// entry without a name.
const char* function_name(const program* prog, unsigned index) {
    if (index >= num_function_indexes(prog)) return nullptr;
    const function_entry* e = find_func_entry(prog, index);
    return e && e->name ? e->name : nullptr;
}

const char* var_kind(bool global) { return global ? "global" : "local"; }

// Writes the ";; Function" lines of the functions starting at or before pc.
void labels_up_to(walk& w, unsigned pc) {
    // The test is <= rather than ==, so a start that falls inside the previous instruction's bytes
    // is still announced, before the next instruction. Several functions starting at one address
    // each get a line.
    while (w.next_label < w.labels.size() && w.labels[w.next_label].first <= pc) {
        std::fprintf(w.out, "\n;; Function %s\n", w.labels[w.next_label].second);
        w.next_label++;
    }
}

// base is the offset of the switch's operands, one past the opcode, and the stored table and jump
// offsets count from there. The caller has checked that the table lies inside the code.
void print_switch_table(walk& w, unsigned op_at, unsigned base, const switch_operands& ops) {
    std::fprintf(w.out, "      switch table (for %04x)\n", op_at);
    const uint8_t* table = w.code + base + ops.table;
    unsigned n = switch_table_entries(ops);
    if (ops.type == SWITCH_TYPE_DIRECT) {
        for (unsigned i = 0; i < n; i++) {
            // A direct table holds only jump offsets; zero means the default. With base 0011 and
            // default 0020, such a row prints 0031.
            uint16_t off = read_u16(table + i * SWITCH_DIRECT_ENTRY_SIZE);
            std::fprintf(w.out, "\t%2ld: %04x\n", (long)i, base + (off ? off : ops.deflt));
        }
        // The last four bytes before the end of a direct table hold its minimum value, which is
        // why the caller insists on at least four bytes there.
        std::fprintf(w.out, "\tminval = %ld\n", (long)read_i32(w.code + base + ops.end - 4));
        return;
    }
    bool strings = decode_switch_type(ops.type).kind == SWITCH_STRINGS;
    for (unsigned i = 0; i < n; i++) {
        // Other tables hold a four-byte key followed by a two-byte offset per entry.
        int32_t key = read_i32(table + i * SWITCH_ENTRY_SIZE);
        uint16_t off = read_u16(table + i * SWITCH_ENTRY_SIZE + 4);
        // In a string switch the key is an index into the program's strings, except for the
        // special key of case 0, which falls to the last branch and prints as 0. A bad index gives
        // a null text, shown as "0" in quotes.
        if (strings && key != SWITCH_KEY_ZERO) {
            const char* s = key >= 0 ? string_at(w.prog, (unsigned)key) : nullptr;
            std::fprintf(w.out, "\t\"%s\"\t%04x\n", disassem_string(s).c_str(), base + off);
        } else if (!strings && off == SWITCH_RANGE_START) {
            // The offset field carries a marker here instead of a jump offset, so no address can
            // be printed.
            std::fprintf(w.out, "\t%-4ld\t<range start>\n", (long)key);
        } else {
            std::fprintf(w.out, "\t%-4ld\t%04x\n", (long)(strings ? 0 : key), base + off);
        }
    }
}

// Declared ahead because print_instruction() uses it for case code, while it in turn calls
// print_instruction().
void walk_range(walk& w, unsigned start, unsigned end);

// Writes the operand text of the "(::)" at pc; returns the bytes of its
// header (the inline code of a functional follows and is walked next), 0
// when it runs past the end.
unsigned print_function_constructor(walk& w, unsigned pc, unsigned end) {
    const uint8_t* p = w.code + pc;
    if (pc + 2 > end) return 0;
    // The not-bindable bit is a modifier on the kind byte and must be masked off, or the switch
    // would miss the known kinds.
    uint8_t kind = p[1] & (uint8_t)~FPK_NOT_BINDABLE;
    switch (kind) {
    case FPK_LOCAL:
    case FPK_EFUN:
    case FPK_SIMUL: {
        // Each kind checks its own header length, counted from the opcode: four bytes with a
        // 16-bit index, five for a functional, six for an anonymous function.
        if (pc + 4 > end) return 0;
        unsigned v = read_u16(p + 2);
        if (kind == FPK_LOCAL) {
            const char* name = function_name(w.prog, v);
            if (name)
                std::fprintf(w.out, "<local_fun> %s\n", name);
            else
                std::fprintf(w.out, "<local_fun> <out of range %d>\n", (int)v);
        } else if (kind == FPK_EFUN) {
            std::fprintf(w.out, "<efun> %s\n", query_instr_name((int)v));
        } else {
            const char* name = w.simuls ? w.simuls((int)v) : nullptr;
            std::fprintf(w.out, "<simul_efun> \"%s\"\n", name ? name : "<invalid>");
        }
        return 4;
    }
    case FPK_FUNCTIONAL:
        if (pc + 5 > end) return 0;
        std::fprintf(w.out, "<functional, %d args>\nCode:\n", p[2]);
        return 5;
    case FPK_ANONYMOUS: {
        if (pc + 6 > end) return 0;
        // The 16-bit value is the length of the code after the header. At pc 0010 with length 0020
        // the last byte is 0010 + 6 + 0020 - 1 = 0035.
        unsigned last = pc + 6 + read_u16(p + 4) - 1;
        std::fprintf(w.out, "<anonymous function, %d args, %d locals, ends at %04x>\nCode:\n", p[2], p[3], last);
        return 6;
    }
    default:
        // Prints the raw byte, modifier bit included, and lets the walk go on after the kind byte.
        std::fprintf(w.out, "<unknown kind %d>\n", p[1]);
        return 2;
    }
}

// Writes the instruction at pc; returns the offset where the walk goes on.
unsigned print_instruction(walk& w, unsigned pc, unsigned end) {
    const uint8_t* p = w.code + pc;
    uint8_t op = p[0];
    std::fprintf(w.out, "%04x: ", pc);
    // Opcodes from here up are efuns encoded in a single byte, without operands.
    if (op >= NUM_MACHINE_INSTRS) {
        std::fprintf(w.out, "%s \n", query_instr_name(op));
        return pc + 1;
    }
    if (op == OP_ZERO) {
        // Only one byte is skipped, so decoding can pick up again at the next offset.
        std::fprintf(w.out, "*** zero opcode ***\n");
        return pc + 1;
    }
    operand_format fmt = opcode_operand_format[op];
    unsigned len = 1;
    int fixed = opcode_operand_bytes[op];
    if (fixed != OPERANDS_VARIABLE) {
        len += (unsigned)fixed;
    } else if (op == OP_PUSH) {
        // A push is the opcode, a count byte and that many item bytes, so three items take five
        // bytes. When even the count byte lies past the end, it is not read; length 2 then fails
        // the check below.
        len = pc + 2 <= end ? 2u + p[1] : 2u;
    } else if (op == OP_FOREACH) {
        // A mapping foreach names two variables and is one byte longer than the array form.
        len = pc + 2 <= end && (p[1] & FOREACH_MAPPING) ? 4u : 3u;
    }
    // Nothing below may read operands before this check. Function constructors are exempt because
    // their length depends on the kind byte, and they do their own checks. Returning end stops the
    // walk of this range.
    if (fmt != OPF_FUNCTION && pc + len > end) {
        std::fprintf(w.out, "%s <truncated>\n", query_instr_name(op));
        return end;
    }
    const char* name = query_instr_name(op);
    const uint8_t* a = p + 1;   // the operands
    unsigned at = pc + 1;       // their offset in the code
    switch (fmt) {
    case OPF_NONE:
        std::fprintf(w.out, "%s \n", name);
        break;
    case OPF_PUSH:
        std::fprintf(w.out, "push ");
        for (unsigned i = 0; i < a[0]; i++) {
            static const char* const kinds[] = {"string", "number", "global", "local"};
            uint8_t item = a[1 + i];
            // The top two bits of an item choose its kind: 0x83 >> 6 is 2, a global. The remaining
            // bits are the index or number.
            std::fprintf(w.out, "%s%s %ld", i ? ", " : "", kinds[item >> 6], (long)(item & PUSH_MASK));
        }
        std::fprintf(w.out, "\n");
        break;
    case OPF_EFUN_PREFIX: {
        // Efuns that do not fit in one opcode byte are stored as a second byte counted from
        // EFUN_PREFIX_BASE.
        int code = EFUN_PREFIX_BASE + a[0];
        std::fprintf(w.out, "%s ", query_instr_name(code));
        // The opcode itself encodes the argument count, as its distance from OP_CALL_EFUN0. It is
        // printed only when the efun accepts a varying number; the bound on code protects the
        // table access.
        if (code < NUM_INSTRS && instrs[code].min_args != instrs[code].max_args) std::fprintf(w.out, "%ld", (long)(op - OP_CALL_EFUN0));
        std::fprintf(w.out, "\n");
        break;
    }
    case OPF_EFUNV:
        // Here the count is an operand and comes first, with the efun byte after it.
        std::fprintf(w.out, "%s %d\n", query_instr_name(EFUN_PREFIX_BASE + a[1]), a[0]);
        break;
    case OPF_SHORT_INT:
        std::fprintf(w.out, "%s %d\n", name, read_i16(a));
        break;
    case OPF_NUMBER:
        std::fprintf(w.out, "%s %ld\n", name, (long)read_i32(a));
        break;
    case OPF_REAL:
        std::fprintf(w.out, "%s %f\n", name, (double)read_real(a));
        break;
    case OPF_BYTE:
    case OPF_COUNT8:
    case OPF_MEMBER:
    case OPF_RESERVED:
        std::fprintf(w.out, "%s %d\n", name, a[0]);
        break;
    case OPF_NBYTE:
        // The operand is stored as a magnitude, so a byte of 5 prints as -5.
        std::fprintf(w.out, "%s -%d\n", name, a[0]);
        break;
    case OPF_STRING:
    case OPF_SHORT_STRING: {
        unsigned index = fmt == OPF_STRING ? read_u16(a) : a[0];
        if (index < w.prog->num_strings)
            std::fprintf(w.out, "%s \"%s\"\n", name, disassem_string(w.prog->strings[index]).c_str());
        else
            std::fprintf(w.out, "%s <out of range %d>\n", name, (int)index);
        break;
    }
    case OPF_COUNT16:
        std::fprintf(w.out, "%s %d\n", name, read_u16(a));
        break;
    case OPF_FORWARD:
        // Jump distances count from the distance field itself, not from the next instruction. At
        // pc 0010 the field is at 0011, so a distance of 0008 leads to 0019. Both distance and
        // target are shown.
        std::fprintf(w.out, "%s %04x (%04x)\n", name, read_u16(a), at + read_u16(a));
        break;
    case OPF_BACKWARD:
        // The subtraction is unsigned; the mask keeps the result to four hex digits if a distance
        // reaches back before the start.
        std::fprintf(w.out, "%s %04x (%04x)\n", name, read_u16(a), (unsigned)(at - read_u16(a)) & 0xffffu);
        break;
    case OPF_CATCH:
        std::fprintf(w.out, "%s %04x\n", name, at + read_u16(a));
        break;
    case OPF_FOREACH:
        // The mapping form has a flag for each variable, while the array form's single variable
        // uses the right-hand flag.
        if (a[0] & FOREACH_MAPPING)
            std::fprintf(w.out, "%s (mapping) %s %i, %s %i\n", name, var_kind(a[0] & FOREACH_LEFT_GLOBAL), a[1],
                         var_kind(a[0] & FOREACH_RIGHT_GLOBAL), a[2]);
        else
            std::fprintf(w.out, "%s (array) %s %i\n", name, var_kind(a[0] & FOREACH_RIGHT_GLOBAL), a[1]);
        break;
    case OPF_LOOP_COND_LOCAL:
        // Two local numbers precede the distance, so the base is at + 2. At pc 0020 that is 0023,
        // and a distance of 0013 leads back to 0010.
        std::fprintf(w.out, "%s LV%ld < LV%ld bbranch_when_non_zero %04x (%04x)\n", name, (long)a[0], (long)a[1],
                     read_u16(a + 2), (unsigned)(at + 2 - read_u16(a + 2)) & 0xffffu);
        break;
    case OPF_LOOP_COND_NUMBER:
        // One local byte and a four-byte number come first, which puts the distance field at at +
        // 5.
        std::fprintf(w.out, "%s LV%ld < %ld bbranch_when_non_zero %04x (%04x)\n", name, (long)a[0],
                     (long)read_i32(a + 1), read_u16(a + 5), (unsigned)(at + 5 - read_u16(a + 5)) & 0xffffu);
        break;
    case OPF_WHILE_DEC:
        // One local byte comes before the distance, so the base is at + 1.
        std::fprintf(w.out, "%s LV%d--, branch %04x (%04x)\n", name, a[0], read_u16(a + 1),
                     (unsigned)(at + 1 - read_u16(a + 1)) & 0xffffu);
        break;
    case OPF_LOCAL:
        std::fprintf(w.out, "%s LV%d\n", name, a[0]);
        break;
    case OPF_GLOBAL:
        if (a[0] < w.prog->num_vars_total)
            std::fprintf(w.out, "%s %s\n", name, variable_name(w.prog, a[0]));
        else
            std::fprintf(w.out, "%s <out of range %ld>\n", name, (long)a[0]);
        break;
    case OPF_CLASS: {
        // The name takes two lookups, the class table and then the string table, and each index is
        // checked.
        const char* cname = a[0] < w.prog->num_classes ? string_at(w.prog, w.prog->classes[a[0]].name) : nullptr;
        std::fprintf(w.out, "%s %s\n", name, cname ? cname : "<out of range>");
        break;
    }
    case OPF_EXPAND:
        if (a[0])
            std::fprintf(w.out, "%s %d from top of stack\n", name, a[0]);
        else
            std::fprintf(w.out, "%s top of stack\n", name);
        break;
    case OPF_CALL: {
        unsigned index = read_u16(a);
        if (const char* fname = function_name(w.prog, index))
            std::fprintf(w.out, "%s %-12s %5d\n", name, fname, (int)index);
        else
            std::fprintf(w.out, "%s <out of range %d>\n", name, (int)index);
        break;
    }
    case OPF_CALL_INHERITED: {
        // The first byte selects the inherit and the 16-bit index counts in that program's own
        // index space, so the name is looked up there and not in w.prog.
        unsigned index = read_u16(a + 1);
        const program* inh = a[0] < w.prog->num_inherits ? w.prog->inherits[a[0]].prog : nullptr;
        const char* fname = inh ? function_name(inh, index) : nullptr;
        if (fname)
            std::fprintf(w.out, "%s %30s::%-12s %5d\n", name, inh->file_name, fname, (int)index);
        else
            std::fprintf(w.out, "%s <out of range in %30s - %d>\n", name, inh ? inh->file_name : w.prog->file_name,
                         (int)index);
        break;
    }
    case OPF_SIMUL_EFUN: {
        int index = read_u16(a);
        // The naming callback is optional; without it every simul_efun prints as invalid.
        const char* sname = w.simuls ? w.simuls(index) : nullptr;
        if (sname)
            std::fprintf(w.out, "%s \"%s\" %d\n", name, sname, a[2]);
        else
            std::fprintf(w.out, "%s <invalid %d> %d\n\n", name, index, a[2]);
        break;
    }
    case OPF_FUNCTION: {
        std::fprintf(w.out, "%s ", name);
        unsigned header = print_function_constructor(w, pc, end);
        if (!header) {
            std::fprintf(w.out, "<truncated>\n");
            return end;
        }
        // Only the header is skipped. The inline code behind it is decoded by the enclosing walk
        // like any other code.
        return pc + header;
    }
    case OPF_SWITCH: {
        switch_operands ops = read_switch_operands(a);
        unsigned base = at;
        std::fprintf(w.out, "switch\n");
        std::fprintf(w.out, "      type: %02x table: %04x-%04x deflt: %04x\n", ops.type, base + ops.table,
                     base + ops.end, base + ops.deflt);
        // These tests keep the nested walk and the table reads within the current range: the table
        // may not begin inside the operands or end before it starts, and its end must not pass the
        // range.
        bool table_ok = decode_switch_type(ops.type).kind != SWITCH_INVALID && ops.table >= SWITCH_OPERAND_BYTES &&
                        ops.end >= ops.table && base + ops.end <= end &&
                        (ops.type != SWITCH_TYPE_DIRECT || ops.end - ops.table >= 4);
        if (!table_ok) return pc + len;   // a damaged table: go on after the operands
        // Case code lies between the operands and the table. With base 0011, table 0030 and end
        // 0040, code is walked up to 0041, the table covers 0041 to 0050, and decoding resumes at
        // 0051. Walking the table as code would print nonsense.
        walk_range(w, pc + len, base + ops.table);
        print_switch_table(w, pc, base, ops);
        return base + ops.end;
    }
    }
    return pc + len;
}

void walk_range(walk& w, unsigned start, unsigned end) {
    unsigned pc = start;
    // Every path through print_instruction() returns an offset beyond pc, so the loop ends even on
    // damaged code.
    while (pc < end) {
        labels_up_to(w, pc);
        pc = print_instruction(w, pc, end);
    }
}

}  // namespace

void disassemble(FILE* out, const program* prog, unsigned start, unsigned end, simul_efun_namer simuls) {
    walk w{out, prog, prog->code, prog->code_size, simuls, {}, 0};
    if (end > prog->code_size) end = prog->code_size;
    // Labels are collected only for a walk from the beginning. A walk starting in the middle would
    // print every earlier function's label before its first instruction.
    if (start == 0) {
        for (unsigned j = 0; j < prog->num_own_functions; j++) {
            uint16_t flags = prog->func_flags[prog->inherited_function_count + j];
            // Aliases, undefined functions and prototypes have no code here, so their addresses
            // must not become labels.
            if (flags & (FUNC_ALIAS | FUNC_UNDEFINED | FUNC_PROTOTYPE)) continue;
            const function_entry& e = prog->functions[j];
            w.labels.emplace_back(e.address, e.name ? e.name : "");
        }
        // labels_up_to() goes through the list once and needs it in address order; the stable sort
        // keeps table order for equal addresses.
        std::stable_sort(w.labels.begin(), w.labels.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    walk_range(w, start, end);
}

// ---------------------------------------------------------------------------
// The program dump.

static std::string flag_text(uint16_t flags, bool alias) {
    // Each flag has a fixed column, so an inherited varargs function reads "i-----v" and the table
    // stays aligned.
    std::string s = "-------";
    if (flags & FUNC_INHERITED) s[0] = 'i';
    if (flags & FUNC_UNDEFINED) s[1] = 'u';
    if (flags & FUNC_STRICT_TYPES) s[2] = 's';
    if (flags & FUNC_PROTOTYPE) s[3] = 'p';
    if (alias) s[4] = 'a';
    if (flags & FUNC_TRUE_VARARGS) s[5] = 'V';
    if (flags & FUNC_VARARGS) s[6] = 'v';
    return s;
}

static void dump_functions(FILE* out, const program* prog) {
    std::fprintf(out, "FUNCTIONS:\n");
    std::fprintf(out, "      name                  offset  flags  fio  # locals  # args\n");
    std::fprintf(out, "      --------------------- ------ ------- ---  --------  ------\n");
    unsigned n = num_function_indexes(prog);
    for (unsigned i = 0; i < n; i++) {
        bool alias = prog->func_flags[i] & FUNC_ALIAS;
        // An alias stores its target's index in its own flag word. Name, flags and entry are then
        // taken from the target r, while the row keeps number i and shows 'a'. The target is
        // checked before anything is read through it.
        unsigned r = alias ? (prog->func_flags[i] & FUNC_ALIAS_MASK) : i;
        if (r >= n) {
            std::fprintf(out, "%4d: <alias out of range %u>\n", (int)i, r);
            continue;
        }
        uint16_t flags = prog->func_flags[r];
        std::string ft = flag_text(flags, alias);
        const function_entry* e = find_func_entry(prog, r);
        const char* name = e && e->name ? e->name : "<unknown>";
        if (flags & FUNC_INHERITED) {
            const inherit_entry* inh = find_inherit_for_index(prog, r);
            int which = inh ? (int)(inh - prog->inherits) : -1;
            // Inherited rows show which inherit supplies the function and its index within that
            // program: r = 12 with function offset 10 gives 2. Locals and arguments are printed
            // only for own functions.
            int within = inh ? (int)(r - inh->function_offset) : (int)r;
            std::fprintf(out, "%4d: %-20s  %5d  %7s %5d\n", (int)i, name, which, ft.c_str(), within);
        } else {
            int entry = (int)r - prog->inherited_function_count;
            std::fprintf(out, "%4d: %-20s  %5d  %7s      %7d   %5d\n", (int)i, name, entry, ft.c_str(),
                         e ? e->num_locals : 0, e ? e->num_args : 0);
        }
    }
}

static void dump_line_numbers(FILE* out, const program* prog) {
    std::fprintf(out, "\n;;;  *** Line Number Info ***\n");
    const uint16_t* ft = prog->file_table;
    // ft[0] is the table's size in bytes and ft[1] the position, in 16-bit units, where the
    // address records start. The pairs begin at unit 2, so a smaller ft[1], or one reaching past
    // the size, is rejected.
    if (!ft || !prog->line_table || ft[1] < 2 || (unsigned)ft[1] * 2 > ft[0]) {
        std::fprintf(out, "Failed to load line numbers\n");
        return;
    }
    std::fprintf(out, "\nabsolute line -> (file, line) table:\n");
    // Each pair is a line count and a file number. With ft[1] = 6 there are pairs at 2 and 4, and
    // the address records start at byte 12.
    for (unsigned at = 2; at + 1 < ft[1]; at += 2) {
        int file = ft[at + 1];
        // File numbers start at 1, while the string table starts at 0.
        const char* fname = file >= 1 && file <= prog->num_strings ? prog->strings[file - 1] : nullptr;
        std::fprintf(out, "%i lines from %i [%s]\n", (int)ft[at], file, fname ? fname : "");
    }
    std::fprintf(out, "\naddress -> absolute line table:\n");
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(ft) + ft[1] * 2;
    const uint8_t* rec_end = reinterpret_cast<const uint8_t*>(ft) + ft[0];
    unsigned offset = 0;
    // A record is a byte count and a 16-bit line; incomplete bytes at the end are ignored. Offsets
    // are not stored but summed: records of 5 and 3 bytes cover 0-4 and 5-7.
    for (; rec + 3 <= rec_end; rec += 3) {
        unsigned bytes = rec[0];
        // An empty record covers no code, and its end, offset + 0 - 1, would lie before its start.
        if (!bytes) continue;
        std::fprintf(out, "%4x-%4x: %i\n", offset, offset + bytes - 1, (int)read_u16(rec + 1));
        offset += bytes;
    }
}

// The header, inherits, raw code, functions, variables and strings are always written; flags adds
// the disassembly and the line tables at the end. simuls is used only for the disassembly.
void write_program_dump(FILE* out, const program* prog, int flags, simul_efun_namer simuls) {
    std::fprintf(out, "NAME: /%s\n", prog->file_name);
    std::fprintf(out, "INHERITS:\n");
    std::fprintf(out, "\tname                    fio    vio\n");
    std::fprintf(out, "\t----------------        ---    ---\n");
    for (unsigned i = 0; i < prog->num_inherits; i++) {
        const inherit_entry& inh = prog->inherits[i];
        std::fprintf(out, "\t%-20s  %5d  %5d\n", inh.prog->file_name, inh.function_offset, inh.variable_offset);
    }
    std::fprintf(out, "PROGRAM:");
    for (unsigned i = 0; i < prog->code_size; i++) {
        if (i % 16 == 0) std::fprintf(out, "\n\t%04x: ", i);
        // Code bytes are printed in decimal, though the row offsets before them are hexadecimal.
        std::fprintf(out, "%02d ", prog->code[i]);
    }
    std::fprintf(out, "\n");
    dump_functions(out, prog);
    std::fprintf(out, "VARIABLES:\n");
    for (unsigned i = 0; i < prog->num_own_vars; i++)
        std::fprintf(out, "%4d: %-12s\n", (int)i, prog->var_names[i]);
    std::fprintf(out, "STRINGS:\n");
    for (unsigned i = 0; i < prog->num_strings; i++) {
        std::fprintf(out, "%4d: ", (int)i);
        const char* s = prog->strings[i];
        // A null entry prints as an empty row, keeping the numbers in step with the string
        // indexes. Texts are cut after 32 characters and newlines escaped, so each string stays on
        // one row.
        for (int c = 0; s && s[c] && c < 32; c++) {
            if (s[c] == '\n')
                std::fputs("\\n", out);
            else
                std::fputc(s[c], out);
        }
        std::fprintf(out, "\n");
    }
    if (flags & DUMP_DISASSEMBLE) {
        std::fprintf(out, "\n;;;  *** Disassembly ***\n");
        disassemble(out, prog, 0, prog->code_size, simuls);
    }
    if (flags & DUMP_LINE_NUMBERS) dump_line_numbers(out, prog);
}
