// Bytes from 0x80 up are no letters: outside strings and comments they
// are a syntax error (and never crash the character tests). é  in a comment
// expect-compile-error: /compile_errors/high_bytes.c line 5: syntax error
string ok = "café";
int café = 1;
