"""Round trips on the binary, ascii and MUD port kinds, and the MUD
port's length prefix checks."""
import os
import struct
import sys
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE)
BIN, ASCII, MUD = d.base + 2, d.base + 3, d.base + 4


def mud_frame(text):
    body = text.encode()
    return struct.pack(">I", len(body)) + body


def mud_read(c):
    head = c.expect_raw(b"", 0)      # nothing consumed
    while len(c.raw) - c.pos < 4:
        c._fill(10)
    n = struct.unpack(">I", c.raw[c.pos:c.pos + 4])[0]
    while len(c.raw) - c.pos < 4 + n:
        c._fill(10)
    body = c.raw[c.pos + 4:c.pos + 4 + n]
    c.pos += 4 + n
    return body.decode("latin-1") + head.decode()


def test_binary_round_trip_keeps_bytes():
    c = Client(BIN)
    data = bytes(range(256)) + b"\n\n"
    c.send(data)
    got = c.expect_raw(b"\n\n")
    assert got == data, got
    # Text written to a binary port keeps its bare newline.
    got = c.expect_raw(b"bin\n")
    assert got == b"bin\n", got
    c.close()


def test_ascii_lines_partial_and_cr():
    c = Client(ASCII)
    c.send(b"one\r\ntwo\npar")
    c.expect("ASCII[one]\r\n")
    c.expect("ASCII[two]\r\n")
    c.send(b"tial\n")
    c.expect("ASCII[partial]\r\n")
    # A line longer than the buffer is dropped; the next one is read.
    c.send(b"x" * 5000 + b"\nshort\n")
    c.expect("ASCII[short]\r\n", timeout=20)
    assert b"xxxx" not in c.raw
    c.close()


def test_mud_values_round_trip():
    c = Client(MUD)
    c.send(mud_frame('"hello"'))
    assert mud_read(c) == '"MUD\\"hello\\""', c.raw
    c.send(mud_frame("42"))
    assert mud_read(c) == '"MUD42"', c.raw
    # Split prefix and body arrive in pieces.
    f = mud_frame("({1,2,})")
    for i in range(len(f)):
        c.send(f[i:i + 1])
    got = mud_read(c)
    assert got.startswith('"MUD({'), got
    c.close()


def test_mud_length_prefix_that_lies():
    liar = Client(MUD)
    liar.send(struct.pack(">I", 1000) + b'"short"')   # promises more than it sends
    other = Client(MUD)
    other.send(mud_frame("7"))
    assert mud_read(other) == '"MUD7"'
    too_long = Client(MUD)
    too_long.send(struct.pack(">I", 2044) + b"0")
    assert too_long.closed(), "a 2044-byte message must close the connection"
    other.send(mud_frame("8"))
    assert mud_read(other) == '"MUD8"'
    liar.close()
    other.close()


def test_listening_socket_handed_over_as_fd6():
    import socket
    lst = socket.socket()
    lst.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    port = None
    for p in range(BASE + 51, BASE + 1000, 10):   # last digit 1: a telnet user
        try:
            lst.bind(("127.0.0.1", p))
            port = p
            break
        except OSError:
            continue
    lst.listen(5)
    d6 = Driver(DRIVER, WORLD, BASE + 60, kinds=("ascii",),
                extra="fd6 kind : telnet\nfd6 port : %d\n" % port, fd6=lst.fileno())
    try:
        lst.close()
        c = Client(port)
        c.expect("HELLO")
        c.line("echo six")
        c.expect("ECHO[six]")
        c.close()
        assert "Accepting connections on fd 6 (port %d)." % port in d6.output()
    finally:
        d6.stop()


def test_fd6_that_is_not_a_listening_socket_is_ignored():
    import socket
    for make in (lambda: open(os.devnull), lambda: socket.socket(socket.AF_INET, socket.SOCK_DGRAM)):
        thing = make()
        d6 = Driver(DRIVER, WORLD, BASE + 70, kinds=("telnet",),
                    extra="fd6 kind : telnet\nfd6 port : 1234\n", fd6=thing.fileno())
        try:
            c = Client(d6.base + 1)
            c.line("echo ping")
            c.expect("ECHO[ping]")
            c.close()
            assert "fd 6" not in d6.output(), d6.output()
        finally:
            d6.stop()
            thing.close()


try:
    run([test_binary_round_trip_keeps_bytes, test_ascii_lines_partial_and_cr,
         test_mud_values_round_trip, test_mud_length_prefix_that_lies,
         test_listening_socket_handed_over_as_fd6,
         test_fd6_that_is_not_a_listening_socket_is_ignored], d)
finally:
    d.stop()
