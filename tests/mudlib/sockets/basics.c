// Result codes of the socket efuns that need no traffic.
#include "/include/test.h"
#include "/sockets/lib/eq.h"

// Calls the socket efuns in states where the answer is known at once and compares the results,
// often negative error codes, using EQ, which leaves the test with a text at the first difference.
// Sockets are passed around by number, so the helper objects can try calls on sockets they do not
// own. Each test returns its verdict directly and waits for nothing.
#define OTHER "/sockets/lib/other"

void r(int s, mixed data) { }
void c(int s) { }
void boom(int s, object o) { error("release callback fails\n"); }

int stream() { return socket_create(1, "r", "c"); }

mixed test_error_texts() {
    EQ(socket_create(5, "r", "c"), -12);
    EQ(socket_create(-1, "r"), -12);
    EQ(socket_error(-12), "Socket mode not supported");
    EQ(socket_error(-1), "Problem creating socket");
    EQ(socket_error(-32), "Data nested too deeply");
    // The valid codes end at -1 and -32, so 0, 1 and -33 probe just outside the range.
    EQ(socket_error(0), "socket_error: invalid error number");
    EQ(socket_error(-33), "socket_error: invalid error number");
    EQ(socket_error(1), "socket_error: invalid error number");
    return 1;
}

mixed test_create_and_status() {
    int s = stream(), d = socket_create(4, "r");
    mixed *st;
    CHECK(s >= 0);
    CHECK(d >= 0 && d != s);
    st = socket_status(s);
    EQ(count(st), 6);
    CHECK(st[0] > 2);
    EQ(st[1], "UNBOUND");
    EQ(st[2], "STREAM");
    EQ(st[3], "*.*");
    EQ(st[4], "*.*");
    EQ(st[5], this_object());
    EQ(socket_status(d)[2], "DATAGRAM_BINARY");
    EQ(socket_status(socket_create(0, "r"))[2], "MUD");
    EQ(socket_status(-1), 0);
    EQ(socket_status(100000), 0);
    // Without an argument the status covers the whole table, indexed by socket number, so it must
    // be longer than d.
    CHECK(count(socket_status()) > d);
    EQ(socket_status()[s][1], "UNBOUND");
    // the master saw the create request
    EQ(master()->query_last_socket_request(),
             ({ this_object(), "create", -1, this_object(), "N/A", -1 }));
    return 1;
}

// A number outside the table gives -5, a caller that is not the owner -7, and a closed socket -6
// even to its owner. Acquiring gives -31 because no release is under way.
mixed test_range_closed_and_owner() {
    int s = stream();
    EQ(socket_bind(-1, 0), -5);
    EQ(socket_bind(100000, 0), -5);
    EQ(socket_close(100000), -5);
    EQ(OTHER->bind_it(s), -7);
    EQ(OTHER->write_it(s), -7);
    EQ(OTHER->close_it(s), -7);
    EQ(OTHER->acquire_it(s), -31);
    EQ(socket_close(s), 1);
    EQ(socket_close(s), -6);
    EQ(socket_bind(s, 0), -6);
    EQ(socket_write(s, "x"), -6);
    EQ(socket_status(s)[1], "CLOSED");
    return 1;
}

mixed test_master_refusal() {
    // The master's valid_socket() refuses this object by its file name, which gives the same -7 as
    // a foreign socket does.
    object u = load_object("/sockets/lib/untrusted");
    int s = stream();
    EQ(u->make(), -7);
    // a refusal leaves the socket alone
    EQ(u->bind_it(s), -7);
    EQ(socket_status(s)[1], "UNBOUND");
    EQ(socket_bind(s, 0, "127.0.0.1 0"), 1);
    EQ(socket_status(s)[1], "BOUND");
    return 1;
}

