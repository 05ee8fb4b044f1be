// pending/format.h - routines of other parts that saving and restoring
// objects call, declared here until their owners' headers are in the tree.
// Weak stand-ins live in pending/format.cpp.
#pragma once

struct object;

// The master's valid_read / valid_write check of a path (world layer):
// the permitted path without a leading '/', or null when refused.
const char* check_valid_path(const char* path, object* caller, const char* call_fun, int writeflg);
