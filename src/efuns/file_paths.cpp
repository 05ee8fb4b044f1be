// efuns/file_paths.cpp - the path a file efun may use.
#include "efuns/file_paths.h"

#include <cerrno>
#include <cstring>

#include "base/debug_log.h"
#include "os/file_store.h"
#include "values/stralloc.h"
#include "values/svalue.h"
#include "vm/interpret.h"
#include "world/master.h"

// The result points into path and lives no longer than it. "a/b.c" gives "b.c", and a path ending
// in a slash gives an empty string.
const char* last_component(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* efun_path(const char* path, const char* efun, int writeflg) {
    const char* p = check_valid_path(path, current_object, efun, writeflg);
    // The location rule is applied to p, the path that will really be used, not to the one the
    // caller gave.
    if (!p || !stays_in_mudlib(p))
        return nullptr;
    return p;
}

const char* efun_path(const svalue* path, const char* efun, int writeflg) {
    if (svalue_strlen(path) != std::strlen(path->u.string))
        return nullptr;
    return efun_path(path->u.string, efun, writeflg);
}

void debug_perror(const char* op, const char* file) {
    // errno is read before anything else is called, so callers must report straight after the
    // failing call, before another one can change it.
    const char* why = std::strerror(errno);
    if (file)
        debug_message("System Error: %s:%s:%s\n", op, file, why);
    else
        debug_message("System Error: %s:%s\n", op, why);
}

