// expect-compile-error: /preprocessor/errors/terminator.c line 2: Illegal terminator
string s = @ END
x
END;
