// world/links.h - the world's answers to the questions of the floors
// below it.
#pragma once

// Fills in what fatal (base/) reports and runs of the world, and the
// names the value printer (values/) asks of it.
void install_world_links();
