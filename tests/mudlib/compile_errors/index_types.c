// Type errors of indexing and ranges.
// expect-compile-error: /compile_errors/index_types.c line 9: Bad type of index
// expect-compile-error: /compile_errors/index_types.c line 10: Illegal index for mapping.
// expect-compile-error: /compile_errors/index_types.c line 11: Bad type of argument used for range: "int "
// expect-compile-error: /compile_errors/index_types.c line 12: Bad type of left index to range operator
// expect-compile-error: /compile_errors/index_types.c line 13: Bad type of right index to range operator
// expect-compile-error: /compile_errors/index_types.c line 14: Bad type of index
void f(string s, mapping m, int i, int *a) {
    i = s["x"];
    i = m[<1];
    i = i[0..1];
    s = s["a"..1];
    s = s[0.."b"];
    i = a["k"];
}
