// Macros that refer to each other expand once each and stop.
#define PING PONG
#define PONG PING
int f() {
    return PING;  // error-here: Undefined variable 'PING'
}
