// compiler/preprocess_predefs.cpp - the predefined macros every file sees:
// version, port, compile-time options, platform, mud name, the command
// line's definitions and the integer limits.
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/preprocess.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "base/version.h"

// Builds the set of macros that exist before any source text is read, by passing name and body
// pairs to add_define. add_predefines is the entry point: it sends fixed names, run-time values
// such as the port and mud name, the option table, and then the flags linked from lpc_predefs.
// Run-time strings go through quoted so that they arrive as string literals, and flags go through
// add_flag_define, which splits and length-checks them. The configuration, the first port and the
// flag list must therefore be filled in before the call.
lpc_predef* lpc_predefs = nullptr;

extern bool defining_predefines;

namespace {

struct option_def {
    const char* name;
    const char* body;
};

// Each body is macro text, so a string value carries its own quotes: "\".o\"" here expands to ".o"
// with quotes, while "25" expands to a bare number. An empty body only makes the name defined.
const option_def option_defs[] = {
    {"__PACKAGE_UIDS__", ""},
    {"__LOCALS_IN_TRACEBACK__", ""},
    {"__CFG_MAX_LOCAL_VARIABLES__", "25"},
    {"__SUPPRESS_ARGUMENT_WARNINGS__", ""},
    {"__KESTRIN__", ""},
    {"__CALLOUT_HANDLES__", ""},
    {"__SAVE_EXTENSION__", "\".o\""},
    {"__DEFAULT_PRAGMAS__", "PRAGMA_STRICT_TYPES + PRAGMA_ERROR_CONTEXT"},
    {"__CONFIG_FILE_DIR__", "\"" CONFIG_FILE_DIR "\""},
    {"__HEARTBEAT_INTERVAL__", "2000000"},
    {"__SYSMALLOC__", ""},
    {"__RESTRICTED_ED__", ""},
    {"__ARRAY_STATS__", ""},
    {"__ARGUMENTS_IN_TRACEBACK__", ""},
    {"__AUTO_TRUST_BACKBONE__", ""},
    {"__SMALL_STRING_SIZE__", "100"},
    {"__HEART_BEAT_CHUNK__", "32"},
    {"__PACKAGE_CONTRIB__", ""},
    {"__RECEIVE_SNOOP__", ""},
    {"__RUNTIME_LOADING__", ""},
    {"__OLD_ED__", ""},
    {"__LARGE_STRING_SIZE__", "1000"},
    {"__APPLY_CACHE_BITS__", "11"},
    {"__BINARIES__", ""},
    {"__NO_ANSI__", ""},
    {"__SANE_EXPLODE_STRING__", ""},
    {"__CFG_MAX_CALL_DEPTH__", "50"},
    {"__LOG_CATCHES__", ""},
    {"__MAX_SAVE_SVALUE_DEPTH__", "25"},
    {"__MUDLIB_ERROR_HANDLER__", ""},
    {"__CFG_EVALUATOR_STACK_SIZE__", "1000"},
    {"__CALLOUT_CYCLE_SIZE__", "32"},
    {"__PACKAGE_SOCKETS__", ""},
    {"__CFG_LIVING_HASH_SIZE__", "256"},
    {"__TRACE_CODE__", ""},
    {"__THIS_PLAYER_IN_CALL_OUT__", ""},
    {"__NONINTERACTIVE_STDERR_WRITE__", ""},
    {"__NUM_EXTERNAL_CMDS__", "1"},
    {"__MESSAGE_BUFFER_SIZE__", "4096"},
    {"__STRIP_BEFORE_PROCESS_INPUT__", ""},
    {"__ALLOW_INHERIT_AFTER_FUNCTION__", ""},
    {"__PARSE_DEBUG__", ""},
    {"__NEXT_MALLOC_DEBUG__", ""},
    {"__PROFILE_FUNCTIONS__", ""},
    {"__TRAP_CRASHES__", ""},
    {"__MINGW__", ""},
    {"__SAVE_GZ_EXTENSION__", "\".o.gz\""},
    {"__LARGEST_PRINTABLE_STRING__", "8192"},
    {"__CUSTOM_CRYPT__", ""},
    {"__PACKAGE_DEVELOP__", ""},
    {"__COMMAND_BUF_SIZE__", "2000"},
    {"__CFG_COMPILER_STACK_SIZE__", "600000"},
    {"__PACKAGE_MATH__", ""},
};

// A string literal holding `text` (quotes and backslashes escaped).
std::string quoted(const char* text) {
    std::string s = "\"";
    // A null text is read as empty and yields a pair of quotes, so an unset string still gives a
    // valid literal. The text a"b becomes "a\"b".
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '"' || *p == '\\') s += '\\';
        s += *p;
    }
    s += '"';
    return s;
}

// One command-line definition: NAME or NAME=VALUE.
void add_flag_define(const char* flag) {
    // The first equals sign splits, so A=1=2 defines A as 1=2. A and A= both give an empty body.
    const char* eq = std::strchr(flag, '=');
    size_t nlen = eq ? static_cast<size_t>(eq - flag) : std::strlen(flag);
    if (nlen > MACRO_NAME_MAX) fatal("NSIZE exceeded");
    std::string name(flag, nlen);
    const char* value = eq ? eq + 1 : "";
    if (std::strlen(value) > 4095) fatal("MLEN exceeded");
    add_define(name.c_str(), -1, value);
}

}  // namespace

void add_predefines() {
    defining_predefines = true;
    add_define("TARVO", -1, "");
    char version[128];
    add_define("__VERSION__", -1, quoted(get_version(version, sizeof version)).c_str());
    char port[16];
    // Sixteen bytes hold any 32-bit int, whose longest form is 11 characters plus the zero. Only
    // the first port is published.
    std::snprintf(port, sizeof port, "%d", external_port[0].port);
    add_define("__PORT__", -1, port);
    for (const option_def& o : option_defs) add_define(o.name, -1, o.body);
    add_define("__ARCH__", -1, "\"Microsoft Windows NT\"");
    add_define("__COMPILER__", -1, "\"gcc\"");
    add_define("__OPTIMIZATION__", -1, "\"-O2 -fstrength-reduce\"");
    add_define("MUD_NAME", -1, quoted(config_str[CFG_MUD_NAME]).c_str());
    add_define("HAS_ED", -1, "");
    add_define("HAS_PRINTF", -1, "");
    // Flags follow the built-ins but precede the integer limits, so one that repeats MUD_NAME
    // reaches add_define second, and one that names MAX_INT reaches it first.
    for (const lpc_predef* d = lpc_predefs; d; d = d->next) add_flag_define(d->flag);
    add_define("SIZEOFINT", -1, "4");
    add_define("MAX_INT", -1, "2147483647");
    defining_predefines = false;
}
