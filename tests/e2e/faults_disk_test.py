"""Saves on a disk that fills up and on a data directory that turns
read-only: a save that cannot be written fails and says so, the last good
save file stays whole, no temporary file is left behind, the driver goes
on, and saves work again once there is room (or the directory is writable
again).  The data directory is a 64 KB tmpfs mounted by the test; where it
cannot be mounted (not root, no mount rights) the tests say why and skip."""
import os
import sys
from e2e_lib import Driver, run
from fault_lib import (FAULT_WORLD, Player, check_player_file, fill_disk, free_disk,
                       mount_small_fs, read_save, remount, unmount)

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, FAULT_WORLD, BASE, kinds=("telnet",))
T = d.base + 1
DATA = os.path.join(d.lib, "data")
why_not = mount_small_fs(DATA)


def skip_unless_mounted():
    if why_not:
        print("SKIP", why_not)
        return True
    return False


def leftovers():
    return [n for n in os.listdir(DATA) if n.endswith(".tmp")]


def test_disk_full_during_player_and_account_saves():
    if skip_unless_mounted():
        return
    a = Player(T, "alice", size=2000)
    saved, gen, _ = a.save()
    assert saved and gen == 1
    assert a.cmd("register first", "REG") == "REG first 1 1"
    fill_disk(DATA)
    try:
        # A player's save larger than what is left, and one that fits in
        # the stdio buffer (caught only when it is flushed and synced).
        for size in (20000, 100):
            a.cmd("size %d" % size, "SIZE")
            saved, gen, why = a.save()
            assert not saved, (gen, why)
            assert check_player_file(os.path.join(DATA, "p_alice.o"), "alice") == 1
            assert leftovers() == [], leftovers()
        # An account that cannot be stored is not added.
        assert a.cmd("register second", "REG") == "REG second 0 1"
        acc = read_save(os.path.join(DATA, "accounts.o"))
        assert acc["names"] == {"first": 1} and acc["count"] == 1, acc
        assert leftovers() == [], leftovers()
        assert "Failed to completely save file. Disk could be full." in d.output()
    finally:
        free_disk(DATA)
    # Room again: everything works, and what is in memory is whole.
    saved, gen, _ = a.save()
    assert saved and gen == 4, gen
    assert check_player_file(os.path.join(DATA, "p_alice.o"), "alice") == 4
    assert a.cmd("register second", "REG") == "REG second 1 2"
    assert a.show() == (4, 100, True)
    a.cmd("quit", "BYE")
    a.close()
    # A new body restores the last save.
    b = Player(T, "alice")
    assert b.generation == 4
    assert b.show() == (4, 100, True)
    b.close()


def test_read_only_data_directory():
    if skip_unless_mounted():
        return
    a = Player(T, "bob", size=3000)
    saved, gen, _ = a.save()
    assert saved
    before = open(os.path.join(DATA, "p_bob.o"), "rb").read()
    accounts = open(os.path.join(DATA, "accounts.o"), "rb").read()
    remount(DATA, "ro")
    try:
        saved, g2, why = a.save()
        assert not saved and "Could not open /data/p_bob.o.tmp for a save." in why, why
        reg = a.cmd("register third", "REG")
        assert reg.startswith("REG third 0 "), reg
        assert open(os.path.join(DATA, "p_bob.o"), "rb").read() == before
        assert open(os.path.join(DATA, "accounts.o"), "rb").read() == accounts
        # Reading goes on: another body restores the last save.
        b = Player(T, "bob")
        assert b.generation == gen
        b.close()
    finally:
        remount(DATA, "rw")
    saved, g3, _ = a.save()
    assert saved and g3 == g2 + 1
    assert check_player_file(os.path.join(DATA, "p_bob.o"), "bob") == g3
    assert a.cmd("register third", "REG").startswith("REG third 1 ")
    a.close()


try:
    run([test_disk_full_during_player_and_account_saves, test_read_only_data_directory], d)
finally:
    if not why_not:
        unmount(DATA)
    print(d.output()[-1500:]) if os.environ.get("FAULT_LOG") else None
    d.stop()
