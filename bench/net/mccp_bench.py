"""Output with MCCP2 compression on and off: N clients on 127.0.0.1 at
once on a port with the client options, each asking for a screen of room
text and reading it to the end, in a loop, for a bounded time.  Prints for
each mode the room text delivered per second, the bytes on the wire and
the driver's CPU time per megabyte delivered, then the on/off ratios.

usage: mccp_bench.py DRIVER [clients=1000] [seconds=10] [lines=40]
Runs the driver on the test world of the client options
(tests/e2e/clients_world)."""
import os
import selectors
import socket
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from e2e_lib import Driver  # noqa: E402

IAC, SB, SE, DO = 255, 250, 240, 253
MCCP2 = 86
START = bytes([IAC, SB, MCCP2, IAC, SE])
DONE = b"LINES DONE\r\n"

driver_path = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
lines = int(sys.argv[4]) if len(sys.argv) > 4 else 40
world = os.path.join(HERE, "..", "..", "tests", "e2e", "clients_world")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_mode(compress):
    d = Driver(driver_path, world, 45110, kinds=("telnet clients",))
    sel = selectors.DefaultSelector()
    state = {}
    try:
        for i in range(n):
            s = socket.create_connection(("127.0.0.1", d.base + 1))
            s.setblocking(False)
            state[s] = {"plain": b"", "z": None, "phase": "name", "wire": 0, "text": 0}
            sel.register(s, selectors.EVENT_READ)

        def feed(st, data):
            st["wire"] += len(data)
            while data:
                if st["z"] is None:
                    at = data.find(START) if compress else -1
                    if at < 0:
                        st["plain"] += data
                        return
                    st["plain"] += data[:at]
                    data = data[at + len(START):]
                    st["z"] = zlib.decompressobj()
                    continue
                st["plain"] += st["z"].decompress(data)
                data = b""

        def ask(s):
            s.sendall(b"lines %d\r\n" % lines)

        ready = 0
        deadline = time.time() + 120
        while ready < n and time.time() < deadline:
            for key, _ in sel.select(1):
                s = key.fileobj
                st = state[s]
                feed(st, s.recv(65536))
                if st["phase"] == "name" and b"Name: " in st["plain"]:
                    st["phase"] = "hello"
                    st["plain"] = b""
                    s.sendall((bytes([IAC, DO, MCCP2]) if compress else b"") + b"bench\r\n")
                elif st["phase"] == "hello" and b"Hello bench" in st["plain"]:
                    st["phase"] = "run"
                    st["plain"] = b""
                    ready += 1
        for st in state.values():
            st["wire"] = 0
        cpu0 = cpu_seconds(d.proc.pid)
        t0 = time.time()
        for s in state:
            ask(s)
        screens = 0
        end = t0 + seconds
        while time.time() < end:
            for key, _ in sel.select(0.5):
                s = key.fileobj
                st = state[s]
                feed(st, s.recv(65536))
                while DONE in st["plain"]:
                    at = st["plain"].index(DONE) + len(DONE)
                    st["text"] += at
                    st["plain"] = st["plain"][at:]
                    screens += 1
                    ask(s)
        elapsed = time.time() - t0
        cpu = cpu_seconds(d.proc.pid) - cpu0
        wire = sum(st["wire"] for st in state.values())
        text = sum(st["text"] for st in state.values())
        return {"ready": ready, "screens": screens, "elapsed": elapsed, "cpu": cpu,
                "wire": wire, "text": text}
    finally:
        for s in state:
            s.close()
        d.stop()


results = {}
for mode in (False, True):
    r = run_mode(mode)
    results[mode] = r
    mb = r["text"] / 1e6
    print("MCCP2 %-3s clients %4d  screens/s %8.0f  text MB/s %6.2f  wire MB %7.2f  "
          "wire/text %.3f  driver CPU s %5.2f  CPU s per text MB %.4f"
          % ("on" if mode else "off", r["ready"], r["screens"] / r["elapsed"], mb / r["elapsed"],
             r["wire"] / 1e6, r["wire"] / max(1, r["text"]), r["cpu"], r["cpu"] / max(mb, 1e-9)))
off, on = results[False], results[True]
print("on/off: text throughput %.2f, wire bytes per text byte %.3f, driver CPU per text MB %.2f"
      % ((on["text"] / on["elapsed"]) / max(1e-9, off["text"] / off["elapsed"]),
         (on["wire"] / max(1, on["text"])) / max(1e-9, off["wire"] / max(1, off["text"])),
         (on["cpu"] / max(on["text"], 1)) / max(1e-12, off["cpu"] / max(off["text"], 1))))
