"""A telnet port with the word websocket, driven by a WebSocket client
written here: the upgrade and its accept key, masked frames both text and
binary, a message in fragments with a ping between them, close, frames the
driver must refuse (unmasked, oversized), a request with 100 KB of headers,
the page served on the same port, and the same over TLS.  Every socket
the driver closed is gone from its descriptors afterwards."""
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import ws_lib
from e2e_lib import Driver, run, strip_telnet
from ws_lib import frame

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

TMP = tempfile.mkdtemp(prefix="lpc_ws_")
CERT, KEY = os.path.join(TMP, "cert.pem"), os.path.join(TMP, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", "/CN=localhost", "-keyout", KEY, "-out", CERT],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
PAGE = os.path.join(TMP, "page.html")
PAGE_TEXT = b"<!doctype html><title>t</title><p>the web client page</p>\n"
with open(PAGE, "wb") as f:
    f.write(PAGE_TEXT)
# Slot 1: the test world's telnet port (its last digit tells the kind);
# slot 2 carries the same over TLS (the world echoes there).
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet websocket", "telnet websocket tls"),
           extra="tls certificate file : %s\ntls key file : %s\nweb client file : %s\n"
                 % (CERT, KEY, PAGE))
W = d.base + 1
WSS = d.base + 2


class WS(ws_lib.Conn):
    """The driver's WebSocket port, read as the telnet stream it carries."""

    def __init__(self, port, tls=False):
        raw = socket.create_connection(("127.0.0.1", port), 10)
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            ctx.load_verify_locations(CERT)
            raw = ctx.wrap_socket(raw, server_hostname="localhost")
        raw.settimeout(10)
        super().__init__(raw, path="/play")
        self.data = b""    # payload of the data frames received

    def expect(self, text, timeout=10):
        deadline = time.time() + timeout
        while text.encode() not in strip_telnet(self.data):
            assert time.time() < deadline, "never got %r; got %r" % (text, self.data)
            fin, op, payload = self.next_frame()
            assert op in (1, 2), "frame %d %r while waiting for %r" % (op, payload, text)
            self.data += payload
        self.data = b""

    def send(self, data):
        self.sock.sendall(data)

    def close_frame(self):
        """The status of the close frame that must come next, and the end."""
        while True:
            fin, op, payload = self.next_frame()
            if op == 8:
                break
            assert op in (1, 2, 10), op
        code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
        self.sock.settimeout(5)
        try:
            while self.sock.recv(4096):
                pass
        except (ConnectionResetError, ssl.SSLError):
            pass
        return code


def fd_count():
    return len(os.listdir("/proc/%d/fd" % d.proc.pid))


def test_upgrade_text_and_binary_frames():
    w = WS(W)
    w.expect("HELLO")
    w.send(frame(1, "echo over text\r\n"))
    w.expect("ECHO[over text]")
    w.send(frame(2, b"echo over binary\r\n"))
    w.expect("ECHO[over binary]")
    w.sock.close()


def test_fragments_with_a_ping_between():
    w = WS(W)
    w.expect("HELLO")
    w.send(frame(1, "echo fr", fin=False) + frame(9, "are you there") + frame(0, "ag", fin=False))
    fin, op, payload = w.next_frame()
    while op != 10:
        fin, op, payload = w.next_frame()
    assert payload == b"are you there", payload
    w.send(frame(0, "ment\r\n"))
    w.expect("ECHO[fragment]")
    # A continuation with no message open is a protocol error.
    w.send(frame(0, "stray\r\n"))
    assert w.close_frame() == 1002


def test_close_is_answered():
    w = WS(W)
    w.expect("HELLO")
    w.send(frame(8, struct.pack(">H", 1000) + b"bye"))
    assert w.close_frame() == 1000


def test_unmasked_and_oversized_frames_are_refused():
    w = WS(W)
    w.expect("HELLO")
    w.send(frame(1, "echo x\r\n", mask=False))
    assert w.close_frame() == 1002
    w = WS(W)
    w.expect("HELLO")
    # Only the header of a 1 MB frame: refused before its payload comes.
    w.send(bytes([0x82, 0x80 | 127]) + struct.pack(">Q", 1 << 20) + os.urandom(4))
    assert w.close_frame() == 1009
    # A control frame over 125 bytes.
    w = WS(W)
    w.expect("HELLO")
    w.send(frame(9, "p" * 200))
    assert w.close_frame() == 1002


def test_huge_request_head_is_refused_and_others_served():
    s = socket.create_connection(("127.0.0.1", W), 10)
    got = b""
    try:
        s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n" + b"X-Filler: " + b"y" * 1000 + b"\r\n")
        for _ in range(100):
            s.sendall(b"X-Filler: " + b"y" * 1000 + b"\r\n")
        s.settimeout(5)
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            got += chunk
    except (BrokenPipeError, ConnectionResetError):
        pass   # closed while the rest was still coming: refused as well
    s.close()
    assert got == b"" or got.startswith(b"HTTP/1.1 431 "), got[:100]
    w = WS(W)
    w.expect("HELLO")
    w.sock.close()


def http(port, request):
    s = socket.create_connection(("127.0.0.1", port), 10)
    s.sendall(request)
    s.settimeout(10)
    got = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        got += chunk
    s.close()
    head, _, body = got.partition(b"\r\n\r\n")
    return head.decode(), body


def test_the_page_and_other_requests():
    head, body = http(W, b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")
    assert head.startswith("HTTP/1.1 200 "), head
    assert "text/html" in head and body == PAGE_TEXT, (head, body)
    head, _ = http(W, b"GET /secret/../../etc/passwd HTTP/1.1\r\n\r\n")
    assert head.startswith("HTTP/1.1 404 "), head
    head, _ = http(W, b"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
    assert head.startswith("HTTP/1.1 405 "), head
    head, _ = http(W, b"\x16\x03\x01garbage\r\n\r\n")
    assert head.startswith("HTTP/1.1 400 "), head
    # An upgrade that lacks its key is refused.
    head, _ = http(W, b"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      b"Sec-WebSocket-Version: 13\r\n\r\n")
    assert head.startswith("HTTP/1.1 400 "), head


def test_websocket_over_tls():
    w = WS(WSS, tls=True)
    w.send(frame(1, "over tls\r\n"))   # echoed by the world on this port
    w.expect("over tlsbin")
    w.send(frame(8, struct.pack(">H", 1000)))
    assert w.close_frame() == 1000


def test_plain_telnet_beside_and_no_descriptors_left():
    time.sleep(0.5)
    before = fd_count()
    for i in range(50):
        w = WS(W)
        w.expect("HELLO")
        if i % 2:
            w.send(frame(8, b""))
            w.close_frame()
        else:
            w.sock.close()
    deadline = time.time() + 10
    while fd_count() > before and time.time() < deadline:
        time.sleep(0.1)
    assert fd_count() <= before, "descriptors: %d before, %d after" % (before, fd_count())


try:
    run([test_upgrade_text_and_binary_frames, test_fragments_with_a_ping_between,
         test_close_is_answered, test_unmasked_and_oversized_frames_are_refused,
         test_huge_request_head_is_refused_and_others_served, test_the_page_and_other_requests,
         test_websocket_over_tls, test_plain_telnet_beside_and_no_descriptors_left], d)
finally:
    d.stop()
    shutil.rmtree(TMP, ignore_errors=True)
