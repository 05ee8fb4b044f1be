// editor/ed.h - the line editor as the rest of the driver sees it.
#pragma once

struct object;

// Opens a session for command_giver; a null file starts an empty buffer.
// write_fn and exit_fn (may be null) are called in exit_ob.  Raises the
// start errors.
void ed_start(const char* file, const char* write_fn, const char* exit_fn, int restricted,
              object* exit_ob);
// Ends the session of the user, without saving.
void free_ed_buffer(object* who);
// Handles one input line of the command giver, who is editing (the
// command layer calls it through its editor hook).
void ed_cmd(char* line);
// Saves the open buffer of a user whose object goes away to the file the
// master names, and ends the session.
void save_ed_buffer(object* who);
// The edited file's name (no leading '/') of an editing user, or null.
const char* ed_file_of(object* who);
