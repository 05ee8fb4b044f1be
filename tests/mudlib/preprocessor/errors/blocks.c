// expect-compile-error: End of file in text block
string s = @END
never ended
