// net/links.cpp - the network's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "net/links.h"

#include "base/fatal.h"
#include "net/comm.h"

void install_net_links() {
    fatal_hooks.flush_output = flush_all_user_output;
}
