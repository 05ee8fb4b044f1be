"""The default world's web page of who is online, served over an LPC
socket: fetched with Python's HTTP client before and after a character
logs in; unknown pages, bad and oversized requests; other users keep
being served."""
import http.client
import os
import shutil
import socket
import sys
import tempfile
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


# A copy of the world whose page listens on a free port.
ROOT = tempfile.mkdtemp(prefix="lpc_http_world_")
LIB = os.path.join(ROOT, "w")
shutil.copytree(WORLD, LIB, ignore=shutil.ignore_patterns("*.o", "debug.log"))
HTTP = free_port()
with open(os.path.join(LIB, "include", "http.h"), "w") as f:
    f.write("#define HTTP_PORT %d\n" % HTTP)
d = Driver(DRIVER, LIB, BASE, kinds=("telnet",))
shutil.rmtree(ROOT, ignore_errors=True)
T = d.base + 1


def get(path):
    c = http.client.HTTPConnection("127.0.0.1", HTTP, timeout=10)
    c.request("GET", path)
    r = c.getresponse()
    body = r.read().decode()
    c.close()
    return r.status, body


def raw(data):
    s = socket.create_connection(("127.0.0.1", HTTP), 10)
    try:
        s.sendall(data)
    except OSError:
        pass
    got = b""
    while True:
        try:
            part = s.recv(65536)
        except ConnectionResetError:
            break
        if not part:
            break
        got += part
    s.close()
    return got


def test_page_lists_who_is_online():
    status, body = get("/")
    assert status == 200, status
    assert body == "Who is online in e2e:\n  nobody\n", body
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line("erin")
    c.expect("Choose a password: ")
    c.line("pwerin")
    c.expect("Type it again: ")
    c.line("pwerin")
    c.expect("Exits:")
    status, body = get("/who")
    assert status == 200 and "  Erin\n" in body, (status, body)
    c.line("quit")
    c.expect("Goodbye, Erin.")


def test_other_pages_and_bad_requests():
    assert get("/secret")[0] == 404
    assert raw(b"POST / HTTP/1.0\r\n\r\n").startswith(b"HTTP/1.0 400 Bad Request\r\n")
    assert raw(b"nonsense\n\n").startswith(b"HTTP/1.0 400 Bad Request\r\n")
    assert raw(b"GET /" + b"x" * 5000 + b" HTTP/1.0\r\n\r\n").startswith(b"HTTP/1.0 413")
    # text stops at a zero byte, so the random request carries none
    assert raw(os.urandom(5000).replace(b"\n", b"x").replace(b"\0", b"y")).startswith(b"HTTP/1.0 413")
    assert raw(b"GET / HTTP/1.0\r\n\r\n").startswith(b"HTTP/1.0 200 OK\r\n")
    # a visitor that never finishes its request does not stop the others
    idle = socket.create_connection(("127.0.0.1", HTTP), 10)
    idle.sendall(b"GET / HTT")
    assert get("/")[0] == 200
    idle.close()
    assert d.alive()


run([test_page_lists_who_is_online, test_other_pages_and_bad_requests], d)
