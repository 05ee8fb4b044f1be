// Level 4 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a3";
inherit "/arrays/lib/lat_b3";
