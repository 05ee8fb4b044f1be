// os/file.h - small file and descriptor helpers over POSIX.
#pragma once

// The system's message text for the error number code; when the current
// errno is above 9999 (a code outside the system's table), the text
// "error #%d" with code instead.  The text lives in a static buffer.
const char* WinStrError(int code);

// Copies the file from to the file to, replacing it.  Returns 0 on
// success, -1 on failure (errno tells why).  Used where a link is asked
// for, so that the two names never share one file.
int dos_style_link(const char* from, const char* to);

// Does nothing and returns null: there is no break to move.
void* sbrkx(long increment);

// Closes fd once.  A close interrupted by a signal is not retried: on this
// platform the descriptor is released even then, and a retry could close
// a descriptor that another open has been given meanwhile.
int close_descriptor(int fd);

// True when path names an existing directory.
bool is_directory(const char* path);
