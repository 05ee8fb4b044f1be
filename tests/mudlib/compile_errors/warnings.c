// Warnings, shown with the warnings pragma; the file still compiles.
#pragma warnings
// expect-no-message: Unused local variable 'used'
// expect-warning: /compile_errors/warnings.c line 30: Warning: ^M
int *arr = ({ 1, 2 });
int proto();
int count(int a);
int f(int x) {
    int unused;
    int used = 1;
    mixed r;
    if (x) r = 1;
    x == used;  // warning-here: Value of conditional expression is unused
    x;  // warning-here: Expression has no side effects, and the value is unused
    r = arr[-1];  // warning-here: A negative constant in arr[x] no longer means indexing from the end.  Use arr[<x]
    r = (x == 1) & (x == 2);  // warning-here: bitwise operation on boolean values.
    r = x ? 1 : "s";  // warning-here: Types in ?: do not match ( int vs string ).
    r = (: "text" :);  // warning-here: Function pointer returning string constant is NOT a function call
    return 1;
}  // warning-here: Unused local variable 'unused'
int g() { return; }  // warning-here: Non-void functions must return a value.
int h() { return 1; };  // warning-here: Extra ';'. Ignored.
int more() { return 2; }
string proto() { return "s"; }  // warning-here: Previous function prototype for proto does not match current function in return type ( int vs string )
int later() { return 0; }
int count(int a, int b) { return a + b; }  // warning-here: Number of arguments disagrees with previous definition.
int rest(int a, int b...) { return a; }  // warning-here: Variable to hold remainder of arguments should be an array.
/* a /* nested opening */  // warning-here: /* found in comment.
string esc = "\q";  // warning-here: Unknown \ escape.
int cr = 1;
#define TWICE(x) x * 2
#define TWICE(x) (x) * 2  // warning-here: redefinition of #define TWICE

int test_compiles() { return 1; }
