// expect-compile-error: /preprocessor/errors/illegal_command.c line 2: Illegal # command
#ifdef
#endif
