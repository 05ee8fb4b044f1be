// base/version.cpp - the driver's identity text.
#include "base/version.h"

#include <cstdio>

char* get_version(char* buf, int size) {
    snprintf(buf, static_cast<size_t>(size), "Kestrin %s", DRIVER_VERSION);
    return buf;
}
