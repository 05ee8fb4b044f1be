"""Floods of connections: more idle clients than the driver has
descriptors (it must neither spin nor flood its log, and must serve new
clients once descriptors free up), and more clients at the login from one
address than the configured limit.

FLOOD_HOLD (seconds, default 3) sets how long the flood is held; a manual
run with FLOOD_HOLD=60 prints the same figures for a minute's hold."""
import os
import resource
import socket
import sys
import time
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
BUNDLED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mudlib")
HOLD = float(os.environ.get("FLOOD_HOLD", "3"))
FD_LIMIT = 64


def low_descriptor_limit():
    resource.setrlimit(resource.RLIMIT_NOFILE, (FD_LIMIT, FD_LIMIT))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def open_idle(port, n):
    socks = []
    for _ in range(n):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        socks.append(s)
    return socks


def test_out_of_descriptors_pauses_accepting():
    d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",), preexec=low_descriptor_limit,
               extra="maximum logins per address : 0\n")
    try:
        port = d.base + 1
        flood = open_idle(port, 3 * FD_LIMIT)
        time.sleep(1)   # the driver takes what it can and runs out
        before = cpu_seconds(d.proc.pid)
        time.sleep(HOLD)
        used = cpu_seconds(d.proc.pid) - before
        lines = [l for l in d.output().splitlines() if "accept:" in l]
        print("hold %.0f s: driver CPU %.2f s, %d accept lines in the log" % (HOLD, used, len(lines)))
        assert lines and "Too many open files" in lines[0], d.output()[-2000:]
        assert len(lines) <= 2 + HOLD / 60, "%d lines: %s" % (len(lines), lines[:3])
        assert used < 0.2 * HOLD, "the driver spun: %.2f s of CPU in %.0f s" % (used, HOLD)
        for s in flood:
            s.close()
        start = time.time()
        c = Client(port)
        c.expect("HELLO", timeout=10)
        c.line("echo back")
        c.expect("ECHO[back]")
        print("a new client was served %.1f s after the flood ended" % (time.time() - start))
        c.close()
        assert d.alive()
    finally:
        d.stop()


def test_logins_per_address_are_limited():
    d = Driver(DRIVER, BUNDLED, BASE, kinds=("telnet",), extra="maximum logins per address : 3\n")
    try:
        port = d.base + 1
        waiting = []
        for _ in range(3):
            c = Client(port)
            c.expect("By what name do you wish to be known? ")
            waiting.append(c)
        surplus = Client(port)
        surplus.expect("Too many connections from your address are logging in.")
        assert surplus.closed(), "the surplus connection stayed open"
        extra = Client(port)
        extra.expect("Too many connections")
        lines = [l for l in d.output().splitlines() if l.startswith("Refused a connection")]
        assert len(lines) == 1, lines
        # One login gone: there is room for one more.
        waiting.pop().close()
        time.sleep(0.5)
        c = Client(port)
        c.expect("By what name do you wish to be known? ")
        for c in waiting + [c]:
            c.close()
        assert d.alive()
    finally:
        d.stop()


run([test_out_of_descriptors_pauses_accepting, test_logins_per_address_are_limited])
