// expect-compile-error: /compile_errors/paste_single.c line 2: Single '#' in identifier -- use '##' for token pasting
int a#b;
