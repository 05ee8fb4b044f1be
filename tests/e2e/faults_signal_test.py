"""SIGTERM and SIGINT while players are on: the driver runs the master's
crash() (which in this world saves every player and tells them), sends
what it told them, and ends; every save file then holds the state each
player had in memory, including changes that were never saved before."""
import os
import signal
import sys
import time
from e2e_lib import Driver, run
from fault_lib import FAULT_WORLD, Player, check_player_file, restart

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, FAULT_WORLD, BASE, kinds=("telnet",))
DATA = os.path.join(d.lib, "data")


def signal_with_players_on(sig, text):
    port = d.base + 1
    players = [Player(port, "s%d" % i, size=[100, 9000, 60000][i % 3]) for i in range(5)]
    for i, p in enumerate(players):
        saved, gen, _ = p.save()
        assert saved
        # Changes that only crash() writes: a few bumps after the save.
        for _ in range(i + 1):
            gen = int(p.cmd("bump", "BUMPED").split()[1])
        p.generation = gen
    d.proc.send_signal(sig)
    for p in players:
        assert p.c.expect_line("CRASH", 10) == "CRASH " + text
        assert p.c.closed(10)
        p.close()
    d.proc.wait(10)
    out = d.output()
    assert "crash: " + text in out, out[-1500:]
    assert "crash: saved 5 players" in out, out[-1500:]
    assert "crash() in master called successfully.  Aborting." in out, out[-1500:]
    for p in players:
        assert check_player_file(os.path.join(DATA, "p_%s.o" % p.name), p.name) == p.generation
    assert not [f for f in os.listdir(DATA) if f.endswith(".tmp")]
    # The next start restores every player as it was.
    restart(d, DRIVER)
    for p in players:
        q = Player(d.base + 1, p.name)
        assert q.generation == p.generation
        assert q.show()[2]
        q.close()


def test_sigterm_runs_crash_and_saves_everyone():
    signal_with_players_on(signal.SIGTERM, "Process terminated")


def test_sigint_runs_crash_and_saves_everyone():
    signal_with_players_on(signal.SIGINT, "Process interrupted")


try:
    run([test_sigterm_runs_crash_and_saves_everyone, test_sigint_runs_crash_and_saves_everyone], d)
finally:
    d.stop()
