// EQ: CHECK_EQ without block locals, for tests that check many values.
mixed _r;
mixed differ(mixed got, mixed want, string what) {
    return got == want ? 0 : what + ": got " + show(got) + ", wanted " + show(want);
}
#define EQ(g, w) if (_r = differ(g, w, #g)) return _r;
