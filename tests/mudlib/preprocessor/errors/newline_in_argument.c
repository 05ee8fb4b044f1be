// expect-compile-error: /preprocessor/errors/newline_in_argument.c line 3: Newline in string
#define G(a) a
int y = G("ab
cd");
