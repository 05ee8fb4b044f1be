// Type errors of indexing and ranges.
void f(string s, mapping m, int i, int *a) {
    i = s["x"];  // error-here: Bad type of index
    i = m[<1];  // error-here: Illegal index for mapping.
    i = i[0..1];  // error-here: Bad type of argument used for range: "int "
    s = s["a"..1];  // error-here: Bad type of left index to range operator
    s = s[0.."b"];  // error-here: Bad type of right index to range operator
    i = a["k"];  // error-here: Bad type of index
}
