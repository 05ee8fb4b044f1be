// Callbacks run by the driver under their own error context (here the
// release callback of socket_release, which is called at once with the
// socket and the target object): an error in one is reported and goes no
// further, and the caller's stack is left exactly as it was, whatever the
// callback does with the arguments it is given.
#include "/include/test.h"

#define TARGET "/function_pointers/lib/failing"

void no_args() { error("callback fails\n"); }
void one_arg(int s) { error("callback fails\n"); }
void both(int s, object o) { error("callback fails\n"); }

// The release is declined by the failing callback.  A stack cut back too
// far shows in the locals declared last and in the pending left operand
// of +, so the helper has no locals beyond those it reports.
string release_with(mixed cb) {
    int a = 42, s = socket_create(1, "r", "c");
    object o = load_object(TARGET);
    int sum = 1000 + socket_release(s, o, cb);
    object owner = socket_status(s)[5];
    socket_close(s);
    return sprintf("%O %O %O %O", a, sum, o, owner);
}

mixed test_failing_callbacks_keep_caller_locals() {
    mixed *cbs = ({ (: error("x\n") :), (: error("x" + $1 + "\n") :),
                    (: error("x" + $1 + $2 + "\n") :),
                    function() { int i, j; error("x\n"); },
                    function(int s, object o, int x, int y) { error("x\n"); },
                    (: no_args :), (: one_arg :), (: both :),
                    "no_args", "one_arg", "both", "more",
                    (: error, "x\n" :), (: ({})[$1] :) });
    string want = sprintf("42 969 %O %O", load_object(TARGET), this_object());
    for (int i = 0; i < sizeof(cbs); i++)
        CHECK_EQ(i + ": " + release_with(cbs[i]), i + ": " + want);
    return 1;
}

// The same for efuns that call back inside a catch: the catch cuts the
// stack back for them.
string caught_in(int which) {
    int a = 42;
    object o = this_object();
    mixed *arr = ({ 3, 1, 2 });
    mixed err;
    switch (which) {
    case 0: err = catch(filter(arr, (: error("x\n") :))); break;
    case 1: err = catch(map(arr, (: error("x\n") :))); break;
    case 2: err = catch(sort_array(arr, (: error("x\n") :))); break;
    case 3: err = catch(evaluate((: error("x\n") :), 1, 2, 3)); break;
    }
    return sprintf("%O %O %s %O", a, o, listing(arr), err == "*x\n");
}

mixed test_caught_callback_errors_keep_caller_locals() {
    string want = sprintf("42 %O 3,1,2 1", this_object());
    for (int i = 0; i < 4; i++)
        CHECK_EQ(i + ": " + caught_in(i), i + ": " + want);
    return 1;
}
