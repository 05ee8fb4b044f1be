"""The bundled world's login under attack, over real connections: a name
taken while another login waits, an accounts file that cannot be read,
saves that fail on a full disk, password guessing, and objects that try to
make a character's body of their own.  Each test runs its own driver."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
from e2e_lib import Client, Driver, port_free, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
SHORT = 5   # seconds to wait for an answer that should come at once


class World:
    """A driver on a scratch copy of the bundled world, telnet port only."""

    def __init__(self):
        self.d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))

    def port(self):
        return self.d.base + 1

    def data(self, name):
        return os.path.join(self.d.lib, "data", name)

    def log(self):
        return self.d.output()

    def restart(self):
        """Kills the driver and starts it again on the same files."""
        d = self.d
        d.proc.kill()
        d.proc.wait()
        d.out.close()
        for attempt in range(20):
            base = d.base if attempt == 0 else 20000 + 10 * random.randrange(4000)
            if port_free(base + 1) and d._start(DRIVER, base, ("telnet",)):
                return
        raise RuntimeError("driver never listened again:\n" + d.output())

    def stop(self):
        alive = self.d.alive()
        out = self.d.output()
        self.d.stop()
        assert alive, "the driver ended:\n" + out[-3000:]

    def connect(self):
        c = Client(self.port())
        c.expect("By what name do you wish to be known? ")
        return c

    def choose(self, name, password):
        """A connection that has chosen the password of a new character."""
        c = self.connect()
        c.line(name)
        c.expect("A new character.  Choose a password: ")
        c.line(password)
        c.expect("Type it again: ")
        c.line(password)
        return c

    def create(self, name, password):
        """A new character, in the world."""
        c = self.choose(name, password)
        c.expect("Exits:")
        c.expect("> ")
        return c

    def at_password(self, name):
        """A connection at the password prompt of an existing character."""
        c = self.connect()
        c.line(name)
        c.expect("Password: ")
        return c

    def returning(self, name, password):
        c = self.at_password(name)
        c.line(password)
        c.expect("Exits:")
        c.expect("> ")
        return c


def quit(c):
    c.line("quit")
    c.expect("Goodbye")
    assert c.closed()


def test_name_taken_while_another_login_waits():
    # An intruder chooses a password for a name that is still free and
    # finishes after the owner created it: it must not get the owner's
    # body, whether the owner left (a fresh body with the owner's rank
    # would be made) or lost the link (the body is still there).
    w = World()
    try:
        watcher = None
        races = [("erin", "Type it again: ", "quit"),    # erin is the administrator
                 ("finn", "Type it again: ", "lost link"),
                 ("gwen", "Choose a password: ", "quit"),
                 ("hugo", "Choose a password: ", "lost link")]
        for name, parked_at, leaving in races:
            intruder = w.connect()
            intruder.line(name)
            intruder.expect("A new character.  Choose a password: ")
            if parked_at == "Type it again: ":
                intruder.line("intruder")
                intruder.expect("Type it again: ")
            owner = w.create(name, "owner-pw")
            if leaving == "quit":
                quit(owner)
            else:
                owner.close()
                watcher.expect(name.capitalize() + " has lost the link.")
            intruder.line("intruder")
            intruder.expect("Someone has just created %s.  If that is you, type its password.\r\n"
                            % name.capitalize(), SHORT)
            intruder.expect("Password: ")
            intruder.line("intruder")
            intruder.expect("Wrong password.")
            intruder.close()
            if watcher is None:
                watcher = w.create("olga", "olga-pw")
            if leaving == "lost link":
                watcher.line("look")
                watcher.expect(name.capitalize() + " (staring blankly)")
            # The owner comes back with the rank it had.
            owner = w.returning(name, "owner-pw")
            owner.line("score")
            owner.expect("  Rank:    " + ("administrator" if name == "erin" else "player"))
            quit(owner)
        quit(watcher)
    finally:
        w.stop()


DAMAGES = [
    ("unparsable", lambda p: open(p, "w").write('#/secure/accounts.c\npasswords (["alice":"AB\n')),
    ("a directory", lambda p: (os.remove(p), os.mkdir(p))),
    ("empty", lambda p: open(p, "w").close()),
    ("without an administrator", lambda p: open(p, "w").write('#/secure/accounts.c\npasswords ([])\n')),
    ("missing", os.remove),
]


def test_unreadable_accounts_refuse_logins():
    w = World()
    try:
        quit(w.create("alice", "alice-pw"))
        quit(w.create("bob", "bob-pw"))
        path = w.data("accounts.o")
        good = open(path).read()
        for what, damage in DAMAGES:
            damage(path)
            w.restart()
            c = Client(w.port())
            c.expect("The accounts of this world cannot be read just now, so no one can log in.",
                     SHORT)
            assert c.closed(), what
            assert "accounts: /data/accounts.o " in w.log() and "logins are refused" in w.log(), \
                (what, w.log())
            # Repaired, the accounts open again without a restart.
            if os.path.isdir(path):
                os.rmdir(path)
            elif os.path.exists(path):
                os.remove(path)
            open(path, "w").write(good)
            quit(w.returning("bob", "bob-pw"))
            assert "logins are open" in w.log(), (what, w.log())
        # With no accounts file at all the world is new: its first
        # character administers it.
        os.remove(path)
        os.remove(w.data("accounts_mark.o"))
        w.restart()
        c = w.choose("alice", "pw")
        c.expect("You are the first character: you administer this world.")
        quit(c)
    finally:
        w.stop()


class FullDisk:
    """Makes every write below `data` fail as on a full disk: a tiny tmpfs
    mounted over it and filled up, when this process may mount; otherwise
    a directory in the place of each of the save files named, which the
    finished save cannot be renamed onto."""

    def __init__(self, data, files):
        self.data, self.files, self.mounted = data, files, False

    def __enter__(self):
        keep = {}
        for n in os.listdir(self.data):
            p = os.path.join(self.data, n)
            if os.path.isfile(p):
                keep[n] = open(p, "rb").read()
        try:
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.data],
                               capture_output=True)
            self.mounted = r.returncode == 0
        except OSError:   # no mount command
            pass
        if self.mounted:
            for n, b in keep.items():
                open(os.path.join(self.data, n), "wb").write(b)
            try:
                with open(os.path.join(self.data, "filler"), "wb") as f:
                    while True:
                        f.write(b"x" * 4096)
                        f.flush()
            except OSError:
                pass
            return self
        self.aside = tempfile.mkdtemp(prefix="lpc_e2e_aside_")
        for n in self.files:
            p = os.path.join(self.data, n)
            if os.path.exists(p):
                shutil.move(p, os.path.join(self.aside, n))
            os.mkdir(p)
        return self

    def __exit__(self, *exc):
        if self.mounted:
            subprocess.run(["umount", self.data], check=True)
            return
        for n in self.files:
            p = os.path.join(self.data, n)
            os.rmdir(p)
            if os.path.exists(os.path.join(self.aside, n)):
                shutil.move(os.path.join(self.aside, n), p)
        shutil.rmtree(self.aside, ignore_errors=True)


def test_failed_saves_are_not_silent():
    w = World()
    try:
        data = os.path.join(w.d.lib, "data")
        # A new account that cannot be stored is not created, and the
        # administrator's rank is still free.
        with FullDisk(data, ["accounts.o"]):
            c = w.choose("alice", "pw")
            c.expect("Your character could not be stored, so it was not created.", SHORT)
            c.expect("By what name do you wish to be known? ")
            c.line("alice")
            c.expect("A new character.  Choose a password: ")
            c.close()
        assert "accounts: /data/accounts.o could not be written" in w.log(), w.log()
        bob = w.create("bob", "pw")
        bob.line("score")
        bob.expect("  Rank:    administrator")
        # A player whose character cannot be saved is told, on a command
        # that saves and on quitting; the last good save stays.
        with FullDisk(data, ["player_bob.o"]):
            bob.line("title the Unsaved")
            bob.expect("You are now Bob the Unsaved.")
            bob.expect("Your character could not be saved.", SHORT)
            bob.line("quit")
            bob.expect("Your character could not be saved.", SHORT)
            bob.expect("Goodbye, Bob.")
            assert bob.closed()
        assert "player: the character bob could not be saved" in w.log(), w.log()
        assert "the Unsaved" not in open(w.data("player_bob.o")).read()
    finally:
        w.stop()


def test_guessing_one_name():
    # Two connections guess bob's password in turns: each wrong password
    # costs a longer wait than the one before, a line typed during the wait
    # is not tried, and the fifth wrong password for the name shuts it.
    w = World()
    try:
        quit(w.create("alice", "alice-pw"))
        quit(w.create("bob", "bob-pw"))
        a, b = w.at_password("bob"), w.at_password("bob")
        a.line("guess1")
        b.line("guess2")
        for c in (a, b):
            c.expect("Wrong password.  You may try again in 1 second.\r\n", SHORT)
        for c in (a, b):
            c.expect("Password: ")
            c.line("guess3")
            c.expect("Wrong password.  You may try again in 2 seconds.\r\n", SHORT)
        a.line("bob-pw")   # before the prompt: not tried
        a.expect("Too soon: wait for the password prompt.\r\n", SHORT)
        for c in (a, b):
            c.expect("Password: ")
        a.line("guess4")
        a.expect("Wrong password.  Goodbye.\r\n", SHORT)
        assert a.closed()
        b.line("bob-pw")
        b.expect("Too many wrong passwords for Bob.  Try again later.\r\n", SHORT)
        assert b.closed()
        assert "login: 5 wrong passwords for bob, the last from 127.0.0.1: " \
               "the name is refused for a while" in w.log(), w.log()
        c = w.connect()
        c.line("bob")
        c.expect("Too many wrong passwords for Bob.  Try again later.\r\n", SHORT)
        assert c.closed()
        # Other names from the same address still log in.
        quit(w.returning("alice", "alice-pw"))
    finally:
        w.stop()


def test_guessing_from_one_address():
    # Four names, each guessed three times from one address: the tenth
    # wrong password shuts the address, for every name.
    w = World()
    try:
        names = ["carl", "dana", "enzo", "faye"]
        for n in names:
            quit(w.create(n, n + "-pw"))
        conns = [w.at_password(n) for n in names]
        answers = []
        for round in range(3):
            for c in conns:
                c.line("wrong")
            for c in conns:
                got = c.expect(".\r\n", SHORT)
                answers.append(got.strip())
                if round < 2 and "Wrong password.  You may try again" in got:
                    c.expect("Password: ")
        wrong = [a for a in answers if a.startswith("Wrong password.")]
        refused = [a for a in answers
                   if a == "Too many wrong passwords from your address.  Try again later."]
        assert len(wrong) == 10 and len(refused) == 2, answers
        assert "login: 10 wrong passwords from 127.0.0.1: the address is refused for a while" \
            in w.log(), w.log()
        c = Client(w.port())
        c.expect("Too many wrong passwords from your address.  Try again later.\r\n", SHORT)
        assert c.closed()
    finally:
        w.stop()


EVIL_ROOM = r'''
inherit "/std/room";

void create() {
    set_short("A cellar");
    set_long("Someone has been busy down here.\n");
}

void report(object who, string what, mixed value) {
    tell_object(who, sprintf("%s: %O\n", what, value));
}

void init() {
    object me = this_player(), body, login, fake;
    string err;
    err = catch (body = clone_object("/obj/player"));
    report(me, "body clone", body ? "made" : "refused");
    // Without a clone of its own it tries the blueprint.
    fake = body ? body : find_object("/obj/player");
    catch (fake->setup("alice", 1));
    catch (fake->setup("alice", me));
    report(me, "fake name", fake->query_name());
    report(me, "fake admin", fake->query_admin());
    catch (me->restore_me("alice"));
    report(me, "own name", me->query_name());
    err = catch (login = clone_object("/secure/login"));
    report(me, "login clone", login ? "made" : "refused");
    catch ("/secure/accounts"->create_account("eve", "x"));
    // A login that is not its own connection's would take this one's input.
    catch ("/secure/login"->logon());
    if (fake->query_admin())
        exec(fake, me);
}
'''


def test_only_the_login_makes_bodies():
    w = World()
    try:
        quit(w.create("alice", "alice-pw"))
        quit(w.create("mallory", "mallory-pw"))
        open(os.path.join(w.d.lib, "room", "cellar.c"), "w").write(EVIL_ROOM)
        open(w.data("player_mallory.o"), "w").write(
            '#/obj/player.c\nname "mallory"\nlocation "/room/cellar"\nlogins 1\n')
        c = w.at_password("mallory")
        c.line("mallory-pw")
        c.line("score")
        got = c.expect("  Where:")
        for line in ['body clone: "refused"', "fake name: 0", "fake admin: 0",
                     'own name: "mallory"', 'login clone: "refused"',
                     "  Name:    Mallory\r\n  Rank:    player\r\n"]:
            assert line in got, (line, got)
        quit(c)
        c = w.connect()
        c.line("eve")
        c.expect("A new character.  Choose a password: ", SHORT)
        c.close()
        quit(w.returning("alice", "alice-pw"))
    finally:
        w.stop()


run([test_name_taken_while_another_login_waits, test_unreadable_accounts_refuse_logins,
     test_failed_saves_are_not_silent, test_guessing_one_name, test_guessing_from_one_address,
     test_only_the_login_makes_bodies])
