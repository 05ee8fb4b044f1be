// efuns/file_paths.h - what the file efuns share: the checked path, the
// system error report, names.
#pragma once

#include "os/file_store.h"

// The path to use for `path` as the efun `efun` sees it: the master's
// answer (check_valid_path with the current object), then the rule that
// the resolved location stays inside the mudlib directory.  Null when
// refused.  The text lives until the next master call.
const char* efun_path(const char* path, const char* efun, int writeflg);
// The same for a path argument; a path with a zero byte inside is refused
// (the system would see only the part before it).
struct svalue;
const char* efun_path(const svalue* path, const char* efun, int writeflg);

// "System Error: op:file:reason\n" (or without file) to the debug log.
void debug_perror(const char* op, const char* file);

// The last component of a path.
const char* last_component(const char* path);
