"""The driver killed with SIGKILL at random moments while players save:
afterwards every save file is whole and is either the last save that was
acknowledged or the one in flight, never a mix of two; a restarted driver
restores each player from it.  FAULT_SEED fixes the moments (the seed in
use is printed); FAULT_ROUNDS sets how many kills (default 4)."""
import os
import random
import sys
import threading
import time
from e2e_lib import Driver, run
from fault_lib import FAULT_WORLD, Player, check_player_file, restart

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
SEED = int(os.environ.get("FAULT_SEED", str(int(time.time()) % 100000)))
ROUNDS = int(os.environ.get("FAULT_ROUNDS", "4"))
PLAYERS = 6
print("FAULT_SEED=%d" % SEED)
rng = random.Random(SEED)
d = Driver(DRIVER, FAULT_WORLD, BASE, kinds=("telnet",))
DATA = os.path.join(d.lib, "data")


def saver(p, state, stop):
    """Saves as fast as answers come; records the last acknowledged and
    the last requested generation."""
    try:
        while not stop.is_set():
            state["sent"] = p.generation + 1
            saved, gen, why = p.save()
            assert saved, why
            p.generation = gen
            state["acked"] = gen
    except (EOFError, OSError, AssertionError) as e:
        state["ended"] = str(e)[:100]


def test_save_files_are_old_or_new_after_sigkill():
    names = ["p%d" % i for i in range(PLAYERS)]
    last = {n: 0 for n in names}
    kills_mid_save = 0
    for rnd in range(ROUNDS):
        port = d.base + 1
        players = []
        for i, n in enumerate(names):
            # Sizes from one stdio buffer to many, so that a kill can
            # land inside the writing of a file.
            p = Player(port, n, size=rng.choice([500, 5000, 40000, 150000]))
            # The restarted driver restored what the file holds.
            assert p.generation == last[n], (rnd, n, p.generation, last[n])
            gen, _, ok = p.show()
            assert ok or gen == 0, (rnd, n)
            players.append(p)
        stop = threading.Event()
        states = [{"sent": p.generation, "acked": p.generation, "start": p.generation}
                  for p in players]
        threads = [threading.Thread(target=saver, args=(p, s, stop)) for p, s in zip(players, states)]
        for t in threads:
            t.start()
        # The kill comes once every player has saved at least once (on a
        # loaded machine that takes a while), at a random moment after.
        deadline = time.time() + 30
        while time.time() < deadline and any(s["acked"] <= s["start"] for s in states):
            time.sleep(0.01)
        time.sleep(rng.uniform(0.0, 1.2))
        d.proc.kill()
        d.proc.wait()
        stop.set()
        for t in threads:
            t.join(20)
        for p in players:
            p.close()
        leftover = [f for f in os.listdir(DATA) if f.endswith(".tmp")]
        kills_mid_save += len(leftover)
        for n, s in zip(names, states):
            path = os.path.join(DATA, "p_%s.o" % n)
            gen = check_player_file(path, n) if os.path.exists(path) else 0
            assert s["acked"] <= gen <= s["sent"], (rnd, n, gen, s)
            last[n] = gen
        print("round %d: generations %s, %d temporary files left by the kill" %
              (rnd, [last[n] for n in names], len(leftover)))
        # Every player saved during the round: the kill met real traffic.
        stalled = [n for n, s, p in zip(names, states, players) if s["acked"] <= s["start"]]
        assert not stalled, (rnd, stalled, states)
        restart(d, DRIVER)
    assert all(g > 0 for g in last.values()), last


try:
    run([test_save_files_are_old_or_new_after_sigkill], d)
finally:
    d.stop()
