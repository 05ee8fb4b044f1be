// Warnings, shown with the warnings pragma; the file still compiles.
#pragma warnings
// expect-warning: /compile_errors/warnings.c line 35: Warning: Unused local variable 'unused'
// expect-no-message: Unused local variable 'used'
// expect-warning: /compile_errors/warnings.c line 28: Warning: Value of conditional expression is unused
// expect-warning: /compile_errors/warnings.c line 29: Warning: Expression has no side effects, and the value is unused
// expect-warning: /compile_errors/warnings.c line 30: Warning: A negative constant in arr[x] no longer means indexing from the end.  Use arr[<x]
// expect-warning: /compile_errors/warnings.c line 31: Warning: bitwise operation on boolean values.
// expect-warning: /compile_errors/warnings.c line 32: Warning: Types in ?: do not match ( int vs string ).
// expect-warning: /compile_errors/warnings.c line 33: Warning: Function pointer returning string constant is NOT a function call
// expect-warning: /compile_errors/warnings.c line 36: Warning: Non-void functions must return a value.
// expect-warning: /compile_errors/warnings.c line 37: Warning: Extra ';'. Ignored.
// expect-warning: /compile_errors/warnings.c line 39: Warning: Previous function prototype for proto does not match current function in return type ( int vs string )
// expect-warning: /compile_errors/warnings.c line 41: Warning: Number of arguments disagrees with previous definition.
// expect-warning: /compile_errors/warnings.c line 42: Warning: Variable to hold remainder of arguments should be an array.
// expect-warning: /compile_errors/warnings.c line 43: Warning: /* found in comment.
// expect-warning: /compile_errors/warnings.c line 44: Warning: Unknown \ escape.
// expect-warning: /compile_errors/warnings.c line 45: Warning: ^M
// expect-warning: /compile_errors/warnings.c line 47: Warning: redefinition of #define TWICE
int *arr = ({ 1, 2 });
int proto();
int count(int a);
int f(int x) {
    int unused;
    int used = 1;
    mixed r;
    if (x) r = 1;
    x == used;
    x;
    r = arr[-1];
    r = (x == 1) & (x == 2);
    r = x ? 1 : "s";
    r = (: "text" :);
    return 1;
}
int g() { return; }
int h() { return 1; };
int more() { return 2; }
string proto() { return "s"; }
int later() { return 0; }
int count(int a, int b) { return a + b; }
int rest(int a, int b...) { return a; }
/* a /* nested opening */
string esc = "\q";
int cr = 1;
#define TWICE(x) x * 2
#define TWICE(x) (x) * 2

int test_compiles() { return 1; }
