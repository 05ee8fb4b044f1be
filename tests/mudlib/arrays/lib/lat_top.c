// The top of the lattice: 510 inherited programs counted with repeats.
inherit "/arrays/lib/lat_a7";
inherit "/arrays/lib/lat_b7";
