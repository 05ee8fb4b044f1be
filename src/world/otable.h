// world/otable.h - object names and the object name table.
//
// Every live object is in the table under its name (no leading '/', no
// ".c").  A chain is found by the string hash over at most 40 characters;
// a hit moves the object to the front of its chain.
#pragma once

#include <cstddef>
#include <string>

struct object;

// Name buffer sizes: loading normalises into 200 bytes, lookups into 2048.
constexpr size_t LOAD_NAME_SIZE = 200;
constexpr size_t LOOKUP_NAME_SIZE = 2048;

// Normalises src into dest (size bytes): leading '/' skipped, doubled '/'
// folded, trailing ".c" removed (repeatedly).  Returns false, leaving dest
// empty, when the name does not fit: such a name is refused, never cut.
bool strip_name(const char* src, char* dest, size_t size);

// Builds the table with the smallest power of two not below the configured
// "object table size" chains.
void init_otable();

object* find_obj_n(const char* name);          // internal lookup
object* lookup_object_hash(const char* name);  // counted as external
void enter_object_hash(object* ob);            // at the head of its chain
void enter_object_hash_at_end(object* ob);     // at the tail
void remove_object_hash(object* ob);           // fatal when absent

// Appends the status text; returns the memory overhead.
int show_otable_status(std::string* out, int verbose);

extern int objs_in_table;
