// http.c - a small web page with who is online, served over an LPC
// socket to anyone outside the game: "GET /" answers the list of
// characters in the world; anything else is "404 Not Found".
//
// The port is HTTP_PORT of <http.h> (4090).  A request may
// be at most 4096 bytes and must arrive within 30 seconds; at most 16
// visitors are served at once.  Every answer closes its connection.

#include <http.h>

#define MAX_REQUEST 4096
#define MAX_VISITORS 16
#define PATIENCE 30

static int port = HTTP_PORT;
static int listener = -1;
static mapping pending = ([ ]);   // socket -> the request so far

void incoming(int s);
void received(int s, mixed data);
void closed(int s);

void create() {
    int r;
    listener = socket_create(1, "received", "closed");
    if (listener < 0) {
        debug_message("http: " + socket_error(listener) + "\n");
        return;
    }
    r = socket_bind(listener, port);
    if (r == 1)
        r = socket_listen(listener, "incoming");
    if (r != 1) {
        debug_message("http: port " + port + ": " + socket_error(r) + "\n");
        socket_close(listener);
        listener = -1;
        return;
    }
    debug_message("http: who is online on port " + port + "\n");
}

int query_port() { return listener >= 0 ? port : 0; }

void incoming(int s) {
    int c = socket_accept(s, "received", "written");
    if (c < 0)
        return;
    if (sizeof(pending) >= MAX_VISITORS) {
        socket_close(c);
        return;
    }
    pending[c] = "";
    call_out("expire", PATIENCE, c);
}

void written(int s) { }

void closed(int s) {
    map_delete(pending, s);
}

void expire(int s) {
    if (!pending[s])   // "" counts as true: only a missing entry is 0
        return;
    map_delete(pending, s);
    socket_close(s);
}

string page() {
    string text = "Who is online in " + MUD_NAME + ":\n";
    int n;
    foreach (object u in users()) {
        string name = u->query_name();
        if (!name)
            continue;
        text += "  " + cap_name(name) + "\n";
        n++;
    }
    return text + (n ? "" : "  nobody\n");
}

void answer(int s, string status, string body) {
    socket_write(s, "HTTP/1.0 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
                 "Content-Length: " + sizeof(body) + "\r\nConnection: close\r\n\r\n" + body);
    map_delete(pending, s);
    socket_close(s);   // a write still going out finishes first
}

void received(int s, mixed data) {
    string head, method, path, version;
    if (!pending[s])   // "" counts as true: only a missing entry is 0
        return;
    pending[s] += data;
    if (sizeof(pending[s]) > MAX_REQUEST) {
        answer(s, "413 Request Entity Too Large", "Request too large.\n");
        return;
    }
    if (sscanf(pending[s], "%s\r\n\r\n", head) != 1 && sscanf(pending[s], "%s\n\n", head) != 1)
        return;   // the request is not complete yet
    if (sscanf(head, "%s %s %s", method, path, version) != 3 || method != "GET") {
        answer(s, "400 Bad Request", "Bad request.\n");
        return;
    }
    sscanf(path, "%s\r%*s", path);
    if (path == "/" || path == "/who")
        answer(s, "200 OK", page());
    else
        answer(s, "404 Not Found", "Not found.\n");
}
