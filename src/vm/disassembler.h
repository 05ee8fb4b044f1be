// vm/disassembler.h - readable text of bytecode and of whole programs.
//
// The operand decoding follows the operand formats of vm/opcodes.def, so
// every instruction the interpreter runs has its text here.  Every read is
// checked against the code size: a damaged program prints what can be read
// and a "<truncated>" mark, never more.
#pragma once

#include <cstdio>
#include <string>

struct program;

// Names a simul_efun by its index, or null when there is none.
typedef const char* (*simul_efun_namer)(int index);

// Flags of write_program_dump.
constexpr int DUMP_DISASSEMBLE = 0x1;   // add the disassembly
constexpr int DUMP_LINE_NUMBERS = 0x2;  // add the line-number information

// The text of a string operand: "0" for null; otherwise at most its first
// 29 characters, each newline written as backslash and n.
std::string disassem_string(const char* text);

// Writes the instructions of prog's code between the offsets start and
// end.  For the whole code (start 0) a ";; Function" line comes before
// the first instruction of each own function.  `simuls` may be null.
void disassemble(FILE* out, const program* prog, unsigned start, unsigned end, simul_efun_namer simuls);

// Writes the dump of a program: name, inherits, code bytes, functions,
// variables, strings, and with the flags the disassembly and the line
// number tables.
void write_program_dump(FILE* out, const program* prog, int flags, simul_efun_namer simuls);
