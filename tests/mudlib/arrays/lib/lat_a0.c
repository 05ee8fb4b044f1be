// The bottom of the inheritance lattice.
