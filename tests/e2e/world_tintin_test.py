"""Scripted sessions of a real MUD client, TinTin++, against the bundled
world: a new player creates a character, picks up and drops an item,
talks to the innkeeper and quits; the administrator logs in, edits a
room's file with the in-game editor, reloads the room and sees the
change.  Skipped when tt++ is not installed."""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import termios
import time
from e2e_lib import run
from world_lib import Player, start

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
TT = shutil.which("tt++") or ("/usr/games/tt++" if os.path.exists("/usr/games/tt++") else None)
ANSI = re.compile(rb"\x1b(\[[0-9;?>=]*[A-Za-z]|\][^\x07]*\x07|[=>]|\[0#t)")


def tintin(script, seconds=20):
    """Runs tt++ on the script in a terminal of 120 x 50 (it needs a size)
    until it ends; returns what it showed, without terminal sequences."""
    path = os.path.join(d.dir, "session.tin")
    with open(path, "w") as f:
        f.write(script)
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 120, 0, 0))
        os.execv(TT, ["tt++", "-G", "-r", path])
    out = b""
    deadline = time.time() + seconds
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return ANSI.sub(b"", out).decode("latin-1")


def session(actions):
    """A script that answers each text (a TinTin++ action) with commands,
    and ends when the session is closed."""
    lines = ["#config {verbose} {on}"]
    for text, reply in actions:
        lines.append("#action {%s} {%s}" % (text, reply))
    lines.append("#event {SESSION DISCONNECTED} {#end}")
    lines.append("#session w 127.0.0.1 %d" % (d.base + 1))
    return "\n".join(lines) + "\n"


d = start(DRIVER, WORLD, BASE)


def test_a_player_session():
    admin = Player(d, "alice", "alice-pw")       # the first character administers
    admin.quit()
    out = tintin(session([
        ("By what name do you wish to be known?", "#send {Tina}"),
        ("Choose a password:", "#send {tina-pw}"),
        ("Type it again:", "#send {tina-pw}"),
        ('Type "help" for the commands.', "e"),
        ("Here:  Mara the innkeeper.", "get mug;i;drop mug;say hello Mara"),
        ("Mara says: Welcome", "quit"),
    ]))
    for text in ["The Crooked Lantern", "You take a pewter mug.", "You carry a pewter mug.",
                 "You drop a pewter mug.", "You say: hello Mara",
                 "Mara says: Welcome to the Crooked Lantern!"]:
        assert text in out, (text, out[-3000:])
    saved = open(os.path.join(d.lib, "data", "player_tina.o")).read()
    assert 'location "/room/tavern"' in saved, saved


def test_an_administrator_reloads_an_edited_room():
    out = tintin(session([
        ("By what name do you wish to be known?", "#send {alice}"),
        ("Password:", "#send {alice-pw}"),
        # The in-game editor: find the line, change it, write, leave; then
        # compile the room again.
        ("Exits: north, east and west.", "#unaction {Exits: north, east and west.};"
         "ed /room/square.c;/village square/;s/village square/market square/;w;q;update"),
        ("Updated /room/square.", "look"),
        ("The market square", "quit"),
    ]))
    for text in ['set_short("The village square");', "Exit from ed.", "Updated /room/square.",
                 "The market square"]:
        assert text in out, (text, out[-3000:])
    assert "The market square" in open(os.path.join(d.lib, "room", "square.c")).read()


if TT:
    try:
        run([test_a_player_session, test_an_administrator_reloads_an_edited_room], d)
    finally:
        d.stop()
else:
    print("tt++ is not installed: skipped")
    d.stop()
