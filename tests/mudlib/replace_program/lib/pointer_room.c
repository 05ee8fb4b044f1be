// Holds a function pointer into its own program.
inherit "/replace_program/lib/part_a";

function f = (: fa :);

void swap(string name) { replace_program(name); }
