// net/links.h - the network's answers to the questions of the floors
// below it.
#pragma once

// Fills in what fatal (base/) runs of the network.
void install_net_links();
