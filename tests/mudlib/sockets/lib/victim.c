// A client whose read callback destructs its own object.
int sock;
int closes;
void c(int s) { closes++; }
void w(int s) { }
void r(int s, mixed data) { destruct(this_object()); }
int connect_to(int port) {
    sock = socket_create(1, "r", "c");
    return socket_connect(sock, "127.0.0.1 " + port, "r", "w");
}
int query_sock() { return sock; }
