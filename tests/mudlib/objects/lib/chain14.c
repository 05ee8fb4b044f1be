int depth() { return 14; }
