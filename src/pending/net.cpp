// pending/net.cpp - weak stand-ins for the world routines the connection
// layer calls (declared in pending/net.h).
#include "pending/net.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "values/stralloc.h"
#include "values/svalue.h"
#include "world/object.h"

#define PENDING __attribute__((weak))

PENDING void ed_cmd(char*) {}

