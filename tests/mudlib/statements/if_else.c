// if, else, the conditional expression and the compare-and-branch forms.
#include "/include/test.h"

int pick(int a, int b) {
    if (a == b) return 0;
    if (a < b) return -1;
    return 1;
}

// Both limits belong to the outer classes: 0 still gives 0 and 10 already gives 2, so only 1 to 9
// give 1.
int classify(int x) {
    if (x <= 0) return 0;
    else if (x >= 10) return 2;
    else return 1;
}

mixed test_if_chains() {
    CHECK(pick(1, 1) == 0);
    CHECK(pick(1, 2) == -1);
    CHECK(pick(3, 2) == 1);
    CHECK(classify(-5) == 0);
    CHECK(classify(0) == 0);
    CHECK(classify(5) == 1);
    CHECK(classify(10) == 2);
    return 1;
}

mixed test_negated_conditions() {
    int a = 3, b = 4, hits = 0;
    if (!(a < b)) hits += 100; else hits += 1;
    if (!(a > b)) hits += 10;
    if (!(a != b)) hits += 1000;
    if (!(a == b)) hits += 10000;
    if (!!a) hits += 100000;
    // Each condition adds to its own decimal digit, so a wrong sum shows which one failed: 1 + 10
    // + 10000 + 100000, with nothing from the a != b line.
    CHECK(hits == 110011);
    return 1;
}

mixed test_conditional_expression() {
    int x = 5;
    string s = x > 3 ? "big" : "small";
    CHECK(s == "big");
    CHECK((x ? 1 : 2) == 1);
    CHECK((!x ? 1 : 2) == 2);
    // Right-associative: a ? b : c ? d : e.
    CHECK((0 ? 1 : 0 ? 2 : 3) == 3);
    return 1;
}

mixed test_empty_then_part() {
    int x = 0, y = 1;
    // The then part is an empty statement. y is true here, so the else must be skipped and x stays
    // 0.
    if (y) ; else x = 1;
    CHECK(x == 0);
    if (!y) ; else x = 2;
    CHECK(x == 2);
    return 1;
}
