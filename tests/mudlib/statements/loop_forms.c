// The fused loop tests and increments on every value kind, with their
// errors; argument passing with missing, extra and gathered arguments.
#include "/include/test.h"

mixed v(mixed x) { return x; }

mixed test_counting_loops_on_reals_and_strings() {
    mixed i, n = 0, limit = 3;
    for (i = 0.5; i < limit; i++)     // real against number
        n++;
    CHECK(n == 3 && i == 3.5);
    n = 0;
    for (i = 0; i < 2.5; i++)         // number against a real constant
        n++;
    CHECK(n == 3);
    n = 0;
    for (i = "a", limit = "aaaa"; i < limit; i += "a")
        n++;
    CHECK(n == 3);
    return 1;
}

mixed test_while_dec() {
    int i = 1, n = 0;
    mixed r = 2.0;
    while (i--) n++;
    CHECK(n == 1 && i == -1);
    n = 0;
    while (r--) n++;
    CHECK(n == 2 && r == -1.0);
    return 1;
}

int loop_local(mixed a, mixed b) {
    int n;
    for (; a < b; a++) n++;
    return n;
}

int loop_number(mixed a) {
    int n;
    for (; a < 10; a++) n++;
    return n;
}

int dec_loop(mixed a) {
    int n;
    while (a--) n++;
    return n;
}

mixed test_loop_errors() {
    CHECK(catch(loop_local("a", 5)) == "*2nd argument to < is not string when the 1st is.\n");
    CHECK(catch(loop_local(1, "b")) == "*2nd argument to < is not numeric when the 1st is.\n");
    CHECK(catch(loop_local(({}), 1)) == "*Bad 1st argument to <.\n");
    CHECK(catch(loop_number("a")) == "*Right side of < is a number, left side is not.\n");
    CHECK(catch(dec_loop("s")) == "*-- of non-numeric argument\n");
    CHECK(loop_local(8, 10) == 2 && loop_number(7.5) == 3);
    return 1;
}

int three(int a, int b, int c) { return (a ? 1 : 0) + (b ? 10 : 0) + (c ? 100 : 0); }
int gather(int a, mixed *rest...) {
    int n = 0;
    foreach (mixed x in rest) n++;
    return a * 100 + n;
}

mixed test_arguments() {
    function f = (: three :);
    CHECK(evaluate(f, 1) == 1 && evaluate(f, 1, 1, 1, 1, 1) == 111);
    CHECK(gather(1) == 100 && gather(2, 0) == 201 && gather(3, 0, 0, 0) == 303);
    CHECK(evaluate((: gather :)) == 0);
    return 1;
}

mixed test_comma_and_empty_statements() {
    int i, j, n;
    for (i = 0, j = 10; i < j; i++, j--)
        n++;
    CHECK(n == 5);
    ;;
    {
        ;
    }
    do {
        if (n-- > 2) continue;
        break;
    } while (1);
    CHECK(n == 1);
    return 1;
}
