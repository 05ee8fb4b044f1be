"""LPC sockets against peers written in Python: a TCP echo server, a UDP
peer, a MUD-mode peer that checks the exact frame bytes, a peer that
accepts and never reads, connects that fail or hang, and bad input on
every mode.

The world is a scratch copy of the end-to-end world with a socket agent
(/sock.c) that telnet users drive with "sock ..." commands; the agent
records every callback, and "sock events" shows and clears the record."""
import os
import random
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time

from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

AGENT = r'''
string *events = ({ });
string big;

void note(string s) { events += ({ s }); }
void r(int s, mixed data) { note(sprintf("READ %d %O", s, data)); }
void ur(int s, mixed data, string from) { note(sprintf("UDP %d %O %s", s, data, from)); }
void w(int s) { note("WRITE " + s); }
void c(int s) { note("CLOSE " + s); }
void l(int s) { note("ACCEPT " + s + " " + socket_accept(s, "r", "w")); }

int port_of(int s) {
    int port;
    sscanf(socket_address(s, 1), "%*s %d", port);
    return port;
}

string command(string arg) {
    int n, m, p;
    string text;
    if (sscanf(arg, "connect %d %d", m, p) == 2) {
        n = socket_create(m, "r", "c");
        return "SOCK " + n + " " + socket_connect(n, "127.0.0.1 " + p, "r", "w");
    }
    if (sscanf(arg, "listen %d", m) == 1) {
        n = socket_create(m, "r", "c");
        socket_bind(n, 0, "127.0.0.1 0");
        return "LISTEN " + n + " " + socket_listen(n, "l") + " " + port_of(n);
    }
    if (arg == "udp") {
        n = socket_create(2, "ur");
        return "UDP " + n + " " + socket_bind(n, 0, "127.0.0.1 0") + " " + port_of(n);
    }
    if (sscanf(arg, "sendudp %d %d %s", n, p, text) == 3)
        return "SENT " + socket_write(n, text, "127.0.0.1 " + p);
    if (sscanf(arg, "write %d %s", n, text) == 2)
        return "WROTE " + socket_write(n, text);
    if (sscanf(arg, "writemud %d", n) == 1)
        return "WROTE " + socket_write(n, ({ 1, "a" }));
    if (sscanf(arg, "writebig %d", n) == 1) {
        mixed res;
        int i;
        if (!big) {
            big = "0123456789";
            for (i = 0; i < 14; i++)
                big += big;
        }
        for (i = 0; i < 400; i++)
            if ((res = socket_write(n, big)) != 1)
                break;
        return "BIG " + res + " " + (i + 1) + " " + socket_write(n, "x");
    }
    if (sscanf(arg, "close %d", n) == 1)
        return "CLOSED " + socket_close(n);
    if (sscanf(arg, "status %d", n) == 1)
        return sprintf("STATUS %O", socket_status(n));
    if (sscanf(arg, "churn %d", m) == 1) {
        for (int i = 0; i < m; i++) {
            n = socket_create(i % 5, "r", "c");
            if (i % 2)
                socket_bind(n, 0, "127.0.0.1 0");
            if (i % 4 == 1)
                socket_listen(n, "l");
            socket_close(n);
        }
        return "CHURNED";
    }
    if (arg == "events") {
        text = "";
        foreach (string e in events)
            text += (text == "" ? "" : "|") + e;
        events = ({ });
        return "EVENTS[" + text + "]";
    }
    return "UNKNOWN";
}
'''

VALID_SOCKET = "\nint valid_socket(object caller, string what, mixed *info) { return 1; }\n"

USER_VERB = '''
int do_sock(string arg) {
    write("ANS<" + load_object("/sock")->command(arg) + ">ANS\\n");
    return 1;
}
'''


def make_world():
    root = tempfile.mkdtemp(prefix="lpc_sock_world_")
    lib = os.path.join(root, "w")
    shutil.copytree(WORLD, lib, ignore=shutil.ignore_patterns("*.o", "debug.log"))
    with open(os.path.join(lib, "sock.c"), "w") as f:
        f.write(AGENT)
    with open(os.path.join(lib, "secure", "master.c"), "a") as f:
        f.write(VALID_SOCKET)
    path = os.path.join(lib, "user.c")
    with open(path) as f:
        src = f.read()
    src = src.replace('    write("HELLO\\n");\n}', '    add_action("do_sock", "sock");\n    write("HELLO\\n");\n}', 1)
    with open(path, "w") as f:
        f.write(USER_VERB + src)
    return root, lib


