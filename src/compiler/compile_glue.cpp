// compiler/compile_glue.cpp - the compilation driver's links to the lexer,
// the world and the declaration code, and the saved binaries' links to the
// world (loaded programs, the master's permission, the simul_efuns).
#include "compiler/compile_glue.h"

#include <string>

#include "driver/startup.h"
#include "values/stack.h"
#include "values/svalue.h"
#include "world/master.h"
#include "world/object.h"
#include "world/simul_efun.h"

object* (*find_loaded_object_hook)(const char* name) = nullptr;

object* glue_find_loaded_object(const char* name) {
    if (find_loaded_object_hook)
        return find_loaded_object_hook(name);
    return find_object2(name);
}

program* glue_program_of(object* ob) {
    return ob && !(ob->flags & O_DESTRUCTED) ? ob->prog : nullptr;
}

bool glue_valid_save_binary(const char* file_name) {
    std::string name = std::string("/") + file_name;
    copy_and_push_string(name.c_str());
    svalue* r = safe_apply_master_ob(APPLY_VALID_SAVE_BINARY, 1);
    if (r == master_absent)
        return true;
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

bool glue_compile_log() { return comp_flag != 0; }

int glue_num_simul_efuns() { return num_simul_efun; }
