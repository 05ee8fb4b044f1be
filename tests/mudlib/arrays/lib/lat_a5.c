// Level 5 of the lattice: both programs of the level below.
inherit "/arrays/lib/lat_a4";
inherit "/arrays/lib/lat_b4";
