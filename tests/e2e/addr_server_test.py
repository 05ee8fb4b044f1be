"""The address-server client: requests for each new connection and for
resolve(), replies that fill the name cache and answer callbacks, and a
driver that keeps working when no server is there."""
import socket
import struct
import sys
import threading
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(1)
requests = []


def serve():
    conn, _ = server.accept()
    buf = b""
    while True:
        d = conn.recv(4096)
        if not d:
            return
        buf += d
        while len(buf) >= 12:
            kind, length, is_name = struct.unpack("=iii", buf[:12])
            if len(buf) < 8 + length:
                break
            text = buf[12:8 + length].rstrip(b"\0").decode()
            buf = buf[8 + length:]
            requests.append((kind, is_name, text))
            if is_name:
                conn.sendall(("%s 10.1.2.3\n" % text).encode())
            else:
                # Split across two sends: the driver must join them.
                conn.sendall(("%s fake" % text).encode())
                conn.sendall(b".host.test\n")


threading.Thread(target=serve, daemon=True).start()
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",),
           extra="address server ip : 127.0.0.1\naddress server port : %d\n"
           % server.getsockname()[1])


def test_connection_name_is_looked_up_and_cached():
    c = Client(d.base + 1)
    c.expect("HELLO")
    c.line("ipname")
    got = c.expect("]\r\n")
    # The reply may come after the first command; ask until it is cached.
    for _ in range(50):
        if "fake.host.test" in got:
            break
        c.line("ipname")
        got = c.expect("]\r\n")
    assert "IPNAME[fake.host.test][127.0.0.1]" in got, got
    assert (2, 0, "127.0.0.1") in requests, requests
    c.close()


def test_resolve_calls_back():
    c = Client(d.base + 1)
    c.expect("HELLO")
    c.line("resolve example.test")
    c.expect("KEY[1]")
    c.expect("RESOLVED[example.test][10.1.2.3][1]")
    c.close()


def test_resolve_without_server_calls_back_at_once():
    d2 = Driver(DRIVER, WORLD, BASE + 40, kinds=("telnet",))
    try:
        c = Client(d2.base + 1)
        c.expect("HELLO")
        c.line("resolve example.test")
        c.expect("RESOLVED[example.test][0][0]")
        c.expect("KEY[0]")
        c.close()
    finally:
        d2.stop()


try:
    run([test_connection_name_is_looked_up_and_cached, test_resolve_calls_back,
         test_resolve_without_server_calls_back_at_once], d)
finally:
    d.stop()
