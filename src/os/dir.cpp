// os/dir.cpp - the process's working directory and absolute paths.
#include "os/dir.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Wraps the POSIX directory calls, reporting failure as null or -1; the two functions that build a
// path return memory the caller must free.
char* get_current_dir(char* buf, int size) {
    if (size <= 0)
        return nullptr;
    return getcwd(buf, static_cast<size_t>(size));
}

int change_dir(const char* path) {
    return chdir(path);
}

char* make_absolute_path(const char* path) {
    if (path[0] == '/')
        return strdup(path);
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return nullptr;
    size_t a = strlen(cwd), b = strlen(path);
    // The two extra bytes hold the slash and the terminating zero.
    char* result = static_cast<char*>(malloc(a + b + 2));
    if (result) {
        memcpy(result, cwd, a);
        result[a] = '/';
        memcpy(result + a + 1, path, b + 1);
    }
    free(cwd);
    return result;
}

char* running_executable_path() {
    char buf[PATH_MAX + 1];
    // readlink adds no terminating zero, so one byte of buf is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return nullptr;
    buf[n] = '\0';
    return strdup(buf);
}
