"""The bundled default world played over real connections: a new
character (who becomes the administrator), a returning one with a
password typed with echo off, walking, talking and quitting; and the same
session driven through Debian's telnet client."""
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from e2e_lib import Client, Driver, run, IAC, WILL, WONT

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
T = d.base + 1


def login(name, password, new):
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    if new:
        c.expect("Choose a password: ")
        c.expect_raw(bytes([IAC, WILL, 1]))
        c.line(password)
        c.expect("Type it again: ")
        c.line(password)
    else:
        c.expect("Password: ")
        c.expect_raw(bytes([IAC, WILL, 1]))
        c.line(password)
        c.expect_raw(bytes([IAC, WONT, 1]))
    c.expect("Exits:")
    c.expect("> ")
    return c


def test_first_character_administers_and_walks():
    a = Client(T)
    a.expect("By what name do you wish to be known? ")
    a.line("Bad Name")
    a.expect("Names are 3 to 12 letters, a to z.")
    a.line("alice")
    a.expect("Choose a password: ")
    a.line("s3cret")
    a.line("s3cret")
    a.expect("you administer this world")
    a.expect("The village square")
    a.line("help")
    a.expect("  look [at <thing>]  the room, its exits and who is here; or one thing\r\n")
    a.expect("As administrator:\r\n")
    a.expect("  snoop [who]        watch a player, or stop\r\n")
    a.line("east")
    a.expect("The Crooked Lantern")
    a.line("go west")
    a.expect("The village square")
    a.line("dance")
    a.expect("What?")
    a.line("go sideways")
    a.expect("You cannot go sideways.")
    a.line("quit")
    a.expect("Goodbye, Alice.")
    assert a.closed()


def test_password_is_hashed_and_checked():
    saved = open(os.path.join(d.lib, "data", "accounts.o")).read()
    assert "s3cret" not in saved, saved
    # Stored as crypt's 41-character text: 8 salt characters, "!", 32 more.
    assert re.search(r'"alice":"[@-O]{8}![@-O]{32}"', saved), saved
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line("alice")
    c.expect("Password: ")
    c.line("wrong")
    c.expect("Wrong password.")
    c.expect("Password: ")
    c.line("s3cret")
    c.expect("The village square")
    c.line("quit")
    c.expect("Goodbye")
    c.close()


def test_two_players_talk():
    a = login("alice", "s3cret", False)
    b = login("bob", "hunter2", True)
    a.expect("Bob arrives.")
    b.line("say hello there")
    b.expect("You say: hello there")
    a.expect("Bob says: hello there")
    a.line("emote waves.")
    b.expect("Alice waves.")
    a.line("tell bob psst")
    b.expect("Alice tells you: psst")
    b.line("who")
    b.expect("Name" + " " * 27 + "Rank   Idle  Where\r\n" + "-" * 72 + "\r\n")
    rows = b.expect("2 players in the world.").split("\r\n")[:-1]
    # Columns of 30, 5 and 5 characters; idle times count up.
    assert sorted(r[:37] for r in rows) == ["Alice" + " " * 26 + "admin ",
                                            "Bob" + " " * 34], rows
    assert all(re.match(r"^ *\d+s  The village square$", r[37:]) for r in rows), rows
    b.line("north")
    a.expect("Bob leaves.")
    b.line("south")
    a.expect("Bob arrives.")
    b.line("quit")
    b.expect("Goodbye, Bob.")
    a.line("look")
    a.expect("The village square")
    a.line("quit")
    a.close()
    b.close()


def test_lost_link_and_reconnect():
    a = login("alice", "s3cret", False)
    b = login("bob", "hunter2", False)
    a.expect("Bob arrives.")
    b.close()
    a.expect("Bob has lost the link.")
    a.line("look")
    a.expect("  Here:  Bob (staring blankly).\r\n")
    b = Client(T)
    b.expect("known? ")
    b.line("bob")
    b.expect("Password: ")
    b.line("hunter2")
    b.expect("You are back.")
    a.expect("Bob is back.")
    a.line("quit")
    b.line("quit")
    b.expect("Goodbye, Bob.")
    a.close()
    b.close()


