"""The MUD-port framing on mutated input, time-boxed from a fixed seed:
frames whose length lies, is huge or is cut, bodies that are mutated
value texts or raw bytes, sent in chunks of every size, connections
closed or reset half-way.  The driver must survive every one and keep
answering a well-formed frame.  FUZZ_SECONDS (default 3) and FUZZ_SEED
(default 1) make the longer exploratory run; when the driver dies, the
bytes of the connection that killed it are written to
mud-finding-<seed>.bin in the working directory."""
import os
import random
import socket
import struct
import sys
import time
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
SECONDS = float(os.environ.get("FUZZ_SECONDS", "3"))
SEED = int(os.environ.get("FUZZ_SEED", "1"))
MAX_BODY = 2043
# Many short connections from one address: no limit at the login.
d = Driver(DRIVER, WORLD, BASE, extra="maximum logins per address : 0\n")
MUD = d.base + 4

VALUES = ['42', '-2147483648', '"a\\"b\\\\c\rd"', '""', '1.500000', '({1,"x",({}),([]),})',
          '([1:2,"k":({3,}),])', '(/1,"two",/)', '({({({({1,}),}),}),})', '([([]):({}),])']
PIECES = ['({', '})', '([', '])', '(/', '/)', ',', ':', '"', '\\', '\r', '\n', '-', '.', '9' * 30]


def mutate(rng, s):
    for _ in range(rng.randrange(1, 5)):
        at = rng.randrange(len(s) + 1)
        k = rng.randrange(6)
        if k == 0:
            s = s[:at]
        elif k == 1:
            s = s[:at] + s[at + rng.randrange(1, 6):]
        elif k == 2:
            s = s[:at] + rng.choice(PIECES) + s[at:]
        elif k == 3:
            s = s[:at] + rng.choice(VALUES) + s[at:]
        elif k == 4:
            s = s[:at] + chr(rng.randrange(256)) + s[at:]
        else:
            n = rng.randrange(1, 150)
            o = rng.choice(["({", "([", "(/"])
            c = {"({": "})", "([": "])", "(/": "/)"}[o]
            s = o * n + s + ("," + c) * n * rng.randrange(2)
    return s


def frame_bytes(rng):
    body = mutate(rng, rng.choice(VALUES)).encode("latin-1")
    kind = rng.randrange(10)
    if kind == 0:       # the length lies: shorter
        return struct.pack(">I", max(0, len(body) - rng.randrange(1, 10))) + body
    if kind == 1:       # longer than any body
        return struct.pack(">I", rng.choice([MAX_BODY + 1, 65536, 0xFFFFFFFF, 0x80000000])) + body
    if kind == 2:       # exactly the largest body
        return struct.pack(">I", MAX_BODY) + (body * (MAX_BODY // max(1, len(body)) + 1))[:MAX_BODY]
    if kind == 3:       # raw bytes
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
    if kind == 4:       # an empty body
        return struct.pack(">I", 0)
    return struct.pack(">I", len(body[:MAX_BODY])) + body[:MAX_BODY]


def good_round_trip(value="42"):
    c = Client(MUD)
    body = value.encode()
    c.send(struct.pack(">I", len(body)) + body)
    while len(c.raw) < 4:
        c._fill(10)
    n = struct.unpack(">I", c.raw[:4])[0]
    while len(c.raw) < 4 + n:
        c._fill(10)
    c.close()
    return c.raw[4:4 + n].decode("latin-1")


def test_mud_framing_survives_mutated_input():
    print("FUZZ_SEED=%d, %.0f s" % (SEED, SECONDS))
    rng = random.Random(SEED)
    end = time.time() + SECONDS
    conns = frames = 0
    while time.time() < end:
        parts = [frame_bytes(rng) for _ in range(rng.randrange(1, 12))]
        data = b"".join(parts)
        s = socket.create_connection(("127.0.0.1", MUD), 5)
        try:
            at = 0
            while at < len(data):
                n = rng.choice([1, 2, 3, 5, 17, 300, 5000])
                s.sendall(data[at:at + n])
                at += n
            if rng.randrange(3) == 0:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass   # the driver closed a connection whose frame it refused
        s.close()
        conns += 1
        frames += len(parts)
        if conns % 25 == 0 or not d.alive():
            if not d.alive():
                name = "mud-finding-%d.bin" % SEED
                with open(name, "wb") as f:
                    f.write(data)
                raise AssertionError("the driver ended; input in %s:\n%s" % (name, d.output()[-2000:]))
            assert good_round_trip() == '"MUD42"'
    print("%d connections, %d frames" % (conns, frames))
    assert good_round_trip() == '"MUD42"'


try:
    run([test_mud_framing_survives_mutated_input], d)
finally:
    d.stop()
