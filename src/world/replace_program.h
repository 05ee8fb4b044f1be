// world/replace_program.h - an object giving up its program for one it
// inherits.
//
// A request only records what is to happen; the exchange is carried out
// between backend turns (replace_programs, declared in world/simulate.h, run
// before destructed objects are freed), so a program is never exchanged
// while its code runs.  Each waiting request holds a reference to its
// object and to the new program, so an object destructed before its turn
// stays readable and is then skipped.
#pragma once

struct object;
struct program;

// Records that ob is to run `prog`, an inherit of its program whose
// variables start at slot `variable_offset` of ob.  A second request of
// the same object replaces the first.
void request_replace_program(object* ob, program* prog, int variable_offset);

// Whether ob has a request waiting.
bool replace_program_pending(object* ob);

// The inherited program of that file name (".c" included), searched
// depth first in inherit order; *variable_offset receives where its
// variables start among prog's.  Null when prog inherits no such file.
program* search_inherited(const char* name, program* prog, int* variable_offset);
