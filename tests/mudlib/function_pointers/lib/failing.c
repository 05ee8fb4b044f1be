// Release callbacks, called by name in this object, that fail with
// fewer, as many or more parameters than the two arguments they get.
void no_args() { error("named callback fails\n"); }
void one_arg(int s) { error("named callback fails\n"); }
void both(int s, object o) { error("named callback fails\n"); }
void more(int s, object o, int x, int y) { error("named callback fails\n"); }
