// driver/links.cpp - connecting the floors.
//
// A floor never names a floor above it.  Where a lower floor must reach
// up (fatal reporting the world's state, the world closing a connection),
// it declares a table of function pointers, and the floor that owns the
// code fills it in from its install step.  The roof runs those steps here,
// before main, so the driver and every test program start with the same
// connections.
#include "driver/links.h"

#include <cstdlib>

#include "driver/shutdown.h"
#include "efuns/driver_hooks.h"
#include "base/fatal.h"
#include "editor/ed.h"
#include "efuns/efun_routines.h"
#include "efuns/parse_command.h"
#include "net/editor_hooks.h"
#include "net/links.h"
#include "vm/links.h"
#include "vm/world_hooks.h"
#include "world/links.h"
#include "world/net_hooks.h"

void install_floor_links() {
    fatal_hooks.exit_process = [](int status) { std::exit(status); };
    install_vm_links();
    install_world_links();
    install_net_links();
    driver_hooks.shutdown_now = shutdownTarvo;
    install_efun_routines();
    net_hooks.save_ed_buffer = save_ed_buffer;
    editor_hooks.ed_cmd = ed_cmd;
    vm_world.parse_command = parse;
}

static const bool floor_links_installed = (install_floor_links(), true);
