// vm/eoperators.h - the operator instructions: arithmetic, comparison,
// bitwise, indexing, ranges, lvalues, assignment operators, ++/--, sscanf.
//
// Every routine works on the value stack (values/stack.h): a binary operator
// finds its left operand below its right one, which is on top, and leaves
// its result in the left operand's slot.  Indexing and ranges find their
// indexes first and the indexed value (or an lvalue to it) on top;
// assignment operators find the right-hand value first and the lvalue on
// top.  Each routine consumes its operands, leaves exactly what its
// instruction leaves, and raises errors with error() or bad_argument();
// after an error the operands still on the stack are freed by the unwind.
// Number results always have subtype 0; int arithmetic wraps at 32 bits.
#pragma once

#include <cstdint>

struct svalue;

// ---- arithmetic and bitwise: a b -> r ----------------------------------
void f_add();          // "+"
void f_subtract();     // "subtract"
void f_multiply();     // "*"
void f_divide();       // "/"  (never traps: INT_MIN / -1 gives INT_MIN)
void f_mod();          // "%"  (INT_MIN % -1 gives 0)
void f_and();          // "&"  numbers, or array intersection
void f_or();           // "|"  numbers, or array union
void f_xor();          // "^"
void f_lsh();          // "<<" shift count taken modulo 32
void f_rsh();          // ">>" arithmetic, count modulo 32

// ---- unary: v -> r --------------------------------------------------------
void f_not();          // "!"
void f_negate();       // "-"  (unary minus)
void f_compl();        // "~"

// ---- comparisons: a b -> 0 or 1 -------------------------------------------
void f_eq();           // "=="
void f_ne();           // "!="
void f_lt();           // "<"
void f_le();           // "<="
void f_gt();           // ">"
void f_ge();           // ">="

// The tests behind the comparisons, for the fused branch instructions: they
// borrow both values and leave the stack alone.  lpc_less() and friends
// raise the same bad-argument errors as the operator whose code is given.
bool lpc_equal(const svalue* a, const svalue* b);
bool lpc_less(const svalue* a, const svalue* b, int instr);       // a < b
bool lpc_less_equal(const svalue* a, const svalue* b, int instr); // a <= b

// ---- increment and decrement: lv -> (nothing | new | old) ---------------
void f_inc();          // "inc(x)"
void f_dec();          // "dec(x)"
void f_pre_inc();      // "++x"
void f_post_inc();     // "x++"
void f_pre_dec();      // "--x"
void f_post_dec();     // "x--"

// ---- indexing ---------------------------------------------------------------
void f_index();        // "index":  i v -> v[i]
void f_rindex();       // "rindex": i v -> v[<i]
// "index_lvalue" (reversed false) and "rindex_lvalue" (reversed true):
// i lv -> lv.  The top is an lvalue to the container or the container
// itself.  Character positions become an lvalue to global_lvalue_byte.
void push_indexed_lvalue(bool reversed);
void f_member(int n);         // "member":        class -> member n
void f_member_lvalue(int n);  // "member_lvalue": class -> lvalue to member n

// ---- ranges -------------------------------------------------------------------
// Range flags: the first index counts from the end, the second from the end.
constexpr int RANGE_FIRST_FROM_END  = 0x10;
constexpr int RANGE_SECOND_FROM_END = 0x1;
// "nn_range" (0), "rn_range" (0x10), "rr_range" (0x11), "nr_range" (0x1):
// a b v -> v[a..b].
void f_range(int flags);
// "ne_range" (reversed false) and "re_range" (reversed true): a v -> v[a..].
void f_extract_range(bool reversed);
// The *_range_lvalue instructions: a b lv -> lv to global_lvalue_range_sv.
void push_lvalue_range(int flags);
// Store rhs into the range described by global_lvalue_range.
// assign_lvalue_range borrows rhs; copy_lvalue_range consumes it.
void assign_lvalue_range(svalue* rhs);
void copy_lvalue_range(svalue* rhs);

// ---- assignment -----------------------------------------------------------------
void f_assign();              // "assign":        x lv -> x
void f_void_assign();         // "(void)assign":  x lv ->   (invalid x: no-op)
void f_void_assign_local(svalue* slot); // "(void)assign_local": x ->
void f_add_eq(bool is_void);  // "+=" (false) and "(void)+=" (true)
void f_sub_eq();              // "-="
void f_mult_eq();             // "*="
void f_div_eq();              // "/="
void f_mod_eq();              // "%="
void f_and_eq();              // "&="
void f_or_eq();               // "|="
void f_xor_eq();              // "^="
void f_lsh_eq();              // "<<="
void f_rsh_eq();              // ">>="

// ---- several variables at once ---------------------------------------------------
// "sscanf" n: s f -> count x1 ... xn.  x1 receives the first assigned
// conversion and xn, on top, the last; the code after the instruction
// assigns the top value to the last target variable first.  Slots that got
// no value are left `invalid`, so the "(void)assign"s that follow skip them.
void f_sscanf(int num_arg);
// Matches the subject s against the format fmt and stores the assigned
// values into slots[0], slots[1], ... (at most num_arg of them).  Returns
// the number of conversions performed (skips included).
int inter_sscanf(const svalue* s, const svalue* fmt, svalue* slots, int num_arg);
// "parse_command" n: cmd ob-or-array pattern -> count x1 ... xn, with the
// slots filled as for sscanf (x1 receives the first value).
void f_parse_command(int num_arg);
// The pattern matcher behind it is the parse_command efun family's
// (vm_world.parse_command, vm/world_hooks.h).
