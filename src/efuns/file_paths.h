// efuns/file_paths.h - what every file efun and the editor share: the
// checked path, the containment rule for symbolic links, and writes that
// either land completely or leave the old file as it was.
#pragma once

#include <cstddef>
#include <string>

// The path to use for `path` as the efun `efun` sees it: the master's
// answer (check_valid_path with the current object), then the rule that
// the resolved location stays inside the mudlib directory.  Null when
// refused.  The text lives until the next master call.
const char* efun_path(const char* path, const char* efun, int writeflg);
// The same for a path argument; a path with a zero byte inside is refused
// (the system would see only the part before it).
struct svalue;
const char* efun_path(const svalue* path, const char* efun, int writeflg);

// True when the checked (relative) path, with every symbolic link on the
// way followed, names a place inside the mudlib directory (the working
// directory).  A path that does not exist is judged by its parent
// directory; a link whose target does not exist is refused, since
// creating through it would create the target.
bool stays_in_mudlib(const char* path);

// "System Error: op:file:reason\n" (or without file) to the debug log.
void debug_perror(const char* op, const char* file);

// Writes all n bytes, retrying short writes; false on any failure.
bool write_all(int fd, const char* data, size_t n);

// Creates a fresh temporary file in the directory of `path` (so that a
// rename onto path is atomic); returns its descriptor and sets *temp to
// its name, or -1.
int open_temp_beside(const char* path, std::string* temp);

// Replaces `path` by the `n` bytes at data, or with append set adds them
// at its end.  A new or replaced file is written aside and renamed into
// place; appending truncates back to the old size when a write fails.
// Returns 0 on success, else the errno of the failure; the old content
// is kept in every failing case.
int store_file(const char* path, const char* data, size_t n, bool append);

// The last component of a path.
const char* last_component(const char* path);
