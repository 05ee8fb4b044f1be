// Sockets talking to each other over 127.0.0.1 inside one world: the
// listener and the client are both this object.
#include "/include/test.h"
#include "/sockets/lib/eq.h"

#define BIG 8192   // the length of make_big()

function done;
int listener, client, served;
mixed *got = ({ });
string closed = "";
string big;

void finish(mixed verdict) {
    function d = done;
    done = 0;
    if (d)
        evaluate(d, verdict);
}

int port_of(int s) {
    int port;
    sscanf(socket_address(s, 1), "%*s %d", port);
    return port;
}

// A listener on 127.0.0.1 in the given mode; accepted sockets read into
// "server_read".
int listen_on(int mode) {
    listener = socket_create(mode, "server_read", "server_closed");
    if (socket_bind(listener, 0, "127.0.0.1 0") != 1 || socket_listen(listener, "incoming") != 1)
        return 0;
    return port_of(listener);
}

void incoming(int s) {
    served = socket_accept(s, "server_read", "server_writable");
}

void server_writable(int s) { }
void server_closed(int s) { closed += "server " + s + ";"; }
int client_closes;
void client_closed(int s) { closed += "client;"; client_closes++; }

void server_read(int s, mixed data) {
    got += ({ data });
}

// ---- stream echo -----------------------------------------------------------

void echo_read(int s, mixed data) {
    socket_write(s, "echo:" + data);
}

void client_connected(int s) {
    mixed r = socket_write(s, "hello");
    if (r != 1)
        finish("write gave " + r);
}

void client_read(int s, mixed data) {
    finish(data == "echo:hello" && socket_status(s)[1] == "DATA_XFER" ? 1 : "client read " + show(data));
}

void echo_incoming(int s) {
    served = socket_accept(s, "echo_read", "server_writable");
}

mixed test_stream_round_trip(function d) {
    int port;
    done = d;
    listener = socket_create(1, "echo_read", "server_closed");
    EQ(socket_bind(listener, 0, "127.0.0.1 0"), 1);
    EQ(socket_listen(listener, "echo_incoming"), 1);
    port = port_of(listener);
    CHECK(port > 0);
    client = socket_create(1, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "client_connected"), 1);
    // the connect never waits: the socket is connecting, a write must wait
    EQ(socket_status(client)[1], "DATA_XFER");
    EQ(socket_write(client, "early"), -22);
    EQ(socket_write(client, "x", "127.0.0.1 1"), -21);
    return WAIT;
}

// ---- MUD mode ----------------------------------------------------------------

void check_mud() {
    if (count(got) < 1) {
        call_out("check_mud", 1);
        return;
    }
    finish(show(got[0]) == show(({ 1, "a" })) ? 1 : "server got " + show(got));
}

void mud_connected(int s) {
    mixed r = socket_write(s, ({ 1, "a" }));
    if (r != 1)
        finish("mud write gave " + r);
    else
        call_out("check_mud", 1);
}

mixed test_mud_values_travel(function d) {
    int port = listen_on(0);
    done = d;
    got = ({ });
    CHECK(port);
    client = socket_create(0, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "mud_connected"), 1);
    return WAIT;
}

// The bytes of the buffers received, as numbers (a buffer's index may
// reach its size, which reads 0: the check looks at the first 15).
int *bytes_of(mixed *buffers) {
    int *all = ({ });
    foreach (buffer b in buffers)
        for (int i = 0; !catch(all += ({ b[i] })); i++)
            ;
    return all;
}

// The exact frame a MUD-mode write sends, seen by a binary listener.
void check_frame() {
    int *want = ({ 0, 0, 0, 11 });
    int *all = bytes_of(got);
    string text = "({1,\"a\",})";
    if (count(all) < 15) {
        call_out("check_frame", 1);
        return;
    }
    for (int i = 0; i < 10; i++)
        want += ({ text[i] });
    want += ({ 0 });
    finish(show(all[0..14]) == show(want) ? 1 : "frame bytes " + show(all));
}

void frame_connected(int s) {
    socket_write(s, ({ 1, "a" }));
    call_out("check_frame", 1);
}

mixed test_mud_frame_bytes(function d) {
    int port = listen_on(3);
    done = d;
    got = ({ });
    client = socket_create(0, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "frame_connected"), 1);
    return WAIT;
}

// A header announcing more than the maximum byte transfer closes the socket.
void check_oversized() {
    if (closed == "") {
        call_out("check_oversized", 1);
        return;
    }
    finish(closed == "server " + served + ";" && socket_status(served)[1] == "CLOSED" && count(got) == 0
           ? 1 : "closed: " + closed + " got " + show(got));
}

