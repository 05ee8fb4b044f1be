// compiler/generate.h - from syntax trees to bytecode.
//
// compile_file hands the generator the function definitions and then the
// global initialiser function once the whole file has been parsed; the
// parser calls optimize_loop_test and prepare_cases while it reads.  When
// errors have been counted in the compilation nothing is emitted.
#pragma once

#include <cstdint>

struct tree_node;
struct function_def;

// Generates a tree and returns the code position at which its code starts;
// emits nothing and returns 0 when errors have been counted.
int generate(tree_node* node);

// Generates one function body with `num_local_slots` slots (arguments
// included), first running the last-use optimizer under the `optimize`
// pragma; returns the start address.
int generate_function(tree_node* body, int num_local_slots);

// The last-use optimizer: turns each local's last plain read (outside loops
// and conditional parts, not followed by another use) into transfer_local.
void optimize_last_uses(tree_node* body, int num_local_slots);

// Returns the node to use for a loop condition: a fused loop test for
// local < local and local < number, `while_dec` for local--, else the
// condition itself.
tree_node* optimize_loop_test(tree_node* condition);

// Sorts and checks the case labels of a switch statement that has just
// ended: the labels are area 13 from `start` to its end.  Sets the switch
// node's label list (and may turn a number switch into a direct-table
// switch); cuts area 13 back to start.
void prepare_cases(tree_node* switch_node, int start);