// Takes one stream socket from UNBOUND through BOUND to LISTEN and tries unfitting calls in each
// state, so the order of the lines matters.
mixed test_state_errors() {
    int s = stream(), d = socket_create(2, "r");
    EQ(socket_listen(s, "r"), -13);
    EQ(socket_accept(s, "r", "w"), -16);
    EQ(socket_write(s, "x"), -25);
    EQ(socket_bind(s, 0, "127.0.0.1 0"), 1);
    EQ(socket_bind(s, 0), -8);
    // Only the first ten characters are compared, because the system chose the port that follows
    // them.
    EQ(socket_status(s)[3][0..9], "127.0.0.1.");
    EQ(socket_accept(s, "r", "w"), -16);
    EQ(socket_listen(s, "r"), 1);
    EQ(socket_status(s)[1], "LISTEN");
    EQ(socket_listen(s, "r"), -14);
    EQ(socket_connect(s, "127.0.0.1 1", "r", "w"), -20);
    EQ(socket_accept(s, "r", "w"), -17);   // nobody is waiting
    EQ(socket_listen(d, "r"), -12);
    EQ(socket_accept(d, "r", "w"), -12);
    EQ(socket_connect(d, "127.0.0.1 1", "r", "w"), -12);
    EQ(socket_write(d, "x"), -13);
    EQ(socket_write(d, ({ 1 }), "127.0.0.1 9"), -26);
    return 1;
}

mixed test_addresses_are_strict() {
    int s = stream(), d = socket_create(2, "r");
    // Each text breaks the form "a.b.c.d port" somewhere. One pair of sockets serves all rounds
    // because a refused address changes nothing; a bind that worked would make the next one fail
    // with another code.
    foreach (string a in ({ "localhost 80", "127.0.0.1", "127.0.0.1 x", "1.2.3 80",
                            "127.0.0.1 70000", "127.0.0.1  80", "127.0.0.1 80x", "127.0.0.1 -1",
                            "", " 80", "256.0.0.1 80" })) {
        EQ(socket_bind(s, 0, a), -21);
        EQ(socket_connect(s, a, "r", "w"), -21);
        EQ(socket_write(d, "x", a), -21);
    }
    EQ(socket_status(s)[1], "UNBOUND");
    return 1;
}

// Ownership moves only if the callback acquires the socket while the release is running, as take()
// does. refuse() does nothing, so the socket stays here, and acquiring it afterwards is too late.
mixed test_release_without_acquire_keeps_owner() {
    int s = stream();
    object o = load_object(OTHER);
    EQ(socket_release(s, o, "refuse"), -31);
    EQ(socket_status(s)[5], this_object());
    EQ(o->acquire_it(s), -31);
    // a callback that errors is caught; the socket stays ours
    EQ(socket_release(s, o, "no_such_function"), -31);
    EQ(socket_release(s, o, (: boom :)), -31);
    EQ(socket_release(s, o, "#bad"), -31);
    EQ(socket_status(s)[5], this_object());
    EQ(socket_release(s, o, "take"), 1);
    EQ(o->query_acquire_result(), 1);
    EQ(socket_status(s)[5], o);
    EQ(socket_bind(s, 0), -7);
    EQ(o->bind_it(s), 1);
    return 1;
}

int close_calls;

mixed test_destructing_the_owner_closes_without_callback() {
    object o = clone_object(OTHER);
    // The callback of t is a function of this object, which outlives o, so it could still run; the
    // count shows that it does not.
    int s = o->make(), t = o->make_with((: close_calls++ :));
    CHECK(s >= 0 && t >= 0);
    close_calls = 0;
    destruct(o);
    EQ(close_calls, 0);
    EQ(socket_status(s)[1], "CLOSED");
    EQ(socket_status(t)[1], "CLOSED");
    EQ(socket_status(s)[5], 0);
    return 1;
}

mixed test_a_thousand_sockets_leave_no_descriptor() {
    // Systems hand out the lowest free descriptor, so getting fd again after the loop shows that
    // no socket kept it.
    int first = stream(), fd = socket_status(first)[0], size;
    socket_close(first);
    for (int i = 0; i < 1000; i++) {
        int s = socket_create(i % 5, "r", "c");
        if (s < 0)
            return "create " + i + " gave " + s;
        if (i % 3 == 0)
            socket_bind(s, 0, "127.0.0.1 0");
        // i = 21 is a bound stream and listens; i = 56 is a stream that was never bound, so its
        // listen fails and the result is ignored.
        if (i % 7 == 0 && i % 5 == 1)
            socket_listen(s, "r");
        socket_close(s);
    }
    size = count(socket_status());
    // Closed entries must be reused, or the table would have grown past a thousand.
    CHECK(size < 100);
    first = stream();
    EQ(socket_status(first)[0], fd);
    return 1;
}
