// os/dir.h - the process's working directory and absolute paths.
#pragma once

#include <cstddef>

// Fills buf with the working directory; returns buf, or null when it does
// not fit in size bytes or cannot be determined.
char* get_current_dir(char* buf, int size);

// Makes the working directory path; returns 0 on success, -1 on failure
// (errno tells why).
int change_dir(const char* path);

// Returns a newly allocated (malloc) absolute form of path: path itself
// when it already starts with '/', else the working directory, '/' and
// path.  Returns null when the working directory cannot be determined.
// The path need not exist and is not resolved further.
char* make_absolute_path(const char* path);

// Returns a newly allocated (malloc) absolute path of the running
// executable, or null when the system cannot say.
char* running_executable_path();
