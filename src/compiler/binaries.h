// compiler/binaries.h - saved program binaries: a compiled program written
// to disk and read back instead of compiling its source again.
//
// The binary of obj/foo.c is obj/foo.b inside the "save binaries
// directory".  It holds the identification numbers of the driver and of
// its configuration, the include files of the compilation, the program
// block (with 4-byte pointer slots whatever the width of an address here),
// the names of inherited programs, strings, globals and functions, the line
// information and the positions of string switches.  A binary is used only
// while nothing it depends on is newer than it, and only after every count,
// offset, index and instruction in it has been checked: a binary that fails
// any check is out of date, and the source is compiled instead.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct program;

// Set once by init_binaries.  driver_id: the modification time of the
// driver's executable (the current time when it cannot be found).
// config_id: that of the configuration file, its upper 16 bits XOR-ed with a
// hash of the -m and -D options.  build_id: a fingerprint of this build's
// bytecode and efun table, so a binary from another build is out of date.
extern uint32_t driver_id;
extern uint32_t config_id;
extern uint32_t build_id;

// Computes the identification numbers from the driver's command line.
void init_binaries(int argc, char** argv);

// What saved binaries ask of the world above them, filled in at start-up
// (world/links.cpp).  Unset entries answer: saving allowed (no master),
// no compile progress, no simul_efuns.
struct binaries_world_hooks {
    // The master's valid_save_binary for a program name ("obj/foo.c"):
    // false when the master refuses, lacks the apply or it fails.
    bool (*valid_save_binary)(const char* file_name);
    // True while -c asks for compile progress in the debug log.
    bool (*compile_log)();
    // Slots of the simul_efun table (the indexes code may use).
    int (*num_simul_efuns)();
};
extern binaries_world_hooks binaries_world;

// Writes the binary of a newly compiled program (ref_count still 0): its
// include list (names, each followed by a zero byte) and its string-switch
// positions (2-byte code offsets).  A refusal or a failure only prevents the
// saving.  A string longer than 65535 bytes cannot be stored: the program is
// released and "String too long for save_binary.\n" raised.  May run LPC
// code (the master's valid_save_binary).
void save_binary(program* prog, const char* includes, size_t includes_len, const uint16_t* switches,
                 size_t num_switches);

// The saved binary of the program `name` (relative to the mudlib, ending
// in ".c") when it exists and is usable: a program with ref_count 1 that
// holds one more reference to each inherited program.  Null otherwise; null
// with inherit_file set when an inherited program must be loaded first.
// With `log` the steps and the reason of a rejection go to the debug log.
program* int_load_binary(const char* name, bool log);

// True when the path (relative to the mudlib, as the driver's path checks
// leave it) lies inside the save binaries directory.  The driver refuses
// LPC code writes there: a binary is trusted once its checks pass, so only
// the driver itself may write one.
bool in_save_binaries_dir(const char* path);

// Opens a file for writing, creating the missing directories of its path.
FILE* crdir_fopen(const char* path);

// -1 when the path cannot be examined; 1 when `time` is not earlier than
// the path's modification time; 0 otherwise.  Times keep their nanoseconds,
// so a file changed in the same second as a binary was written still counts
// as newer once it is rewritten after it.
int check_times(const timespec& time, const char* path);

// ---------------------------------------------------------------------------
// The file image, for the saving and loading above and for tests.

// Offset of the checksum in a binary and the checksum of the bytes after it.
constexpr size_t BINARY_CHECKSUM_OFFSET = 16;
constexpr size_t BINARY_HEADER_SIZE = 20;
uint32_t binary_checksum(const uint8_t* data, size_t size);

// The bytes of the binary of prog.  Returns false (nothing to save) when the
// program cannot be stored: its block exceeds 65535 bytes, the include list
// is 65536 bytes or longer, or its line information does not fit.  Sets
// *too_long when a string is longer than 65535 bytes.
bool build_binary_image(const program* prog, const char* includes, size_t includes_len, const uint16_t* switches,
                        size_t num_switches, std::vector<uint8_t>* out, bool* too_long);

// The outcome of reading a binary image.
struct binary_read {
    program* prog = nullptr;           // the program (ref_count 1), or null
    const char* reason = nullptr;      // why it was not used (a debug-log text)
    std::string missing_inherit;       // an inherited program that is not loaded
};

// Reads a binary image of the program `name`.  With `binary_time` set, the
// include files, the simul_efun source and the inherited programs must not
// be newer than it; without it (tests) no file is examined.
binary_read read_binary_image(const uint8_t* data, size_t size, const char* name, const timespec* binary_time);

// Checks the bytecode of a program against its tables: every instruction's
// operands, every jump target, every switch table and the function
// addresses.  Returns null when sound, else what is wrong.
const char* verify_program_code(const program* prog, int num_simul_efuns);
