// An object that is not the owner of the tests' sockets, and that takes
// a released socket when asked to.
int closed;
int acquire_result;
int bind_it(int s) { return socket_bind(s, 0); }
int write_it(int s) { return socket_write(s, "x"); }
int close_it(int s) { return socket_close(s); }
int acquire_it(int s) { return socket_acquire(s, "r", "w", "c"); }
void take(int s, object from) { acquire_result = socket_acquire(s, "r", "w", "c"); }
void refuse(int s, object from) { }
int query_acquire_result() { return acquire_result; }
void c(int s) { closed++; }
int query_closed() { return closed; }
// Makes a stream socket with a close callback and answers its number.
int make() { return socket_create(1, "r", "c"); }
// The same with a close callback given by the caller.
int make_with(function close_cb) { return socket_create(1, "r", close_cb); }
