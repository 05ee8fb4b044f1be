// Included by thing.c; the restart test edits it.
#define THING 42
