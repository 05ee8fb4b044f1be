// world/master.cpp - loading and binding the master object, calling its
// applies, the path checks and compile-error reporting.
#include "world/master.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/binaries.h"
#include "compiler/compiler.h"
#include "compiler/lex.h"
#include "compiler/preprocess.h"
#include "base/debug_log.h"
#include "base/rc.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simulate.h"
#include "world/uids.h"
#include "base/fatal.h"


const char* const applies_table[NUM_MASTER_APPLIES] = {
    "author_file", "compile_object", "connect", "crash", "creator_file", "domain_file",
    "epilog", "error_handler", "get_bb_uid", "get_save_file_name", "get_root_uid",
    "log_error", "make_path_absolute", "flag", "object_name", "parser_error_message",
    "preload", "privs_file", "retrieve_ed_setup", "save_ed_setup", "slow_shutdown",
    "parse_command_users", "valid_asm", "valid_bind", "valid_compile_to_c",
    "valid_database", "valid_hide", "valid_link", "parse_command_prepos_list",
    "valid_object", "valid_override", "parse_command_all_word",
    "parse_command_prepos_list", "valid_read", "valid_save_binary", "valid_seteuid",
    "valid_shadow", "valid_socket", "valid_write", "parse_get_first_inventory",
    "parse_get_next_inventory", "parse_get_environment",
};

// The master's function index for each apply, or -1 when it has none.
static int master_applies[NUM_MASTER_APPLIES];
// Separates the first binding, which sets up the root and backbone uids, from later ones.
static bool master_bound_once = false;

// Only the address of this value matters: results are compared with it by pointer, and its
// contents are not read.
static svalue no_master_marker;
svalue* const master_absent = &no_master_marker;

static bool master_usable() { return master_ob && !(master_ob->flags & O_DESTRUCTED); }

void init_master() {
    char name[512];
    const char* file = config_str[CFG_MASTER_FILE];
    // A failure is raised: start-up reports it and ends the process.
    if (!file || !strip_name(file, name, sizeof name))
        error("The master file %s was not loaded.\n", file ? file : "");
    object* ob = int_load_object(name);
    if (!ob)
        error("The master file %s was not loaded.\n", file);
    set_master(ob);
}

void set_master(object* ob) {
    bool first = !master_bound_once;
    for (int i = 0; i < NUM_MASTER_APPLIES; i++) {
        function_lookup l;
        master_applies[i] = find_function_by_name(ob, applies_table[i], &l) ? l.runtime_index : -1;
    }
    add_ref(ob, "set_master");
    master_ob = ob;
    master_bound_once = true;
    svalue* ret = apply_master_ob(APPLY_GET_ROOT_UID, 0);
    if (!ret || ret == master_absent || ret->type != T_STRING) {
        if (master_applies[APPLY_GET_ROOT_UID] < 0)
            debug_message("No function %s() in master object; possibly the mudlib doesn't want PACKAGE_UIDS to be defined.\n",
                          applies_table[APPLY_GET_ROOT_UID]);
        else
            debug_message("%s() in master object does not work.\n", applies_table[APPLY_GET_ROOT_UID]);
        stop_driver(-1);
    }
    if (!first) {
        ob->uid = ob->euid = add_uid(ret->u.string);
        return;
    }
    ob->uid = ob->euid = set_root_uid(ret->u.string);
    ret = apply_master_ob(APPLY_GET_BB_UID, 0);
    if (!ret || ret == master_absent || ret->type != T_STRING) {
        debug_message("%s() in the master file does not work\n", applies_table[APPLY_GET_BB_UID]);
        stop_driver(-1);
    }
    set_backbone_uid(ret->u.string);
}

svalue* apply_master_ob(int fun, int num_arg) {
    if (!master_usable()) {
        pop_n_elems(num_arg);
        return master_absent;
    }
    int index = master_applies[fun];
    if (index < 0) {
        pop_n_elems(num_arg);
        return nullptr;
    }
    call_direct(master_ob, index, ORIGIN_DRIVER, num_arg);
    // The previous result is released first, then the top stack value is moved over. Ownership
    // passes with it, so nothing is copied or counted.
    free_svalue(&apply_ret_value);
    apply_ret_value = *sp--;
    return &apply_ret_value;
}

svalue* safe_apply_master_ob(int fun, int num_arg) {
    if (!master_usable()) {
        pop_n_elems(num_arg);
        return master_absent;
    }
    return safe_apply(applies_table[fun], master_ob, num_arg, ORIGIN_DRIVER);
}

