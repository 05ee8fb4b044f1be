// Another object for calls between objects.
int calls;
object last_caller;

int pub(int a, int b) { calls++; return a * 10 + b; }
static int stat() { return 1; }
protected int prot() { return 2; }
private int priv() { return 3; }
int call_own_private() { return this_object()->priv(); }
int call_own_static() { return this_object()->stat(); }
// $(n) is fixed when the function is made, but calls is read at each run: n = 2, calls = 3 and
// argument 1 give 6.
function make_adder(int n) { return (: $1 + $(n) + calls :); }
function make_global_reader() { return (: calls :); }
// The 7 is bound as the first argument, so evaluating with 3 gives 73.
function make_local_pointer() { return (: pub, 7 :); }
function make_plain() { return (: $1 * 2 :); }
object who() { return this_object(); }
int get_calls() { return calls; }
mixed call_in(object o, string f) { return call_other(o, f); }
