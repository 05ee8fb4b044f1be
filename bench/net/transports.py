"""Load over the three transports: N clients at once on a plain telnet
port, then on a tls port, then on a websocket port, each client sending a
command and waiting for its answer in a loop for a bounded time.  Prints
commands per second and round-trip percentiles for each, and the ratios
to plain telnet.  The clients (Python asyncio, one process) share the
machine with the driver, so TLS's cost on the client side counts too.

usage: transports.py DRIVER [clients=1000] [seconds=10]
Runs the driver on the end-to-end test world (tests/e2e/mudlib)."""
import asyncio
import os
import ssl
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from e2e_lib import Driver  # noqa: E402
from ws_lib import frame  # noqa: E402

driver = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
WORLD = os.path.join(HERE, "..", "..", "tests", "e2e", "mudlib")
KEYS = tempfile.mkdtemp(prefix="lpc_bench_tls_")
CERT, KEY = os.path.join(KEYS, "cert.pem"), os.path.join(KEYS, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", "/CN=localhost", "-keyout", KEY, "-out", CERT],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
CTX = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
CTX.load_verify_locations(CERT)


class Reader:
    """The text of a connection: plain bytes, or the payloads of the
    server's (unmasked) WebSocket frames."""

    def __init__(self, r, framed):
        self.r, self.framed, self.raw, self.text = r, framed, b"", b""

    async def until(self, needle):
        while needle not in self.text:
            chunk = await self.r.read(65536)
            if not chunk:
                raise EOFError
            if not self.framed:
                self.text += chunk
                continue
            self.raw += chunk
            while len(self.raw) >= 2:
                ln, at = self.raw[1] & 0x7f, 2
                if ln == 126:
                    if len(self.raw) < 4:
                        break
                    ln, at = int.from_bytes(self.raw[2:4], "big"), 4
                if len(self.raw) < at + ln:
                    break
                self.text += self.raw[at:at + ln]
                self.raw = self.raw[at + ln:]
        self.text = self.text[self.text.find(needle) + len(needle):]


async def client(port, kind, lat, end, ready):
    r, w = await asyncio.open_connection("127.0.0.1", port, ssl=CTX if kind == "tls" else None,
                                         server_hostname="localhost" if kind == "tls" else None)
    framed = kind == "websocket"
    if framed:
        w.write(b"GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        head = b""
        while b"\r\n\r\n" not in head:
            head += await r.read(1)
    rd = Reader(r, framed)
    await asyncio.wait_for(rd.until(b"HELLO"), 60)
    ready.append(1)
    while len(ready) < n:
        await asyncio.sleep(0.05)
    seq = 0
    while time.time() < end[0]:
        line = b"echo %d\r\n" % seq
        t = time.time()
        w.write(frame(1, line) if framed else line)
        await asyncio.wait_for(rd.until(b"ECHO[%d]" % seq), 30)
        lat.append(time.time() - t)
        seq += 1
    w.close()


async def load(port, kind):
    lat, ready, end = [], [], [0.0]
    tasks = []
    for _ in range(n):
        tasks.append(asyncio.create_task(client(port, kind, lat, end, ready)))
        await asyncio.sleep(0)
    deadline = time.time() + 120
    while len(ready) < n and time.time() < deadline:
        failed = [t for t in tasks if t.done() and t.exception()]
        if failed:
            raise RuntimeError("%d clients failed: %r" % (len(failed), failed[0].exception()))
        await asyncio.sleep(0.05)
    start = time.time()
    end[0] = start + seconds
    await asyncio.gather(*tasks, return_exceptions=True)
    return len(ready), lat, time.time() - start


results = {}
for kind in ("telnet", "tls", "websocket"):
    word = "" if kind == "telnet" else " " + kind
    d = Driver(driver, WORLD, 45110, kinds=("telnet" + word,),
               extra="maximum logins per address : 0\ntls certificate file : %s\ntls key file : %s\n"
               % (CERT, KEY))
    try:
        got, lat, took = asyncio.run(load(d.base + 1, kind))
    finally:
        d.stop()
    lat.sort()

    def pct(p):
        return 1000 * lat[min(len(lat) - 1, int(p * len(lat)))] if lat else float("nan")
    cps = len(lat) / took
    results[kind] = (cps, pct(0.99))
    print("%-9s clients %d of %d, %.1f s: %d commands, %.0f commands/s; round trip ms p50 %.2f p99 %.2f"
          % (kind, got, n, took, len(lat), cps, pct(0.5), pct(0.99)))
base_cps, base_p99 = results["telnet"]
for kind in ("tls", "websocket") if base_cps and base_p99 == base_p99 else ():
    cps, p99 = results[kind]
    print("%-9s / telnet: commands/s x%.2f, p99 round trip x%.2f" % (kind, cps / base_cps, p99 / base_p99))
