// Level 3 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a2";
inherit "/arrays/lib/lat_b2";
