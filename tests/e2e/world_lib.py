"""Helpers of the tests of the bundled world: a driver on a scratch copy
of it (with files changed or added for a test), and characters that log
in over real connections."""
import os
import re
import shutil
import tempfile
from e2e_lib import Client, Driver

SHORT = 5   # seconds to wait for an answer that should come at once


def start(driver, world, base, files=None, times=None):
    """A driver on a copy of `world`; `files` maps paths inside the mudlib
    to new contents, `times` maps the names of <world.h> to new values."""
    tmp = tempfile.mkdtemp(prefix="lpc_world_")
    lib = os.path.join(tmp, "lib")
    shutil.copytree(world, lib, ignore=shutil.ignore_patterns("*.o", "debug.log"))
    for path, text in (files or {}).items():
        full = os.path.join(lib, path.lstrip("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    if times:
        h = os.path.join(lib, "include", "world.h")
        text = open(h).read()
        for name, value in times.items():
            text, n = re.subn(r"#define %s \d+" % name, "#define %s %d" % (name, value), text)
            assert n == 1, name
        open(h, "w").write(text)
    try:
        return Driver(driver, lib, base, kinds=("telnet",))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


class Player:
    """One character's connection."""

    def __init__(self, d, name, password="pw-" + "x", new=True):
        self.name = name
        self.c = Client(d.base + 1)
        self.c.expect("By what name do you wish to be known? ")
        self.c.line(name)
        if new:
            self.c.expect("Choose a password: ")
            self.c.line(password)
            self.c.expect("Type it again: ")
        else:
            self.c.expect("Password: ")
        self.c.line(password)
        self.c.expect("Exits:")
        self.c.expect("> ")

    def do(self, line, *answers, timeout=SHORT):
        """Types `line` and waits for each answer in turn; returns the text
        up to the last one."""
        self.c.line(line)
        got = ""
        for a in answers:
            got += self.c.expect(a, timeout)
        return got

    def sees(self, text, timeout=SHORT):
        return self.c.expect(text, timeout)

    def prompt(self):
        return self.c.expect("> ", SHORT)

    def quit(self):
        self.do("quit", "Goodbye")
        assert self.c.closed()

    def close(self):
        self.c.close()
