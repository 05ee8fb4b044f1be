void create() { throw("create failed\n"); }
int alive() { return 1; }
