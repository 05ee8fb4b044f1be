"""A peer that vanishes in the middle of a large output (reset, or closed
after reading part of it), and a save while the driver has run out of
descriptors: the driver goes on serving the others, the vanished player
is saved by its lost-link handling, and a save that cannot open its file
fails, leaves the old file whole and works again once descriptors free
up.  (Floods of connections themselves are flood_test's.)"""
import os
import resource
import socket
import struct
import sys
import time
from e2e_lib import Driver, run
from fault_lib import FAULT_WORLD, Player, check_player_file

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
FD_LIMIT = 48


def low_descriptor_limit():
    resource.setrlimit(resource.RLIMIT_NOFILE, (FD_LIMIT, FD_LIMIT))


d = Driver(DRIVER, FAULT_WORLD, BASE, kinds=("telnet",))
DATA = os.path.join(d.lib, "data")


def wait_for_file_generation(path, name, gen, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and check_player_file(path, name) == gen:
            return
        time.sleep(0.05)
    raise AssertionError("%s never reached generation %d" % (path, gen))


def test_peer_vanishes_mid_output():
    port = d.base + 1
    watcher = Player(port, "watcher")
    assert watcher.save()[0]
    for rnd, how in enumerate(["reset", "reset", "close after a part", "half-close"]):
        v = Player(port, "v%d" % rnd)
        saved, gen, _ = v.save()
        assert saved
        gen = int(v.cmd("bump", "BUMPED").split()[1])
        v.c.line("spam 40000")          # about 3 MB to send
        if how == "reset":
            v.c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif how == "close after a part":
            v.c.expect("spam line 100 ")
        else:
            v.c.sock.shutdown(socket.SHUT_WR)
            v.c.expect("spam line 10 ")
        v.close()
        # The others are served while the driver finds out.
        assert watcher.show()[2]
        # The lost link saves the player, with the change it had in memory.
        wait_for_file_generation(os.path.join(DATA, "p_v%d.o" % rnd), "v%d" % rnd, gen)
    assert d.alive()
    watcher.close()
    # A returning player finds its last state.
    again = Player(port, "v0")
    shown = again.show()
    assert shown[2] and again.generation == 2, (shown, again.generation)
    again.close()


def test_save_while_out_of_descriptors():
    low = Driver(DRIVER, FAULT_WORLD, BASE + 5, kinds=("telnet",), preexec=low_descriptor_limit)
    data = os.path.join(low.lib, "data")
    flood = []
    try:
        port = low.base + 1
        a = Player(port, "alice", size=3000)
        saved, gen, _ = a.save()
        assert saved
        path = os.path.join(data, "p_alice.o")
        before = open(path, "rb").read()
        # Connections until the driver has no descriptor left to accept
        # them with (the kernel queues the rest).
        for _ in range(FD_LIMIT + 20):
            flood.append(socket.create_connection(("127.0.0.1", port), 5))
        # The driver takes them in as it gets to them: wait until a save
        # finds no descriptor left.
        deadline = time.time() + 20
        while True:
            saved, g2, why = a.save()
            if not saved or time.time() > deadline:
                break
            before = open(path, "rb").read()
            time.sleep(0.2)
        assert not saved and "Could not open /data/p_alice.o.tmp for a save." in why, (saved, why)
        assert open(path, "rb").read() == before
        assert not [f for f in os.listdir(data) if f.endswith(".tmp")]
        for s in flood:
            s.close()
        flood = []
        # Descriptors come back as the flood's connections are closed.
        deadline = time.time() + 15
        while True:
            saved, g3, why = a.save()
            if saved or time.time() > deadline:
                break
            time.sleep(0.2)
        assert saved, why
        assert check_player_file(path, "alice") == g3
        assert low.alive()
        a.close()
    finally:
        for s in flood:
            s.close()
        low.stop()


try:
    run([test_peer_vanishes_mid_output, test_save_while_out_of_descriptors], d)
finally:
    d.stop()
