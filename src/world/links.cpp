// world/links.cpp - the world's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "world/links.h"

#include <string>

#include "base/fatal.h"
#include "compiler/binaries.h"
#include "compiler/world_interface.h"
#include "values/svalue_to_string.h"
#include "vm/world_hooks.h"
#include "world/heart_beat.h"
#include "world/replace_program.h"
#include "world/fatal_report.h"
#include "world/master.h"
#include "world/net_hooks.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simul_efun.h"
#include "world/simulate.h"
#include "values/stack.h"

net_hook_table net_hooks = {};

// The master's valid_save_binary, given "/" and the program's name: no
// master allows saving; a missing or failing apply, or the answer 0, does
// not.
static bool master_allows_binary(const char* file_name) {
    copy_and_push_string((std::string("/") + file_name).c_str());
    svalue* r = safe_apply_master_ob(APPLY_VALID_SAVE_BINARY, 1);
    if (r == master_absent) return true;
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

static int simul_efun_slots() { return num_simul_efun; }

static bool compile_progress_wanted() { return comp_flag != 0; }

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
    binaries_world.valid_save_binary = master_allows_binary;
    binaries_world.num_simul_efuns = simul_efun_slots;
    binaries_world.compile_log = compile_progress_wanted;
    object_hooks.destruct = destruct_object;
    vm_world.find_object = find_object;
    vm_world.find_object2 = find_object2;
    vm_world.object_visible = object_visible;
    vm_world.tell_object = tell_object;
    vm_world.set_heart_beat = set_heart_beat;
    vm_world.command_giver_depth = command_giver_depth;
    vm_world.unwind_command_givers = unwind_command_givers;
    vm_world.replace_program_pending = replace_program_pending;
}
