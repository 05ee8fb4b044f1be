"""Helpers of the fault-injection tests: players of tests/e2e/fault_world,
a reader of save files, a small file system mounted over the world's
data directory, and restarting a killed driver on the same files."""
import os
import random
import re
import socket
import subprocess
import time
from e2e_lib import Client, port_free

HERE = os.path.dirname(os.path.abspath(__file__))
FAULT_WORLD = os.path.join(HERE, "fault_world")


class Player:
    """A connection of the fault world that has become character `name`."""

    def __init__(self, port, name, size=None):
        self.c = FaultClient(port)
        self.c.expect("HELLO")
        self.name = name
        self.generation = int(self.cmd("name " + name, "NAME ").split()[2])
        if size is not None:
            self.cmd("size %d" % size, "SIZE")

    def cmd(self, line, answer, timeout=10):
        """Sends `line`; returns the text of the answer line that starts
        with `answer`."""
        self.c.line(line)
        return self.c.expect_line(answer, timeout)

    def save(self):
        """Saves; returns (saved, generation, rest of the answer line)."""
        self.c.line("save")
        text = self.c.expect_line("SAVE", 10)
        m = re.match(r"(SAVED|SAVE FAILED) (\d+) ?(.*)", text)
        assert m, text
        return m.group(1) == "SAVED", int(m.group(2)), m.group(3)

    def show(self):
        """(generation, payload length, consistent) as the driver has them."""
        m = re.match(r"SHOW \S+ (\d+) (\d+) (\d)", self.cmd("show", "SHOW"))
        return int(m.group(1)), int(m.group(2)), m.group(3) == "1"

    def close(self):
        self.c.close()


class FaultClient(Client):
    def expect_line(self, prefix, timeout=10):
        """Waits for a whole line starting with `prefix` after the last
        match and returns it (without its line end)."""
        deadline = time.time() + timeout
        pat = re.compile(rb"(?:^|\n|> )(" + re.escape(prefix.encode()) + rb"[^\r\n]*)\r?\n")
        while True:
            m = pat.search(self.raw, max(0, self.pos - 2))
            if m:
                self.pos = m.end()
                return m.group(1).decode("latin-1")
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError("never got a line %r; got %r" % (prefix, self.raw[self.pos:][-400:]))
            try:
                self._fill(left)
            except socket.timeout:
                pass


# ---------------------------------------------------------------------------
# Save files.

class SaveFormatError(Exception):
    pass


def _value(s, i):
    """Parses one value of the save text at s[i]; returns (value, next i)."""
    if s.startswith('"', i):
        out = []
        i += 1
        while True:
            if i >= len(s):
                raise SaveFormatError("unterminated string")
            c = s[i]
            if c == '"':
                return "".join(out), i + 1
            if c == "\\":
                i += 1
                if i >= len(s):
                    raise SaveFormatError("cut escape")
                out.append(s[i])
            elif c == "\r":
                out.append("\n")
            else:
                out.append(c)
            i += 1
    if s.startswith("({", i):
        i += 2
        items = []
        while not s.startswith("})", i):
            v, i = _value(s, i)
            if not s.startswith(",", i):
                raise SaveFormatError("array item without comma at %d" % i)
            items.append(v)
            i += 1
        return items, i + 2
    if s.startswith("([", i):
        i += 2
        m = {}
        while not s.startswith("])", i):
            k, i = _value(s, i)
            if not s.startswith(":", i):
                raise SaveFormatError("mapping key without colon at %d" % i)
            v, i = _value(s, i + 1)
            if not s.startswith(",", i):
                raise SaveFormatError("mapping value without comma at %d" % i)
            m[k if not isinstance(k, list) else tuple(k)] = v
            i += 1
        return m, i + 2
    m = re.compile(r"-?\d+(\.\d+)?").match(s, i)
    if not m:
        raise SaveFormatError("bad value at %d: %r" % (i, s[i:i + 20]))
    return (float(m.group(0)) if m.group(1) else int(m.group(0))), m.end()


def read_save(path):
    """The variables of a save file as a dict; raises SaveFormatError when
    the file is not a whole save file."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.split("\n")
    if not lines or not lines[0].startswith("#/"):
        raise SaveFormatError("no program line: %r" % text[:40])
    if lines[-1] != "":
        raise SaveFormatError("last line not ended")
    out = {}
    for line in lines[1:-1]:
        name, _, rest = line.partition(" ")
        v, i = _value(rest, 0)
        if i != len(rest):
            raise SaveFormatError("junk after %s" % name)
        out[name] = v
    return out


def payload(gen, size):
    s = "<%d>" % gen
    while len(s) < size:
        s += s
    return s[:size]


def check_player_file(path, name):
    """The generation of a whole, self-consistent player save file."""
    v = read_save(path)
    gen = v.get("generation", 0)
    assert v.get("name") == name, (path, v.get("name"))
    p = v.get("payload", 0)
    assert isinstance(p, str) and p == payload(gen, len(p)), "%s: payload of another generation" % path
    st = v.get("stats", {})
    assert st.get("gen") == gen and st.get("name") == name, "%s: stats %r" % (path, st)
    assert st.get("list") == [gen, name, 1.5], "%s: list %r" % (path, st.get("list"))
    return gen


# ---------------------------------------------------------------------------
# A small file system over the data directory.

def mount_small_fs(path, size="64k"):
    """Mounts a fresh tmpfs of `size` at `path`; returns None, or why it
    cannot be done here."""
    if os.geteuid() != 0:
        return "not root: cannot mount a small file system"
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        return "mount failed: " + (r.stderr.strip() or "status %d" % r.returncode)
    return None


def remount(path, mode):
    subprocess.run(["mount", "-o", "remount," + mode, path], check=True)


def unmount(path):
    subprocess.run(["umount", "-l", path], capture_output=True)


def fill_disk(path):
    """Writes a file into `path` until the file system is full; returns
    its name."""
    hog = os.path.join(path, "hog")
    with open(hog, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"x" * 1024)
        except OSError:
            pass
    # Whatever small pieces are left.
    try:
        with open(os.path.join(path, "hog2"), "wb", buffering=0) as f:
            while True:
                f.write(b"y")
    except OSError:
        pass
    return hog


def free_disk(path):
    for n in ("hog", "hog2"):
        try:
            os.remove(os.path.join(path, n))
        except FileNotFoundError:
            pass


# ---------------------------------------------------------------------------
# Restarting a driver on its own files.

def restart(d, driver, kinds=("telnet",)):
    """Starts the driver again in d's directory (its save files stay) on
    free ports; d.base moves."""
    if not d.out.closed:
        d.out.close()
    rng = random.Random()
    for _ in range(20):
        b = 20000 + 10 * rng.randrange(4000)
        if not all(port_free(b + i + 1) for i in range(len(kinds))):
            continue
        if d._start(driver, b, kinds):
            return
    raise RuntimeError("driver never listened again:\n" + d.output())