void liar_connected(int s) {
    // each number goes as 4 bytes in the machine's order: 00 01 00 00
    // (little-endian) announces 65536 bytes
    socket_write(s, ({ 256, 0 }));
    call_out("check_oversized", 1);
}

mixed test_oversized_mud_header_closes(function d) {
    int port = listen_on(0);
    done = d;
    got = ({ });
    closed = "";
    client = socket_create(1, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "liar_connected"), 1);
    return WAIT;
}

// ---- partial writes and CLOSING -----------------------------------------------
// MUD mode on both ends: the reader takes a whole frame per turn, so the
// megabytes that fill the system's buffers drain in a few hundred turns.

int received, expected, phase;

void drain_read(int s, mixed data) {
    received += data == big ? BIG : data == "last" ? 4 : 1000000;
}

void drain_incoming(int s) {
    served = socket_accept(s, "drain_read", "server_writable");
}

string make_big() {
    string b = "x";
    for (int i = 0; i < 13; i++)
        b += b;
    return b;
}

// Writes big until the system takes only a part: the answer is -29 then.
mixed fill(int s) {
    mixed r;
    for (int i = 0; i < 4000; i++) {
        r = socket_write(s, big);
        expected += BIG;
        if (r != 1)
            break;
    }
    return r;
}

void check_drained() {
    if (received < expected) {
        call_out("check_drained", 1);
        return;
    }
    finish(received == expected && phase == 2 ? 1 : "received " + received + " of " + expected);
}

// The write callback: first for the connect, then after the rest went out.
void partial_writable(int s) {
    mixed r;
    if (phase++ == 0) {
        r = fill(s);
        if (r != -29) {
            finish("no partial write: " + r);
            return;
        }
        r = socket_write(s, "more");
        if (r != -22)
            finish("second write gave " + r);
        return;
    }
    if (socket_write(s, "last") != 1) {
        finish("write after the callback failed");
        return;
    }
    expected += 4;
    call_out("check_drained", 1);
}

int start_drain_listener() {
    listener = socket_create(0, "drain_read", "server_closed");
    socket_bind(listener, 0, "127.0.0.1 0");
    socket_listen(listener, "drain_incoming");
    return port_of(listener);
}

mixed test_partial_write_then_callback(function d) {
    int port = start_drain_listener();
    done = d;
    big = make_big();
    received = expected = phase = 0;
    client = socket_create(0, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "partial_writable"), 1);
    return WAIT;
}

// A close while a write is pending: CLOSING until the rest went out.
void check_closing_done() {
    if (socket_status(client)[1] != "CLOSED" || received < expected) {
        call_out("check_closing_done", 1);
        return;
    }
    finish(received == expected && client_closes == 0 ? 1 : "received " + received + " of " + expected + ", closed " + closed);
}

void closing_writable(int s) {
    mixed r = fill(s);
    if (r != -29) {
        finish("no partial write: " + r);
        return;
    }
    socket_close(s);
    if (socket_status(s)[1] != "CLOSING") {
        finish("state after close: " + socket_status(s)[1]);
        return;
    }
    call_out("check_closing_done", 1);
}

mixed test_close_with_pending_write_is_closing(function d) {
    int port = start_drain_listener();
    done = d;
    big = make_big();
    received = expected = 0;
    client_closes = 0;
    client = socket_create(0, "client_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "client_read", "closing_writable"), 1);
    return WAIT;
}

// ---- datagrams ----------------------------------------------------------------

void datagram_read(int s, mixed data, string from) {
    got += ({ ({ s, data, from }) });
}

mixed test_datagrams(function d) {
    int a = socket_create(2, "datagram_read"), b = socket_create(4, "datagram_read");
    done = d;
    got = ({ });
    EQ(socket_bind(a, 0, "127.0.0.1 0"), 1);
    EQ(socket_bind(b, 0, "127.0.0.1 0"), 1);
    EQ(socket_status(a)[1], "BOUND");
    EQ(socket_write(a, "ping", "127.0.0.1 " + port_of(b)), 1);
    EQ(socket_write(b, "pong", "127.0.0.1 " + port_of(a)), 1);
    call_out("check_datagrams", 1, a, b);
    return WAIT;
}

void check_datagrams(int a, int b) {
    mixed *from_a, *from_b;
    if (count(got) < 2) {
        call_out("check_datagrams", 1, a, b);
        return;
    }
    foreach (mixed *g in got)
        if (g[0] == a) from_b = g; else from_a = g;
    // text stops at the zero byte a string is sent with; binary mode gives bytes
    if (from_b[1] != "pong" || from_b[2] != "127.0.0.1 " + port_of(b))
        finish("a got " + show(from_b));
    else if (from_a[1] == "ping" || from_a[1][0] != 'p' || from_a[1][4] != 0)
        finish("b got " + show(from_a));
    else
        finish(1);
}
