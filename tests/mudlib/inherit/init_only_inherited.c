// A program without own initialisers still runs the inherited ones.
#define CHECK(c) if (!(c)) return #c

inherit "/inherit/lib/init";

mixed test_inherited_initialisers_ran() {
    CHECK(iv == 5);
    return 1;
}
