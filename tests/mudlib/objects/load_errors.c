// A file that does not compile: its messages go to the master's log_error.
// expect-load-error: LOG /objects/load_errors.c line 5: Undefined variable 'y'
// expect-load-error: Error in loading object '/objects/load_errors'
int f() {
    return y;
}
