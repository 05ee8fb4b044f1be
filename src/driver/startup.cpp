// driver/startup.cpp - process entry: the command line and the start-up
// order.
//
// The order of the steps matters: the configuration is read before any
// table exists, the limits are copied only after the string table is
// built (it is sized while the string limit still has its reading value),
// the debug log is first opened inside the mudlib directory, and the
// signal handlers go in only once the world is loaded.
#include "driver/startup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "compiler/binaries.h"
#include "compiler/compiler.h"
#include "compiler/ident.h"
#include "compiler/preprocess.h"
#include "base/debug_log.h"
#include "base/limits.h"
#include "base/rc.h"
#include "driver/links.h"
#include "driver/shutdown.h"
#include "base/signals.h"
#include "base/version.h"
#include "base/xalloc.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "os/clock.h"
#include "os/dir.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "driver/backend.h"
#include "world/master.h"
#include "world/otable.h"
#include "world/load_average.h"
#include "world/simul_efun.h"
#include "world/simulate.h"

int t_flag = 0;
int e_flag = 0;
char* driver_executable_path = nullptr;

[[noreturn]] static void startup_exit(int status) {
    exit(status);
}

// What `driver --help` prints, and an unknown flag after its complaint.
static const char usage_text[] =
    "Usage: driver [flags] CONFIG_FILE\n"
    "Starts the world that the configuration file describes (its mudlib\n"
    "directory, master and simul_efun files, ports and limits).\n"
    "Flags:\n"
    "  -Dname[=value]  predefine a macro for LPC code\n"
    "  -N              never contact the address server\n"
    "  -mdir           use dir as the mudlib directory\n"
    "  -c              log every compilation (and why a saved binary is not used)\n"
    "  -d              debug output (only in a driver built with DEBUG_MACRO)\n"
    "  -e              pass 1 to the master's epilog()\n"
    "  -ftext          call the master's flag() with text\n"
    "  -pnumber        listen on this port instead of the first configured one\n"
    "  -t              no heart-beat pass at start\n"
    "  -y              accepted and ignored\n"
    "  -h, --help      print this text and exit\n";

// The flags the two passes know, by their letter.
static bool known_flag(const char* arg) {
    return arg[1] != '\0' && std::strchr("DNmycdeftp", arg[1]) != nullptr;
}

// --help and -h print the usage and end the process with status 0; an
// unknown flag prints its complaint and the usage and ends it with -1,
// before anything is read or started.
static void check_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            fputs(usage_text, stdout);
            startup_exit(0);
        }
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && !known_flag(argv[i])) {
            fprintf(stderr, "Unknown flag: %s\n%s", argv[i], usage_text);
            startup_exit(-1);
        }
}

// Index of the first argument that does not begin with '-', or 0.
static int config_file_argument(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (argv[i][0] != '-')
            return i;
    return 0;
}

static void enter_mudlib_directory(const char* dir) {
    if (change_dir(dir) == -1) {
        fprintf(stderr, "Bad mudlib directory: %s\n", dir);
        startup_exit(-1);
    }
}

bool first_flag_pass(int argc, char** argv) {
    bool moved = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            continue;
        switch (arg[1]) {
        case 'D':
            if (arg[2] == '\0') {
                fprintf(stderr, "Illegal flag syntax: %s\n", arg);
                startup_exit(-1);
            } else {
                lpc_predef* def = static_cast<lpc_predef*>(xalloc(sizeof(lpc_predef)));
                def->flag = argv[i] + 2;
                def->next = lpc_predefs;
                lpc_predefs = def;
            }
            break;
        case 'N':
            no_ip_demon = 1;
            break;
        case 'm':
            mud_lib = argv[i] + 2;
            enter_mudlib_directory(mud_lib);
            moved = true;
            break;
        case 'p':
            // Read here, so that the port is bound before the world loads.
            external_port[0].port = atoi(arg + 2);
            break;
        default:
            break;
        }
    }
    return moved;
}

// Calls the master's flag apply with text; an error there ends the
// process, and so does a shutdown the master asked for.
static void call_master_flag(const char* text) {
    error_context econ;
    bool saved = save_context(&econ);
    try {
        push_constant_string(text);
        apply_master_ob(APPLY_FLAG, 1);
    } catch (const lpc_unwind&) {
        if (saved)
            restore_context(&econ);
        debug_message("Error while calling master::flag(\"%s\"), aborting ...\n", text);
        startup_exit(-1);
    }
    if (saved)
        pop_context(&econ);
    if (Tarvo_is_being_shut_down) {
        debug_message("Shutdown by master object.\n");
        startup_exit(0);
    }
}

