// pending/ops.cpp - weak stand-ins for operator and function-pointer routines
// that are not built yet; the real definitions replace them at link time.
#include "vm/eoperators.h"
#include "vm/function.h"
#include "vm/error.h"

#define PENDING __attribute__((weak))

PENDING void f_add() { error("f_add is not built yet\n"); }
PENDING void f_subtract() { error("f_subtract is not built yet\n"); }
PENDING void f_multiply() { error("f_multiply is not built yet\n"); }
PENDING void f_divide() { error("f_divide is not built yet\n"); }
PENDING void f_mod() { error("f_mod is not built yet\n"); }
PENDING void f_and() { error("f_and is not built yet\n"); }
PENDING void f_or() { error("f_or is not built yet\n"); }
PENDING void f_xor() { error("f_xor is not built yet\n"); }
PENDING void f_lsh() { error("f_lsh is not built yet\n"); }
PENDING void f_rsh() { error("f_rsh is not built yet\n"); }
PENDING void f_not() { error("f_not is not built yet\n"); }
PENDING void f_negate() { error("f_negate is not built yet\n"); }
PENDING void f_compl() { error("f_compl is not built yet\n"); }
PENDING void f_eq() { error("f_eq is not built yet\n"); }
PENDING void f_ne() { error("f_ne is not built yet\n"); }
PENDING void f_lt() { error("f_lt is not built yet\n"); }
PENDING void f_le() { error("f_le is not built yet\n"); }
PENDING void f_gt() { error("f_gt is not built yet\n"); }
PENDING void f_ge() { error("f_ge is not built yet\n"); }
PENDING bool lpc_equal(const svalue*, const svalue*) { error("lpc_equal is not built yet\n"); }
PENDING bool lpc_less(const svalue*, const svalue*, int) { error("lpc_less is not built yet\n"); }
PENDING bool lpc_less_equal(const svalue*, const svalue*, int) { error("lpc_less_equal is not built yet\n"); }
PENDING void f_inc() { error("f_inc is not built yet\n"); }
PENDING void f_dec() { error("f_dec is not built yet\n"); }
PENDING void f_pre_inc() { error("f_pre_inc is not built yet\n"); }
PENDING void f_post_inc() { error("f_post_inc is not built yet\n"); }
PENDING void f_pre_dec() { error("f_pre_dec is not built yet\n"); }
PENDING void f_post_dec() { error("f_post_dec is not built yet\n"); }
PENDING void f_index() { error("f_index is not built yet\n"); }
PENDING void f_rindex() { error("f_rindex is not built yet\n"); }
PENDING void push_indexed_lvalue(bool) { error("push_indexed_lvalue is not built yet\n"); }
PENDING void f_member(int) { error("f_member is not built yet\n"); }
PENDING void f_member_lvalue(int) { error("f_member_lvalue is not built yet\n"); }
PENDING void f_range(int) { error("f_range is not built yet\n"); }
PENDING void f_extract_range(bool) { error("f_extract_range is not built yet\n"); }
PENDING void push_lvalue_range(int) { error("push_lvalue_range is not built yet\n"); }
PENDING void assign_lvalue_range(svalue*) { error("assign_lvalue_range is not built yet\n"); }
PENDING void copy_lvalue_range(svalue*) { error("copy_lvalue_range is not built yet\n"); }
PENDING void f_assign() { error("f_assign is not built yet\n"); }
PENDING void f_void_assign() { error("f_void_assign is not built yet\n"); }
PENDING void f_void_assign_local(svalue*) { error("f_void_assign_local is not built yet\n"); }
PENDING void f_add_eq(bool) { error("f_add_eq is not built yet\n"); }
PENDING void f_sub_eq() { error("f_sub_eq is not built yet\n"); }
PENDING void f_mult_eq() { error("f_mult_eq is not built yet\n"); }
PENDING void f_div_eq() { error("f_div_eq is not built yet\n"); }
PENDING void f_mod_eq() { error("f_mod_eq is not built yet\n"); }
PENDING void f_and_eq() { error("f_and_eq is not built yet\n"); }
PENDING void f_or_eq() { error("f_or_eq is not built yet\n"); }
PENDING void f_xor_eq() { error("f_xor_eq is not built yet\n"); }
PENDING void f_lsh_eq() { error("f_lsh_eq is not built yet\n"); }
PENDING void f_rsh_eq() { error("f_rsh_eq is not built yet\n"); }
PENDING void f_sscanf(int) { error("f_sscanf is not built yet\n"); }
PENDING int inter_sscanf(const svalue*, const svalue*, svalue*, int) { error("inter_sscanf is not built yet\n"); }
PENDING void f_parse_command(int) { error("f_parse_command is not built yet\n"); }
PENDING funp* make_efun_funp(int, const svalue*) { error("make_efun_funp is not built yet\n"); }
PENDING funp* make_simul_funp(int, const svalue*) { error("make_simul_funp is not built yet\n"); }
PENDING funp* make_lfun_funp(int, const svalue*) { error("make_lfun_funp is not built yet\n"); }
PENDING funp* make_functional_funp(int, int, int, const svalue*, int) { error("make_functional_funp is not built yet\n"); }
PENDING svalue* call_function_pointer(funp*, int) { error("call_function_pointer is not built yet\n"); }
PENDING svalue* safe_call_function_pointer(funp*, int) { error("safe_call_function_pointer is not built yet\n"); }
PENDING int merge_arg_lists(int, array*, int) { error("merge_arg_lists is not built yet\n"); }
PENDING void free_funp(funp*) { error("free_funp is not built yet\n"); }
PENDING void dealloc_funp(funp*) { error("dealloc_funp is not built yet\n"); }
PENDING funp* bind_funp(funp*, object*) { error("bind_funp is not built yet\n"); }
