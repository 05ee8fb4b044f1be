// A container; boxes are nested by putting the outermost one into a new
// box (moving into a box without an environment costs the same at any
// depth of what is moved).
void enter(object where) { move_object(where); }

// Wraps `inner` in n new boxes, one around the other; the outermost.
object wrap(object inner, int n) {
    for (int i = 0; i < n; i++) {
        object b = clone_object("/limits/_box");
        inner->enter(b);
        inner = b;
    }
    return inner;
}
