// vm/links.cpp - the machine's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "vm/links.h"

#include "values/svalue_to_string.h"
#include "base/error.h"
#include "vm/error.h"
#include "vm/opcodes.h"
#include "vm/world_hooks.h"

vm_world_hooks vm_world = {};

void install_vm_links() {
    error_hooks.raise = error_handler;
    value_printer_hooks.efun_name = query_instr_name;
}
