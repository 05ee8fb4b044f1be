// Command-line flags reach the master: -f texts in order, -e as the
// epilog's argument; -c reports every compilation.
// driver-flags: -e -c -fhello -fworld
// expect-output:  compiling /objects/flags.c ... done
#include "/include/test.h"

mixed test_flags_reach_the_master() {
    CHECK_EQ(master()->query_eflag(), 1);
    CHECK_EQ(listing(master()->query_flags()), "hello,world");
    return 1;
}
