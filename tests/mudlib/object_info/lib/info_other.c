// A second inherit beside the chain.
mapping other_map;

void other_fn() { }
