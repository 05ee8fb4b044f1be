// A saved program with an include file; the restart test edits both.
#pragma save_binary
#include "thing.h"

mixed value() { return THING; }