ROOT, LIB = make_world()
d = Driver(DRIVER, LIB, BASE)
shutil.rmtree(ROOT, ignore_errors=True)
T = d.base + 1
me = Client(T)
me.expect("HELLO")


def sock(cmd, want=None, timeout=10):
    """Runs "sock cmd" and answers the line it printed."""
    me.line("sock " + cmd)
    got = me.expect(">ANS", timeout)
    return got[got.rindex("ANS<") + 4:-4]


def events_until(pred, timeout=10):
    """Collects recorded callbacks until pred(list) holds."""
    seen = []
    deadline = time.time() + timeout
    while time.time() < deadline:
        line = sock("events", "EVENTS[")
        body = line[len("EVENTS["):line.rindex("]")]
        if body:
            seen += body.split("|")
        if pred(seen):
            return seen
        time.sleep(0.1)
    raise AssertionError("events so far: %r" % seen)


def has(prefix):
    return lambda seen: any(e.startswith(prefix) for e in seen)


def listener(backlog=5):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(backlog)
    return s


def connect_to(peer, mode):
    line = sock("connect %d %d" % (mode, peer.getsockname()[1]), "SOCK")
    _, n, r = line.split()
    assert r == "1", line
    conn, _ = peer.accept()
    conn.settimeout(10)
    events_until(has("WRITE " + n))
    return int(n), conn


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise AssertionError("peer closed after %r" % data)
        data += part
    return data


def test_stream_echo():
    peer = listener()
    n, conn = connect_to(peer, 1)

    def echo():
        while True:
            data = conn.recv(4096)
            if not data:
                return
            conn.sendall(data)
    threading.Thread(target=echo, daemon=True).start()
    assert sock("write %d hello there" % n) == "WROTE 1"
    events_until(has('READ %d "hello there"' % n))
    sock("close %d" % n)
    peer.close()


def test_udp_peer():
    peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    peer.bind(("127.0.0.1", 0))
    peer.settimeout(10)
    _, n, ok, port = sock("udp").split()
    assert ok == "1"
    assert sock("sendudp %s %d ping" % (n, peer.getsockname()[1])) == "SENT 1"
    data, addr = peer.recvfrom(100)
    assert data == b"ping\0", data       # a string goes with its zero byte
    assert addr[1] == int(port)
    peer.sendto(b"pong\0junk", addr)      # text stops at the zero byte
    peer.sendto(b"", addr)                # an empty datagram does not close it
    peer.sendto(os.urandom(3000), addr)   # more than one read takes
    events_until(lambda seen: any('"pong"' in e for e in seen) and
                 sum(e.startswith("UDP") for e in seen) >= 3)
    assert "BOUND" in sock("status " + n)
    sock("close " + n)
    peer.close()


def test_mud_peer_frames():
    peer = listener()
    n, conn = connect_to(peer, 0)
    assert sock("writemud %d" % n) == "WROTE 1"
    frame = recv_exact(conn, 15)
    assert frame == b"\x00\x00\x00\x0b" + b'({1,"a",})' + b"\x00", frame
    # a value sent back in pieces, header split across sends
    text = b'({"b",2,})\x00'
    wire = struct.pack(">I", len(text)) + text
    for i in range(len(wire)):
        conn.send(wire[i:i + 1])
        time.sleep(0.002)
    events_until(has('READ %d ({ /* sizeof() == 2 */' % n) or has("READ %d ({" % n))
    # text that is no value arrives as undefined, the socket stays open
    bad = b"(((garbage\x00"
    conn.send(struct.pack(">I", len(bad)) + bad)
    events_until(has("READ %d 0" % n))
    # a header announcing more than the maximum byte transfer closes it
    conn.send(struct.pack(">I", 0x7fffffff) + b"x" * 100)
    events_until(has("CLOSE %d" % n))
    assert "CLOSED" in sock("status %d" % n)
    conn.close()
    peer.close()


def test_lying_headers_and_mid_frame_close():
    for header in (0, -5, 10001, 0x80000000):
        peer = listener()
        n, conn = connect_to(peer, 0)
        conn.send(struct.pack(">I", header & 0xffffffff))
        events_until(has("CLOSE %d" % n))
        conn.close()
        peer.close()
    # a peer that closes in the middle of a frame
    peer = listener()
    n, conn = connect_to(peer, 0)
    conn.send(struct.pack(">I", 100) + b'"abc')
    time.sleep(0.1)
    conn.close()
    events_until(has("CLOSE %d" % n))
    peer.close()


