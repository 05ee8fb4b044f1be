// Macros that refer to each other expand once each and stop.
// expect-compile-error: /compile_errors/recursive_macros.c line 6: Undefined variable 'PING'
#define PING PONG
#define PONG PING
int f() {
    return PING;
}
