"""Load on the connection layer: N clients on 127.0.0.1 at once, each
sending a command and waiting for its answer, in a loop, for a bounded
time.  Prints commands per second and round-trip latency percentiles.

usage: load.py DRIVER [clients=1000] [seconds=10]
Runs the driver on the end-to-end test world (tests/e2e/mudlib)."""
import os
import selectors
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from e2e_lib import Driver  # noqa: E402

driver = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
d = Driver(driver, os.path.join(HERE, "..", "..", "tests", "e2e", "mudlib"), 45010, kinds=("telnet",))
sel = selectors.DefaultSelector()
state = {}
try:
    for i in range(n):
        s = socket.create_connection(("127.0.0.1", d.base + 1))
        s.setblocking(False)
        state[s] = {"buf": b"", "seq": 0, "sent": 0.0, "ready": False}
        sel.register(s, selectors.EVENT_READ)
    # Wait for every greeting.
    greeted = 0
    deadline = time.time() + 60
    while greeted < n and time.time() < deadline:
        for key, _ in sel.select(1):
            st = state[key.fileobj]
            st["buf"] += key.fileobj.recv(65536)
            if not st["ready"] and b"HELLO" in st["buf"]:
                st["ready"] = True
                st["buf"] = b""
                greeted += 1
    print("connected: %d of %d" % (greeted, n))
    lat = []
    start = time.time()
    for s, st in state.items():
        st["sent"] = time.time()
        s.sendall(b"echo %d\r\n" % st["seq"])
    end = start + seconds
    while time.time() < end:
        for key, _ in sel.select(0.5):
            s = key.fileobj
            st = state[s]
            st["buf"] += s.recv(65536)
            want = b"ECHO[%d]" % st["seq"]
            if want in st["buf"]:
                now = time.time()
                lat.append(now - st["sent"])
                st["buf"] = b""
                st["seq"] += 1
                st["sent"] = now
                if now < end:
                    s.sendall(b"echo %d\r\n" % st["seq"])
    took = time.time() - start
    lat.sort()

    def pct(p):
        return 1000 * lat[min(len(lat) - 1, int(p * len(lat)))] if lat else float("nan")
    print("clients %d, %.1f s: %d commands, %.0f commands/s" % (n, took, len(lat), len(lat) / took))
    print("round trip ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f" %
          (pct(0.5), pct(0.9), pct(0.99), 1000 * lat[-1] if lat else float("nan")))
finally:
    for s in state:
        s.close()
    d.stop()
