"""A small WebSocket client for the end-to-end tests (RFC 6455, the
client's side): the upgrade, masked frames out, frames in."""
import base64
import hashlib
import os
import struct

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def frame(opcode, payload, fin=True, mask=True):
    """One client frame (masked unless asked otherwise)."""
    if isinstance(payload, str):
        payload = payload.encode()
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    m = 0x80 if mask else 0
    if n < 126:
        head += bytes([m | n])
    elif n < 65536:
        head += bytes([m | 126]) + struct.pack(">H", n)
    else:
        head += bytes([m | 127]) + struct.pack(">Q", n)
    if not mask:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


class Conn:
    """An upgraded connection over `sock` (already connected)."""

    def __init__(self, sock, path="/", host="localhost", extra_headers=""):
        self.sock = sock
        key = base64.b64encode(os.urandom(16)).decode()
        sock.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\n"
                      "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                      "Sec-WebSocket-Version: 13\r\n%s\r\n" % (path, host, key, extra_headers)).encode())
        self.buf = b""
        while b"\r\n\r\n" not in self.buf:
            self.more()
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        self.head = head.decode()
        want = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
        assert self.head.startswith("HTTP/1.1 101 "), self.head
        assert "Sec-WebSocket-Accept: " + want in self.head, self.head

    def more(self):
        d = self.sock.recv(65536)
        if not d:
            raise EOFError("closed; have %r" % self.buf[:200])
        self.buf += d

    def next_frame(self):
        """(fin, opcode, payload) of the next frame; server frames are never masked."""
        while True:
            if len(self.buf) >= 2:
                b0, b1 = self.buf[0], self.buf[1]
                assert not b1 & 0x80, "the server masked a frame"
                n, at = b1 & 0x7f, 2
                if n == 126 and len(self.buf) >= 4:
                    n, at = struct.unpack(">H", self.buf[2:4])[0], 4
                elif n == 127 and len(self.buf) >= 10:
                    n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
                if (n < 126 or at > 2) and len(self.buf) >= at + n:
                    payload = self.buf[at:at + n]
                    self.buf = self.buf[at + n:]
                    return bool(b0 & 0x80), b0 & 0x0f, payload
            self.more()

    def message(self):
        """The next whole data message (fragments joined)."""
        data = b""
        while True:
            fin, op, payload = self.next_frame()
            if op in (0, 1, 2):
                data += payload
                if fin:
                    return data