def test_random_bytes_on_every_mode():
    rng = random.Random(16)
    for mode in (0, 1, 3):
        peer = listener()
        n, conn = connect_to(peer, mode)
        try:
            for _ in range(20):
                conn.send(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 3000))))
        except OSError:
            pass   # a MUD-mode socket closes at the first impossible header
        conn.close()
        events_until(has("CLOSE %d" % n))
        peer.close()
    for mode in (2, 4):
        line = sock("udp")
        _, n, ok, port = line.split()
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        for _ in range(20):
            u.sendto(bytes(rng.randrange(256) for _ in range(rng.randrange(0, 3000))), ("127.0.0.1", int(port)))
        events_until(lambda seen: sum(e.startswith("UDP %s" % n) for e in seen) >= 10)
        sock("close " + n)
        u.close()
    # the agent's own listener, fed garbage by strangers in every mode
    for mode in (0, 1, 3):
        _, ln, ok, port = sock("listen %d" % mode).split()
        assert ok == "1"
        s = socket.create_connection(("127.0.0.1", int(port)))
        events_until(has("ACCEPT " + ln))
        try:
            s.send(os.urandom(5000))
        except OSError:
            pass
        s.close()
        events_until(has("CLOSE "))
        sock("close " + ln)
    assert me is not None and d.alive()


def test_peer_that_never_reads():
    peer = listener()
    n, conn = connect_to(peer, 1)
    line = sock("writebig %d" % n, "BIG")
    _, first, count, second = line.split()
    assert first == "-29", line          # only part went out
    assert second == "-22", line         # a second write must wait
    time.sleep(0.5)
    assert not any(e.startswith("WRITE") for e in events_until(lambda s: True))
    total = 0
    conn.settimeout(5)
    expected = int(count) * 10 * 16384
    # read everything: the rest goes out and the write callback follows
    got_write = False
    deadline = time.time() + 30
    while time.time() < deadline and not got_write:
        try:
            part = conn.recv(1 << 20)
        except socket.timeout:
            part = b""
        total += len(part)
        got_write = any(e == "WRITE %d" % n for e in events_until(lambda s: True, 1))
    assert got_write, total
    assert total <= expected, (total, expected)
    sock("close %d" % n)
    conn.close()
    peer.close()


def test_connect_refused_and_pending_keep_users_served():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    line = sock("connect 1 %d" % port, "SOCK")
    _, n, r = line.split()
    if r == "1":
        events_until(has("CLOSE " + n))
    else:
        assert r == "-23", line
    # a listener whose backlog is full: the connect stays pending
    full = listener(0)
    fillers = []
    for _ in range(4):
        f = socket.socket()
        f.setblocking(False)
        try:
            f.connect(("127.0.0.1", full.getsockname()[1]))
        except BlockingIOError:
            pass
        fillers.append(f)
    time.sleep(0.2)
    line = sock("connect 1 %d" % full.getsockname()[1], "SOCK")
    _, n, r = line.split()
    assert r == "1", line
    # other users keep their round trip while it is pending
    other = Client(T)
    other.expect("HELLO")
    for i in range(5):
        other.line("echo ping%d" % i)
        other.expect("ECHO[ping%d]" % i, timeout=3)
    other.close()
    seen = events_until(lambda s: True)
    assert not any(e in ("WRITE " + n, "CLOSE " + n) for e in seen), seen
    sock("close " + n)
    for f in fillers:
        f.close()
    full.close()


def fd_count():
    return len(os.listdir("/proc/%d/fd" % d.proc.pid))


def rss_kb():
    with open("/proc/%d/status" % d.proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def test_thousand_sockets_leave_no_descriptors():
    before = fd_count()
    assert sock("churn 1000", "CHURNED") == "CHURNED"
    time.sleep(0.3)
    assert fd_count() <= before, (before, fd_count())
    # memory: after a first round has warmed up the allocator, three more
    # thousand sockets keep the size about level (room for allocator noise)
    rss = rss_kb()
    for _ in range(3):
        assert sock("churn 1000", "CHURNED") == "CHURNED"
    assert rss_kb() - rss < 16 * 1024, (rss, rss_kb())
    assert fd_count() <= before, (before, fd_count())


run([test_stream_echo, test_udp_peer, test_mud_peer_frames,
     test_lying_headers_and_mid_frame_close, test_random_bytes_on_every_mode,
     test_peer_that_never_reads, test_connect_refused_and_pending_keep_users_served,
     test_thousand_sockets_leave_no_descriptors], d)
