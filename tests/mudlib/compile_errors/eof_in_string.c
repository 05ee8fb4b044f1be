// expect-compile-error: End of file in string
string s = "never closed
