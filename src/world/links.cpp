// world/links.cpp - the world's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "world/links.h"

#include "base/fatal.h"
#include "world/fatal_report.h"

void install_world_links() {
    fatal_hooks.report_context = report_fatal_context;
    fatal_hooks.call_crash = call_master_crash;
}
