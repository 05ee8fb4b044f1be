// vm/links.cpp - the machine's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "vm/links.h"

#include "values/svalue_to_string.h"
#include "vm/opcodes.h"

void install_vm_links() {
    value_printer_hooks.efun_name = query_instr_name;
}
