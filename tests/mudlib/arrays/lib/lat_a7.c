// Level 7 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a6";
inherit "/arrays/lib/lat_b6";
