// Level 2 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a1";
inherit "/arrays/lib/lat_b1";
