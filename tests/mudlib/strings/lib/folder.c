// An object whose fold function destructs it on the second call.
int calls;

mixed fold(mixed a, mixed b) {
    if (++calls == 2)
        destruct(this_object());
    return a + b;
}

function query_fold() { return (: fold :); }
