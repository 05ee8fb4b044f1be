// Errors of scoped calls (a path names a direct inherit only) and nomask.
// expect-compile-error: /compile_errors/inherit_errors.c line 8: No such inherited function ::nothing
// expect-compile-error: /compile_errors/inherit_errors.c line 9: No such inherited function grand::level
// expect-compile-error: /compile_errors/inherit_errors.c line 12: Illegal to redefine 'nomask' function "fixed"
inherit "/lang/lib/parent";

int f() {
    ::nothing();
    grand::level();
    return 0;
}
string fixed() { return "again"; }
