// os/file_store.h - writes that land completely or leave the old file as
// it was, and the rule that keeps paths inside the working directory.
#pragma once

#include <cstddef>
#include <string>

// True when the checked (relative) path, with every symbolic link on the
// way followed, names a place inside the mudlib directory (the working
// directory).  A path that does not exist is judged by its parent
// directory; a link whose target does not exist is refused, since
// creating through it would create the target.
bool stays_in_mudlib(const char* path);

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

