// Callbacks that fail, that destruct their owner, and connects that fail.
#include "/include/test.h"
#include "/sockets/lib/eq.h"

function done;
int listener, served, client, reads, server_closes, client_closes;
object victim;

void finish(mixed verdict) {
    // done is cleared before the call, so a second finish() in the same test has no effect.
    function d = done;
    done = 0;
    if (d)
        evaluate(d, verdict);
}

// Skips the address and reads the number after it, since binding to port 0 lets the system pick
// the port.
int port_of(int s) {
    int port;
    sscanf(socket_address(s, 1), "%*s %d", port);
    return port;
}

void server_read(int s, mixed data) { }
void server_writable(int s) { }
void server_closed(int s) { server_closes++; }
void client_closed(int s) { client_closes++; }

int listen_here(string incoming) {
    listener = socket_create(1, "server_read", "server_closed");
    socket_bind(listener, 0, "127.0.0.1 0");
    socket_listen(listener, incoming);
    return port_of(listener);
}

// ---- a read callback that destructs its owner ---------------------------------

void victim_incoming(int s) {
    served = socket_accept(s, "server_read", "server_writable");
    // The text does not matter: the victim destructs itself on any data.
    socket_write(served, "die");
    call_out("check_victim", 1);
}

void check_victim() {
    // victim reads as 0 once destructed, but the other end may notice the close later, so both are
    // awaited.
    if (victim || server_closes == 0) {
        call_out("check_victim", 1);
        return;
    }
    finish(socket_status(client)[1] == "CLOSED" && socket_status(served)[1] == "CLOSED" ? 1
           : show(socket_status(client)) + show(socket_status(served)));
}

mixed test_read_callback_destructs_owner(function d) {
    int port = listen_here("victim_incoming");
    done = d;
    server_closes = 0;
    victim = clone_object("/sockets/lib/victim");
    EQ(victim->connect_to(port), 1);
    // Fetched now, because the victim can't be asked once it is gone.
    client = victim->query_sock();
    return WAIT;
}

// ---- callbacks that raise errors ------------------------------------------------

mixed *none = ({ });

void failing_read(int s, mixed data) {
    // Counted before the error, so the checks can see that the callback ran.
    reads++;
    data = none[reads];   // raises: index out of range
}

void failing_writable(int s) {
    mixed x = none[1];
}

void check_failing() {
    if (reads < 2) {
        call_out("check_failing", 1);
        return;
    }
    // A second read shows that the first error did not stop later callbacks, and DATA_XFER that
    // the errors left the connection open.
    finish(socket_status(client)[1] == "DATA_XFER" ? 1 : "state " + socket_status(client)[1]);
}

void failing_incoming(int s) {
    served = socket_accept(s, "server_read", "server_writable");
    socket_write(served, "one");
    call_out("second_write", 1);
}

// The second text goes once the first was read, so that they arrive apart.
void second_write() {
    if (reads < 1) {
        call_out("second_write", 1);
        return;
    }
    socket_write(served, "two");
    call_out("check_failing", 1);
}

mixed test_errors_in_callbacks_are_caught(function d) {
    int port = listen_here("failing_incoming");
    done = d;
    reads = 0;
    client = socket_create(1, "failing_read", "client_closed");
    EQ(socket_connect(client, "127.0.0.1 " + port, "failing_read", "failing_writable"), 1);
    return WAIT;
}

// ---- connecting where nobody listens -------------------------------------------

void check_refused() {
    if (client_closes == 0) {
        call_out("check_refused", 1);
        return;
    }
    finish(client_closes == 1 && socket_status(client)[1] == "CLOSED" ? 1 : "closes " + client_closes);
}

// The write callback reports a finished connect, so reaching it here is a failure.
void never_writable(int s) {
    finish("a refused connect reported success");
}

mixed test_connect_to_closed_port(function d) {
    // Binding the probe and closing it again yields a port where nobody listens.
    int probe = socket_create(1, "server_read"), port, r;
    done = d;
    client_closes = 0;
    socket_bind(probe, 0, "127.0.0.1 0");
    port = port_of(probe);
    socket_close(probe);
    client = socket_create(1, "server_read", "client_closed");
    r = socket_connect(client, "127.0.0.1 " + port, "server_read", "never_writable");
    if (r == -23)
        return 1;   // refused at once
    EQ(r, 1);
    call_out("check_refused", 1);
    return WAIT;
}
