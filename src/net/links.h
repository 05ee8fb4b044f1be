// net/links.h - the network's answers to the questions of the floors
// below it.
#pragma once

// Fills in what fatal (base/) runs of the network and what the world
// asks of it (world/net_hooks.h).
void install_net_links();
