// compiler/icode.h - the code generator's emission layer.
//
// Writes bytecode into compile-time area 0, packs runs of small pushes into
// one `push`, keeps the forward-branch stack and the break/continue lists,
// and writes the line records (area 5) and line segments (area 6).
// Invariant: every emission that is not a small push closes the open push
// run first, and so does every recording or patching of a branch target.
#pragma once

#include <cstdint>

struct tree_node;

// Generator state of the running compilation.
extern int prog_code;              // write position in area 0
extern int line_being_generated;   // absolute line of the code being emitted
extern int foreach_depth;          // foreach loops around the current code
extern int current_num_values;     // bound values of the functional being generated

// Resets the generator for a new compilation; i_uninitialize_parser does nothing.
void i_initialize_parser();
void i_uninitialize_parser();

// With flag 0: sets area 0's length, closes the last line segment and writes
// the last line record.  Any other flag does nothing.
void i_generate_final_program(int flag);

// Appends one line segment to area 6; returns the area's new length in bytes.
int save_file_info(int file_id, int lines);

// Emits the code of one node and of its operands.  Trees nested deeper
// than MAX_TREE_DEPTH are the error "Expression nested too deeply".
void i_generate_node(tree_node* node);
constexpr int MAX_TREE_DEPTH = 1000;

// Emission primitives (little-endian).
void ins_byte(uint8_t b);
void ins_short(uint16_t s);
void ins_int(uint32_t i);
void upd_byte(int pos, uint8_t b);
void upd_short(int pos, int value, const char* construct);
void ins_rel_short(int value);
int code_position();

// Closes the open run of small pushes.
void end_pushes();

// Line records: writes the records for the code since the last switch.
void switch_to_line(int line);

// ---------------------------------------------------------------------------
// Links between the generator and the rest of the compilation (defined in
// compile_file.cpp).

// Stores the start address of the own function that function_def `def` names.
void set_function_address(int def, int address);
// Closes the current line segment (the lines read since the last one).
void close_line_segment();
// Maximum argument count of an efun code in the instruction table (-1: any).
int efun_max_args(int code);
// Efun code of an efun table row (the identifier table stores rows).
int efun_code_of_row(int row);
// State of the pragmas that the generator reads at the end of the file.
bool pragma_optimize();
bool pragma_save_binary();
// Appends the key of a sorted switch table entry.
void ins_switch_number_key(int32_t value);
void ins_switch_string_key(int string_index);
