// pending/format.cpp - weak stand-ins for routines that the world layer
// provides; the real definitions replace them at link time.
#include "pending/format.h"

#include <cstring>
#include <string>

// Without a master every path is kept as given: one leading '/' removed,
// the empty path meaning the mudlib directory, and nothing that could leave
// it (absolute paths, "..", '#' and ':').
__attribute__((weak)) const char* check_valid_path(const char* path, object* caller, const char*, int) {
    static std::string kept;
    if (!path || !caller) return nullptr;
    kept = path;
    for (char& c : kept)
        if (c == '\\') c = '/';
    if (!kept.empty() && kept[0] == '/') kept.erase(0, 1);
    if (kept.empty()) kept.assign(1, '.');
    if (kept[0] == '/' || kept.find_first_of("#:") != std::string::npos) return nullptr;
    for (size_t i = 0; i < kept.size(); i++) {
        if (kept[i] != '.' || (i > 0 && kept[i - 1] != '/')) continue;
        if (kept[i + 1] == '/') return nullptr;
        if (kept[i + 1] == '.' && (kept[i + 2] == '/' || kept[i + 2] == 0)) return nullptr;
    }
    return kept.c_str();
}
