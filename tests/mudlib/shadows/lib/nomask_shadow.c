// Would override a nomask function of the target.
int locked() { return 0; }
object attach(object t) { return shadow(t, 1); }
