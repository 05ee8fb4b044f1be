/* Sets its own light level and moves itself wherever it is told to. */
int light(int n) { return set_light(n); }
void move(mixed dest) { move_object(dest); }
