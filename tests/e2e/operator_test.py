"""What an operator meets at start-up with the bundled world: a port that
is taken is reported before the world is loaded, with status 3.  (The
usage texts of --help and of an unknown flag are cases of tests/cli.)"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
from e2e_lib import CONFIG, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])


def scratch():
    """A copy of the world and a configuration for it; the caller removes
    the directory."""
    tmp = tempfile.mkdtemp(prefix="lpc_operator_")
    lib = os.path.join(tmp, "lib")
    shutil.copytree(WORLD, lib, ignore=shutil.ignore_patterns("*.o", "debug.log"))
    cfg = os.path.join(tmp, "config")
    with open(cfg, "w") as f:
        f.write(CONFIG % (lib, tmp, "external_port_1 : telnet 4000\n"))
    return tmp, cfg


def driver(*args, cwd=None):
    return subprocess.run([DRIVER, *args], cwd=cwd, capture_output=True, text=True, timeout=60)


def test_a_taken_port_stops_the_start_before_the_world_loads():
    holder = socket.socket()
    holder.bind(("0.0.0.0", 0))
    holder.listen(1)
    port = holder.getsockname()[1]
    tmp, cfg = scratch()
    try:
        r = driver(cfg, "-p%d" % port, cwd=tmp)
        out = r.stdout + r.stderr
        assert r.returncode == 3, (r.returncode, out)
        assert "Cannot listen on port %d: Address already in use." % port in out, out
        # Nothing of the world was loaded, and no port was announced.
        for text in ["Loading preloaded files", "Accepting connections", "Initializations complete"]:
            assert text not in out, (text, out)
    finally:
        holder.close()
        shutil.rmtree(tmp, ignore_errors=True)


run([test_a_taken_port_stops_the_start_before_the_world_loads])