def returning(name, password):
    """A returning character's connection, up to the password."""
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    c.expect("Password: ")
    c.line(password)
    return c


def test_character_survives_quit_and_login():
    c = login("dora", "pw5678", True)
    c.line("title the Wanderer")
    c.expect("You are now Dora the Wanderer.")
    c.line("west")
    c.expect("The foot of the tower")
    c.line("up")
    c.expect("  Exits: down.\r\n")
    c.line("quit")
    c.expect("Goodbye, Dora.")
    assert c.closed()
    path = os.path.join(d.lib, "data", "player_dora.o")
    saved = open(path).read()
    assert saved == ('#/obj/player.c\nname "dora"\nlocation "/room/tower_top"\n'
                     'title "the Wanderer"\nlogins 1\n'), saved
    # Back where the character left, with its title, counting the visit.
    c = returning("dora", "pw5678")
    c.expect("\r\nThe top of the tower\r\nWind tugs at you.  The whole village lies below.\r\n"
             "  Exits: down.\r\n")
    c.line("score")
    c.expect("  Name:    Dora the Wanderer\r\n  Rank:    player\r\n  Visits:  2\r\n"
             "  Where:   The top of the tower\r\n")
    c.line("quit")
    c.expect("Goodbye, Dora.")
    assert c.closed()
    # A damaged save file: the character starts afresh, and the next save
    # replaces the file.
    with open(path, "w") as f:
        f.write('#/obj/player.c\nname "dora"\nlocation ({ "/room/garden"\nlogins 7\n')
    c = returning("dora", "pw5678")
    c.expect("\r\nThe village square\r\n")
    c.line("score")
    c.expect("  Name:    Dora\r\n  Rank:    player\r\n  Visits:  1\r\n")
    c.line("quit")
    c.expect("Goodbye, Dora.")
    assert c.closed()
    assert open(path).read() == '#/obj/player.c\nname "dora"\nlocation "/room/square"\nlogins 1\n'


def test_termination_request_ends_the_driver():
    d2 = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
    try:
        c = Client(d2.base + 1)
        c.expect("known? ")
        c.line("zoe")
        c.line("pw")
        c.line("pw")
        c.expect("Exits:")
        d2.proc.send_signal(signal.SIGTERM)
        assert c.closed()
        d2.proc.wait(timeout=20)
        assert "crash() in master called successfully" in d2.output(), d2.output()
    finally:
        d2.stop()


def test_scripted_telnet_client_session():
    telnet = shutil.which("telnet")
    if not telnet:
        print("telnet client not installed: skipped")
        return
    p = subprocess.Popen([telnet, "127.0.0.1", str(T)], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = bytearray()
    def pump():
        while True:
            chunk = os.read(p.stdout.fileno(), 4096)
            if not chunk:
                return
            out.extend(chunk)

    reader = threading.Thread(target=pump, daemon=True)
    reader.start()

    def wait_for(text, times=1, timeout=20):
        deadline = time.time() + timeout
        while bytes(out).count(text.encode()) < times and time.time() < deadline:
            time.sleep(0.05)
        assert bytes(out).count(text.encode()) >= times, (text, bytes(out))

    # Each line goes once the world has asked for it, as a person would type.
    script = [("known?", 1, "carol"), ("Choose a password:", 1, "pw1234"),
              ("Type it again:", 1, "pw1234"), ("Exits:", 1, "west"),
              ("The foot of the tower", 1, "up"), ("The top of the tower", 1, "say what a view"),
              ("You say: what a view", 1, "down"), ("The foot of the tower", 2, "quit")]
    for prompt, times, line in script:
        wait_for(prompt, times)
        p.stdin.write((line + "\n").encode())
        p.stdin.flush()
    wait_for("Goodbye, Carol.")
    p.stdin.close()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


try:
    run([test_first_character_administers_and_walks, test_password_is_hashed_and_checked,
         test_two_players_talk, test_lost_link_and_reconnect, test_character_survives_quit_and_login,
         test_termination_request_ends_the_driver,
         test_scripted_telnet_client_session], d)
finally:
    d.stop()
