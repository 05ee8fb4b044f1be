// A caller that the test master refuses every socket request.
int make() { return socket_create(1, "r", "c"); }
int bind_it(int s) { return socket_bind(s, 0); }
