// Level 6 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a5";
inherit "/arrays/lib/lat_b5";
