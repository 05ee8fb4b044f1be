// A directive must start in the first column.
// expect-compile-error: /preprocessor/errors/indented.c line 3: syntax error
 #define X 1
