// world/links.cpp - the world's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "world/links.h"

#include "base/fatal.h"
#include "compiler/world_interface.h"
#include "values/svalue_to_string.h"
#include "world/fatal_report.h"
#include "world/master.h"
#include "world/net_hooks.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simul_efun.h"

net_hook_table net_hooks = {};

void install_world_links() {
    fatal_hooks.report_context = report_fatal_context;
    fatal_hooks.call_crash = call_master_crash;
    value_printer_hooks.master_object_name = master_object_name;
    value_printer_hooks.simul_efun_name = simul_efun_name;
    compiler_world.find_loaded_object = find_object2;
    compiler_world.simul_efun_program = simul_efun_program;
    compiler_world.simul_efun_return_type = simul_efun_return_type;
    compiler_world.valid_override = master_valid_override;
    compiler_world.log_error = smart_log;
}
