// Errors of scoped calls (a path names a direct inherit only) and nomask.
inherit "/lang/lib/parent";

int f() {
    ::nothing();  // error-here: No such inherited function ::nothing
    grand::level();  // error-here: No such inherited function grand::level
    return 0;
}
string fixed() { return "again"; }  // error-here: Illegal to redefine 'nomask' function "fixed"
