/* Raises an error from create(), so loading it reports a failure. */
void create() { error("preload failure\n"); }