void second_flag_pass(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            continue;
        switch (arg[1]) {
        case 'D':
        case 'N':
        case 'm':
        case 'p':
        case 'y':
            break;
        case 'c':
            comp_flag = 1;
            break;
        case 'd':
            debug_message("Driver must be compiled with DEBUG_MACRO on to use -d.\n");
            break;
        case 'e':
            e_flag = 1;
            break;
        case 'f':
            call_master_flag(arg + 2);
            break;
        case 't':
            t_flag = 1;
            break;
        default:
            debug_message("Unknown flag: %s\n", arg);
            startup_exit(-1);
        }
    }
}

// The argument vector handed to the saved-binary machinery, with the
// executable and the configuration file as absolute paths, so that they
// are still found from inside the mudlib directory.
static std::vector<char*> absolute_argv(int argc, char** argv, int config_arg) {
    std::vector<char*> v(argv, argv + argc);
    if (driver_executable_path)
        v[0] = driver_executable_path;
    if (config_arg && config_file_path)
        v[config_arg] = config_file_path;
    v.push_back(nullptr);
    return v;
}

static void load_simul_efun_and_master() {
    error_context econ;
    bool saved = save_context(&econ);
    try {
        init_simul_efun(config_str[CFG_SIMUL_EFUN_FILE]);
        init_master();
    } catch (const lpc_unwind&) {
        if (saved)
            restore_context(&econ);
        debug_message("The simul_efun (%s) and master (%s) objects must be loadable.\n",
                      config_str[CFG_SIMUL_EFUN_FILE], config_str[CFG_MASTER_FILE]);
        startup_exit(-1);
    }
    if (saved)
        pop_context(&econ);
}

static void set_default_fail_message() {
    const char* text = config_str[CFG_DEFAULT_FAIL_MESSAGE];
    if (text && text[0]) {
        size_t n = strlen(text);
        char* with_newline = static_cast<char*>(xalloc(n + 2));
        memcpy(with_newline, text, n);
        with_newline[n] = '\n';
        with_newline[n + 1] = '\0';
        default_fail_message = make_shared_string(with_newline);
        free(with_newline);
    } else {
        default_fail_message = make_shared_string("What?\n");
    }
}

int driver_main(int argc, char** argv) {
    install_floor_links();
    boot_time = get_current_time();
    seed_random_generator();
    current_time = get_current_time();
    init_usec_clock();
    // A peer that goes away must not end the process while start-up
    // already talks to the address server.
    ignore_broken_pipes();
    check_command_line(argc, argv);

    int config_arg = config_file_argument(argc, argv);
    if (config_arg)
        set_defaults(argv[config_arg]);
    char version[64];
    get_version(version, sizeof version);
    if (!config_arg) {
        fprintf(stderr, "%s for %s.\n", version, DRIVER_ARCH);
        fprintf(stderr, "You must specify the configuration filename as an argument.\n");
        startup_exit(-1);
    }
    driver_executable_path = running_executable_path();
    if (!driver_executable_path)
        driver_executable_path = make_absolute_path(argv[0]);

    printf("Initializing internal tables....\n");
    fflush(stdout);
    init_strings(config_int[CFG_HASH_TABLE_SIZE]);
    init_otable();
    init_identifiers();
    init_locals();

    copy_config_limits();
    set_inc_list(config_str[CFG_INCLUDE_DIRS]);
    allocate_reserve();
    for (int i = 0; i < 5; i++)
        consts[i] = exp(-i / 900.0);
    reset_machine(1);

    if (!first_flag_pass(argc, argv))
        enter_mudlib_directory(mud_lib);

    debug_message("%s\n", "----------------------------------------------------------------------------");
    debug_message("%s (%s) starting up on %s - %s\n\n", config_str[CFG_MUD_NAME], version, DRIVER_ARCH,
                  time_string(get_current_time()));

    std::vector<char*> binaries_argv = absolute_argv(argc, argv, config_arg);
    init_binaries(argc, binaries_argv.data());
    add_predefines();
    tzset();

    if (!no_ip_demon)
        init_addr_server(config_str[CFG_ADDR_SERVER_IP], config_int[CFG_ADDR_SERVER_PORT]);
    set_eval(max_cost);

    // A port that cannot be bound ends the start here, before the world
    // is loaded, with status 3.
    init_user_conn();
    load_simul_efun_and_master();
    second_flag_pass(argc, argv);
    if (Tarvo_is_being_shut_down)
        startup_exit(1);

    set_default_fail_message();
    preload_objects(e_flag);
    install_signal_handlers();
    backend();
    return 0;   // the backend never returns
}
