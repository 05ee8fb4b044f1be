// Class definitions, new() with and without member values, member access.
#include "/include/test.h"

class point {
    int x;
    int y;
    string label;
}

// label is not named here and so stays 0, which test_new_with_values relies on.
class point make(int x, int y) {
    return new(class point, x : x, y : y);
}

mixed test_members() {
    class point p = new(class point);
    CHECK(p->x == 0 && p->label == 0);
    p->x = 3;
    p->y = 4;
    p->label = "p";
    CHECK(p->x * p->x + p->y * p->y == 25);
    CHECK(p->label == "p");
    return 1;
}

mixed test_new_with_values() {
    class point q = make(5, 6);
    CHECK(q->x == 5 && q->y == 6 && q->label == 0);
    // Compound assignment reads and writes the member in place: 6 + 4 is 10.
    q->y += 4;
    CHECK(q->y == 10);
    return 1;
}
