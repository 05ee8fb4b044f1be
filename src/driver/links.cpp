// driver/links.cpp - connecting the floors.
//
// A floor never names a floor above it.  Where a lower floor must reach
// up (fatal reporting the world's state, the world closing a connection),
// it declares a table of function pointers, and the floor that owns the
// code fills it in from its install step.  The roof runs those steps here,
// before main, so the driver and every test program start with the same
// connections.
#include "driver/links.h"

#include "net/links.h"
#include "world/links.h"

void install_floor_links() {
    install_world_links();
    install_net_links();
}

static const bool floor_links_installed = (install_floor_links(), true);
