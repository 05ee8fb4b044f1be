// driver/links.h - connecting the floors: each floor fills in the tables
// through which the floors below it reach it.
#pragma once

// Runs every floor's install step, lowest first.  Runs once before main
// in every program linked with the driver's code; calling it again does
// no harm.
void install_floor_links();
