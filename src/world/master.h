// world/master.h - the master object, its applies and the path checks.
#pragma once

struct object;
struct svalue;

// Indexes of the master applies (index into applies_table).
enum {
    APPLY_AUTHOR_FILE = 0, APPLY_COMPILE_OBJECT = 1, APPLY_CONNECT = 2, APPLY_CRASH = 3,
    APPLY_CREATOR_FILE = 4, APPLY_DOMAIN_FILE = 5, APPLY_EPILOG = 6, APPLY_ERROR_HANDLER = 7,
    APPLY_GET_BB_UID = 8, APPLY_GET_SAVE_FILE_NAME = 9, APPLY_GET_ROOT_UID = 10, APPLY_LOG_ERROR = 11,
    APPLY_MAKE_PATH_ABSOLUTE = 12, APPLY_FLAG = 13, APPLY_OBJECT_NAME = 14,
    APPLY_PARSER_ERROR_MESSAGE = 15,
    APPLY_PRELOAD = 16, APPLY_PRIVS_FILE = 17, APPLY_RETRIEVE_ED_SETUP = 18, APPLY_SAVE_ED_SETUP = 19,
    APPLY_SLOW_SHUTDOWN = 20,    APPLY_PARSE_COMMAND_USERS = 21, APPLY_VALID_ASM = 22, APPLY_VALID_BIND = 23,
    APPLY_VALID_COMPILE_TO_C = 24, APPLY_VALID_DATABASE = 25, APPLY_VALID_HIDE = 26, APPLY_VALID_LINK = 27,
    APPLY_VALID_OBJECT = 29, APPLY_VALID_OVERRIDE = 30, APPLY_PARSE_COMMAND_ALL_WORD = 31,
    APPLY_PARSE_COMMAND_PREPOS_LIST = 32, APPLY_VALID_READ = 33, APPLY_VALID_SAVE_BINARY = 34,
    APPLY_VALID_SETEUID = 35, APPLY_VALID_SHADOW = 36, APPLY_VALID_SOCKET = 37, APPLY_VALID_WRITE = 38,
    APPLY_PARSE_GET_FIRST_INVENTORY = 39, APPLY_PARSE_GET_NEXT_INVENTORY = 40,
    APPLY_PARSE_GET_ENVIRONMENT = 41,
    NUM_MASTER_APPLIES = 42
};

extern const char* const applies_table[NUM_MASTER_APPLIES];

// The marker apply_master_ob and safe_apply_master_ob return when there is
// no master object.
extern svalue* const master_absent;

void init_master();
void set_master(object* ob);

// Calls the apply with the num_arg values on the stack.  master_absent
// without a master, null when the function is missing (arguments dropped
// in both cases), else apply_ret_value holding the result.  Errors unwind.
svalue* apply_master_ob(int fun, int num_arg);
// The same through the error-catching apply: null also after an error.
svalue* safe_apply_master_ob(int fun, int num_arg);

// True for a result that the callers of the permission applies treat as
// "permitted": anything but the number 0 (including no master).
bool master_permits(svalue* r);

// The path after the master's valid_read/valid_write answer and the
// driver's own legal-path rule, or null.  The text lives until the next
// master call.  Never changes `path`.
const char* check_valid_path(const char* path, object* caller, const char* call_fun, int writeflg);
bool legal_path(const char* path);

// Compile error and warning reports.
void smart_log(const char* file, int line, const char* msg, int warning);

// The master's object_name apply for ob (a value the caller reads before
// the next apply), or null without a master; printing asks it.
const svalue* master_object_name(const object* ob);

// Asks the master whether efun::name may be used in file (valid_override);
// true when permitted.
bool master_valid_override(const char* file, const char* efun_name, const char* main_file);
