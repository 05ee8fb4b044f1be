// Arguments and captured values of a functional share one-byte slots.
// expect-compile-error: Too many arguments, captured values and locals in function pointer (at most 255)
int f() {
    int x = 1;
    function g = (: $(x) + $255 :);
    return 0;
}
