// Tokens read on across the end of a macro's text exactly as if the text
// had been written in its place; the end only keeps a macro from
// expanding inside itself.
#include "/include/test.h"
#define N 12
#define M N
#define F(x) x
#define PLUS +
#define SELF SELF
#define ME me
#define NAME(a) a

int me = 7, mend = 9, SELF = 3;

mixed test_number_runs_on_after_an_expansion() {
    CHECK_EQ(N.0, 12.0);
    CHECK_EQ(M.5, 12.5);            // two expansions end before the "."
    CHECK_EQ(F(0.)5, 0.5);
    CHECK_EQ(F(1)2, 12);
    CHECK_EQ(F(0x)1f, 31);
    CHECK_EQ(count(({ 1, 2, 3 })[F(1)..2]), 2);
    return 1;
}

mixed test_operators_and_names_run_on() {
    int i = 1;
    i PLUS= 4;                      // "+=" as written
    CHECK_EQ(i, 5);
    i PLUS+;
    CHECK_EQ(i, 6);
    CHECK_EQ(ME, 7);
    CHECK_EQ(NAME(me)nd, 9);        // one name "mend"
    CHECK_EQ(SELF, 3);              // a macro is not expanded inside itself
    return 1;
}
