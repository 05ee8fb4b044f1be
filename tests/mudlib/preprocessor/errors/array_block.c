// expect-compile-error: End of file in array block
string *s = @@END
never ended
