"""Shared helpers of the end-to-end tests: start the real driver on a
scratch copy of a world with its own ports, and talk to it as a client."""
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

IAC, DONT, DO, WONT, WILL, SB, GA, SE = 255, 254, 253, 252, 251, 250, 249, 240


CONFIG = ("name : e2e\nmudlib directory : %s\nbinary directory : %s\n"
          "log directory : /log\ninclude directories : /include\n"
          "save binaries directory : /binaries\nmaster file : /secure/master\n"
          "simulated efun file : /secure/simul_efun\nswap file : /swap\n"
          "debug log file : debug.log\nglobal include file : <globals.h>\n"
          "default fail message : What?\n%s"
          "time to clean up : 600\ntime to reset : 1800\ntime to swap : 300\n"
          "inherit chain size : 30\nmaximum evaluation cost : 1000000\n"
          "maximum array size : 15000\nmaximum buffer size : 400000\n"
          "maximum mapping size : 15000\nmaximum string length : 200000\n"
          "maximum bits in a bitfield : 1200\nmaximum byte transfer : 10000\n"
          "maximum read file size : 200000\nreserved size : 0\n"
          "hash table size : 7001\nobject table size : 1501\n")


def port_free(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("0.0.0.0", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


class Driver:
    """The driver on a private copy of `world`, listening on base+1
    (telnet), base+2 (binary), base+3 (ascii) and base+4 (MUD)."""

    def __init__(self, driver, world, base, kinds=("telnet", "binary", "ascii", "MUD"),
                 extra="", fd6=None, preexec=None):
        """`base` is a hint: test runs of other build trees may hold it, so
        free ports near it are searched for (a multiple of 10, so that the
        last digit of a port tells its kind)."""
        self.dir = tempfile.mkdtemp(prefix="lpc_e2e_")
        self.lib = os.path.join(self.dir, "lib")
        shutil.copytree(world, self.lib, ignore=shutil.ignore_patterns("*.o", "debug.log"))
        os.makedirs(os.path.join(self.lib, "log"), exist_ok=True)
        os.makedirs(os.path.join(self.lib, "data"), exist_ok=True)
        os.makedirs(os.path.join(self.lib, "include"), exist_ok=True)
        inc = os.path.join(self.lib, "include", "globals.h")
        if not os.path.exists(inc):
            open(inc, "w").close()
        self.extra = extra
        self.fd6 = fd6
        self.preexec = preexec   # run in the child before the driver starts
        # Other build trees run these tests at the same time: start from a
        # random base, not the hint, so that two runs rarely meet.
        rng = random.Random(os.getpid() * 7919 + base + int(time.time() * 1000))
        for attempt in range(20):
            b = 20000 + 10 * rng.randrange(4000)
            if not all(port_free(b + i + 1) for i in range(len(kinds))):
                continue
            if self._start(driver, b, kinds):
                return
        raise RuntimeError("driver never listened:\n" + self.output())

    def _start(self, driver, base, kinds):
        self.base = base
        # A kind may carry a trailing word for its line ("telnet clients").
        ports = "".join("external_port_%d : %s %d%s\n"
                        % (i + 1, k.split()[0], base + i + 1,
                           "".join(" " + w for w in k.split()[1:]))
                        for i, k in enumerate(kinds))
        cfg = os.path.join(self.dir, "config")
        with open(cfg, "w") as f:
            f.write(CONFIG % (self.lib, self.dir, ports) + self.extra)
        self.out = open(os.path.join(self.dir, "driver.out"), "wb")
        fd6, extra_pre = self.fd6, self.preexec

        def pre():
            # The handed-over descriptor goes to 6 in the child only.
            if fd6 is not None:
                os.dup2(fd6, 6)
            if extra_pre:
                extra_pre()
        self.proc = subprocess.Popen([driver, cfg], cwd=self.dir, stdout=self.out,
                                     stderr=subprocess.STDOUT,
                                     preexec_fn=pre if fd6 is not None or extra_pre else None,
                                     close_fds=fd6 is None)
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.proc.poll() is not None:
                return False     # a port was taken meanwhile: try others
            try:
                socket.create_connection(("127.0.0.1", base + 1), 0.2).close()
            except OSError:
                time.sleep(0.05)
                continue
            # The port answered: make sure it is this driver that holds it
            # (one that failed to bind ends at once).
            time.sleep(0.3)
            return self.proc.poll() is None
        raise RuntimeError("driver never listened:\n" + self.output())

    def output(self):
        self.out.flush()
        with open(os.path.join(self.dir, "driver.out"), "rb") as f:
            return f.read().decode("latin-1")

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        if not self.out.closed:
            self.out.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def strip_telnet(data):
    """The text of a telnet stream without its command sequences."""
    out = bytearray()
    i = 0
    while i < len(data):
        c = data[i]
        if c != IAC:
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(data):
            break
        cmd = data[i + 1]
        if cmd == IAC:
            out.append(IAC)
            i += 2
        elif cmd in (WILL, WONT, DO, DONT):
            i += 3
        elif cmd == SB:
            end = data.find(bytes([IAC, SE]), i)
            i = len(data) if end < 0 else end + 2
        else:
            i += 2
    return bytes(out)


class Client:
    def __init__(self, port, timeout=10):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout)
        self.sock.settimeout(timeout)
        self.raw = b""      # everything received
        self.pos = 0        # what expect() has consumed of raw

    def send(self, data):
        if isinstance(data, str):
            data = data.encode()
        self.sock.sendall(data)

    def line(self, text):
        self.send(text + "\r\n")

    def _fill(self, timeout):
        self.sock.settimeout(timeout)
        d = self.sock.recv(65536)
        if not d:
            raise EOFError("connection closed; got %r" % self.raw[self.pos:])
        self.raw += d

    def expect_raw(self, needle, timeout=10):
        """Waits until the raw bytes contain `needle` after the last match."""
        deadline = time.time() + timeout
        while True:
            at = self.raw.find(needle, self.pos)
            if at >= 0:
                got = self.raw[self.pos:at + len(needle)]
                self.pos = at + len(needle)
                return got
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError("never got %r; got %r" % (needle, self.raw[self.pos:]))
            try:
                self._fill(left)
            except socket.timeout:
                pass

    def expect(self, text, timeout=10):
        """Waits for `text` in the stream with telnet commands removed."""
        needle = text.encode() if isinstance(text, str) else text
        deadline = time.time() + timeout
        while True:
            rest = self.raw[self.pos:]
            clean = strip_telnet(rest)
            at = clean.find(needle)
            if at >= 0:
                # Consume up to the end of the match in raw terms.
                want = at + len(needle)
                i = self.pos
                while len(strip_telnet(self.raw[self.pos:i])) < want:
                    i += 1
                self.pos = i
                return clean[:want].decode("latin-1")
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError("never got %r; got %r" % (needle, rest))
            try:
                self._fill(left)
            except socket.timeout:
                pass

    def closed(self, timeout=10):
        """True when the peer closes the connection within the timeout."""
        deadline = time.time() + timeout
        try:
            while time.time() < deadline:
                self.sock.settimeout(max(0.01, deadline - time.time()))
                d = self.sock.recv(65536)
                if not d:
                    return True
                self.raw += d
        except socket.timeout:
            return False
        except ConnectionResetError:
            return True
        return False

    def close(self):
        self.sock.close()


def run(tests, driver=None):
    """Runs the named test functions; the exit status tells the verdict.
    With a driver, it must still be running at the end."""
    failed = 0
    for t in tests:
        try:
            t()
            print("PASS", t.__name__)
        except Exception as e:  # a failed check or a broken connection
            failed += 1
            print("FAIL", t.__name__, ":", e)
    if driver is not None and not driver.alive():
        failed += 1
        print("FAIL the driver ended:\n" + driver.output()[-3000:])
    print("%d passed, %d failed" % (len(tests) - failed, failed))
    sys.exit(1 if failed else 0)
