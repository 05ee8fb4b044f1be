// base/rc.h - the configuration file and the tables it fills.
//
// set_defaults() reads the file named on the command line once, before any
// other table exists, and fills config_str, config_int and external_port.
// Everything else reads these tables; nothing re-reads the file.  Every
// failure while reading prints to standard error and ends the process with
// status -1.
#pragma once

#include <cstdint>

// Slots of config_str; each holds a malloced string that is never freed
// (the empty string when an optional key is missing).
enum config_str_slot {
    CFG_MUD_NAME = 0,           // "name"
    CFG_ADDR_SERVER_IP,         // "address server ip"
    CFG_MUD_LIB,                // "mudlib directory"
    CFG_BIN_DIR,                // "binary directory"
    CFG_LOG_DIR,                // "log directory"
    CFG_INCLUDE_DIRS,           // "include directories"
    CFG_SAVE_BINARIES_DIR,      // "save binaries directory"
    CFG_MASTER_FILE,            // "master file"
    CFG_SIMUL_EFUN_FILE,        // "simulated efun file"
    CFG_SWAP_FILE,              // "swap file" (read and kept only)
    CFG_DEBUG_LOG_FILE,         // "debug log file"
    CFG_DEFAULT_ERROR_MESSAGE,  // "default error message"
    CFG_DEFAULT_FAIL_MESSAGE,   // "default fail message"
    CFG_GLOBAL_INCLUDE_FILE,    // "global include file", always quoted
    CFG_MUD_IP,                 // "mud ip"
    NUM_CONFIG_STRS
};

// Slots of config_int; get_config() numbers them from NUM_CONFIG_STRS on.
enum config_int_slot {
    CFG_PORT_NUMBER = 0,        // "port number" (legacy first telnet port)
    CFG_ADDR_SERVER_PORT,       // "address server port"
    CFG_TIME_TO_CLEAN_UP,       // "time to clean up"
    CFG_TIME_TO_RESET,          // "time to reset"
    CFG_TIME_TO_SWAP,           // "time to swap" (read and kept only)
    CFG_NEVER_SET,              // always 0
    CFG_EVALUATOR_STACK_SIZE,   // fixed 1000
    CFG_INHERIT_CHAIN_SIZE,     // "inherit chain size"
    CFG_MAX_EVAL_COST,          // "maximum evaluation cost"
    CFG_MAX_LOCAL_VARIABLES,    // fixed 25
    CFG_MAX_CALL_DEPTH,         // fixed 50
    CFG_MAX_ARRAY_SIZE,         // "maximum array size"
    CFG_MAX_BUFFER_SIZE,        // "maximum buffer size"
    CFG_MAX_MAPPING_SIZE,       // "maximum mapping size"
    CFG_MAX_STRING_LENGTH,      // "maximum string length"
    CFG_MAX_BITFIELD_BITS,      // "maximum bits in a bitfield"
    CFG_MAX_BYTE_TRANSFER,      // "maximum byte transfer"
    CFG_MAX_READ_FILE_SIZE,     // "maximum read file size"
    CFG_RESERVED_SIZE,          // "reserved size"
    CFG_HASH_TABLE_SIZE,        // "hash table size"
    CFG_OBJECT_TABLE_SIZE,      // "object table size"
    CFG_LIVING_HASH_SIZE,       // fixed 256
    CFG_FD6_PORT,               // "fd6 port"
    CFG_FD6_KIND,               // "fd6 kind" as a PORT_ kind
    NUM_CONFIG_INTS
};

// Kinds of external ports (and of the inherited descriptor 6).
constexpr int PORT_UNDEFINED = 0;
constexpr int PORT_TELNET = 1;
constexpr int PORT_BINARY = 2;
constexpr int PORT_ASCII = 3;
constexpr int PORT_MUD = 4;

constexpr int NUM_EXTERNAL_PORTS = 5;

// "maximum logins per address": connections from one address that may be
// at the login at once (optional, DEFAULT_MAX_LOGINS_PER_ADDRESS when
// missing; 0 or less: no limit).  Kept apart from config_int, whose slots
// get_config() numbers.
constexpr int DEFAULT_MAX_LOGINS_PER_ADDRESS = 20;
extern int max_logins_per_address;

// "sync save files": 1 (the default) makes save_object sync the new file
// and its directory before it reports success, so that a save survives a
// power loss; 0 leaves the writing to the system's cache (faster, for a
// test world or a disk that is safe by itself).  Kept apart from config_int.
extern int sync_save_files;

// One external port slot: seven 32-bit fields.  port 0 means the slot is
// unused; fd is -1 until the port is opened.  The four counters belong to
// the connection layer and are zeroed when the ports open.
struct port_def {
    int32_t kind;
    int32_t port;
    int32_t fd;
    int32_t in_packets;
    int32_t in_volume;
    int32_t out_packets;
    int32_t out_volume;
};

extern char* config_str[NUM_CONFIG_STRS];
extern int config_int[NUM_CONFIG_INTS];
extern port_def external_port[NUM_EXTERNAL_PORTS];
// Telnet port slots whose line ends in the word "clients": connections
// there are offered the options of today's mud clients (GMCP, MSSP, MCCP2,
// CHARSET, BINARY, EOR, the terminal-type cycle).
extern bool port_client_options[NUM_EXTERNAL_PORTS];
// Port slots whose line has the word "tls": connections there speak TLS
// under the port's own protocol.
extern bool port_tls[NUM_EXTERNAL_PORTS];
// The address family a port listens on: PORT_IPV4; with the word "ipv6",
// PORT_IPV6_DUAL (IPv6 and IPv4 on one socket); with "ipv6only",
// PORT_IPV6_ONLY.
constexpr int PORT_IPV4 = 0;
constexpr int PORT_IPV6_DUAL = 1;
constexpr int PORT_IPV6_ONLY = 2;
extern int port_family[NUM_EXTERNAL_PORTS];
// Telnet port slots whose line has the word "websocket": the telnet
// stream travels in WebSocket frames, and the port serves the web client
// page named by "web client file" (absolute, malloced; null when not given).
extern bool port_websocket[NUM_EXTERNAL_PORTS];
extern char* web_client_file;
// "tls certificate file" and "tls key file" as absolute paths (malloced),
// or null when not given.  A tls port needs both.
extern char* tls_certificate_file;
extern char* tls_key_file;

// Absolute path of the configuration file that was opened, recorded before
// the driver leaves its start directory; null before set_defaults().
extern char* config_file_path;

// Directory searched for the configuration file when the name given on the
// command line does not open as it stands.
#ifndef CONFIG_FILE_DIR
#define CONFIG_FILE_DIR "/usr/local/etc/kestrin"
#endif

// Reads the configuration file and fills the three tables.  Any error is
// printed to standard error and ends the process with status -1.
void set_defaults(const char* filename);

// Looks up one key in the text read by set_defaults().  pattern is the key
// followed by " : %[^\n]" (string; dest is a char buffer of at least 1024
// bytes) or " : %d\n" (number; dest is an int).  need is 1 (required: a
// missing key ends the process), 0 (optional) or -1 (warn when missing).
// Returns 1 when the key was found, else 0.  Only valid while
// set_defaults() is reading.
int scan_config_line(const char* pattern, void* dest, int need);

