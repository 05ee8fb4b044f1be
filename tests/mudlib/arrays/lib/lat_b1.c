// Level 1 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a0";
inherit "/arrays/lib/lat_b0";