bool master_permits(svalue* r) {
    // Null, from a missing function or a caught error, is a refusal here, while having no master
    // at all permits.
    return r == master_absent || (r && !(r->type == T_NUMBER && r->u.number == 0));
}

bool master_valid_override(const char* file, const char* efun_name, const char* main_file) {
    if (!master_usable())
        return true;
    copy_and_push_string(file);
    copy_and_push_string(efun_name);
    copy_and_push_string(main_file);
    svalue* r = apply_master_ob(APPLY_VALID_OVERRIDE, 3);
    // Unlike in master_permits, null permits here, so a master without valid_override allows every
    // override.
    return !r || r == master_absent || !(r->type == T_NUMBER && r->u.number == 0);
}

// ---------------------------------------------------------------------------
// Paths.

bool legal_path(const char* path) {
    if (!path || path[0] == '/')
        return false;
    if (std::strchr(path, '#') || std::strchr(path, ':'))
        return false;
    for (const char* p = path; *p; p++) {
        // Only a dot at the start of a component matters, so "a..b" and "a/.rc" pass while
        // "a/../b" and "./a" are refused. A lone "." passes too, which check_valid_path needs for
        // the root directory.
        if (*p != '.' || (p != path && p[-1] != '/'))
            continue;
        // A component that begins with a dot.
        if (p[1] == '/')
            return false;
        if (p[1] == '.' && (p[2] == '/' || p[2] == '\0'))
            return false;
    }
    return true;
}

const char* check_valid_path(const char* path, object* caller, const char* call_fun, int writeflg) {
    if (!caller || (caller->flags & O_DESTRUCTED) || !path)
        return nullptr;
    // The caller's string may be shared or constant: work on a copy.
    char* copy = int_string_copy(path);
    for (char* p = copy; *p; p++)
        if (*p == '\\')
            *p = '/';
    push_malloced_string(copy);   // the argument of the apply
    push_object(caller);
    push_constant_string(call_fun);
    // Keep our own copy of the converted path beyond the apply.
    std::string given = copy;
    svalue* r = apply_master_ob(writeflg ? APPLY_VALID_WRITE : APPLY_VALID_READ, 3);
    std::string use;
    if (r && r != master_absent && r->type == T_NUMBER && r->u.number == 0)
        return nullptr;
    if (r && r != master_absent && r->type == T_STRING)
        use = r->u.string;
    else
        use = given;
    size_t start = (!use.empty() && use[0] == '/') ? 1 : 0;
    use.erase(0, start);
    if (use.empty())
        use.push_back('.');
    free_svalue(&apply_ret_value);
    apply_ret_value.type = T_STRING;
    apply_ret_value.subtype = STRING_MALLOC;
    apply_ret_value.u.string = int_string_copy(use.c_str());
    if (!legal_path(apply_ret_value.u.string))
        return nullptr;
    // Saved binaries are written by the driver alone, whatever the master says.
    if (writeflg && in_save_binaries_dir(apply_ret_value.u.string))
        return nullptr;
    return apply_ret_value.u.string;
}

// ---------------------------------------------------------------------------
// Compile errors.

void smart_log(const char* file, int line, const char* msg, int warning) {
    std::string text = "/";
    text += file;
    text += " line ";
    text += std::to_string(line);
    text += warning ? ": Warning: " : ": ";
    text += msg;
    if (pragmas & PRAGMA_ERROR_CONTEXT) {
        size_t nl = text.rfind('\n');
        // The last newline is cut off only when nothing but white space follows it, so the error
        // context continues the message directly.
        if (nl != std::string::npos && text.find_first_not_of(" \t\r\n\v\f", nl) == std::string::npos)
            text.erase(nl);
        text += show_error_context();
    } else {
        text += '\n';
    }
    if (master_usable()) {
        push_malloced_string(add_slash(file));
        copy_and_push_string(text.c_str());
        svalue* r = safe_apply_master_ob(APPLY_LOG_ERROR, 2);
        // Any returned value, even 0, means the master has handled the report. If log_error is
        // missing or fails, the text goes to the debug log instead.
        if (r && r != master_absent)
            return;
    }
    debug_message("%s", text.c_str());
}

const svalue* master_object_name(const object* ob) {
    if (!master_ob)
        return nullptr;
    push_object(const_cast<object*>(ob));
    return safe_apply_master_ob(APPLY_OBJECT_NAME, 1);
}
