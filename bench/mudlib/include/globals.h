// globals.h - included in every file of the benchmark world (empty).
