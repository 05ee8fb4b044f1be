"""The bundled world's sessions over real connections, with the reaper's
times shortened through <world.h>: taking over one's own live character
from a new login, the idle timeout, the link-dead reaper, and run-time
and preload errors as administrators, players and the log see them."""
import os
import re
import sys
import time
from e2e_lib import Client, run
from world_lib import Player, start, SHORT

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

SPRING = r'''
inherit "/std/item";

void create() {
    set_name("spring");
    set_short("a rusty spring");
    set_no_get("It is fixed to the ground.\n");
}

void init() { add_action("do_jump", "jump"); }

int fall(int depth) { return 10 / depth; }

int do_jump(string arg) {
    write("You jump on the spring.\n");
    return fall(0);
}
'''

BROKEN_TOP = r'''
inherit "/std/room";

void create() {
    set_short("The top of the tower");
    error("the tower top is broken\n");
}
'''

d = start(DRIVER, WORLD, BASE, files={"obj/spring.c": SPRING, "room/tower_top.c": BROKEN_TOP},
          times={"IDLE_TIMEOUT": 3, "LINK_DEAD_TIMEOUT": 2, "REAP_INTERVAL": 1})
STAMP = r"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} "
admin = Player(d, "alice")         # the administrator: never idled out


def test_taking_over_a_live_character():
    old = Player(d, "carl")
    admin.sees("Carl arrives.")
    old.do("title the First", "You are now Carl the First.")
    # A wrong password does not touch the old connection.
    c = Client(d.base + 1)
    c.expect("known? ")
    c.line("carl")
    c.expect("Password: ")
    c.line("wrong")
    c.expect("Wrong password.")
    old.do("say still here", "You say: still here")
    c.close()
    new = Player(d, "carl", new=False)
    assert b"You take over your character." in new.c.raw, new.c.raw
    old.sees("Someone has logged in as Carl from 127.0.0.1: this connection is closed.")
    assert old.c.closed()
    new.do("score", "  Name:    Carl the First\r\n", "  Visits:  1\r\n")   # the same body
    admin.do("say who is here?", "You say: who is here?")
    new.sees("Alice says: who is here?")
    log = admin.c.raw.decode("latin-1")
    assert "Carl has lost the link" not in log and "Carl is back" not in log, log
    new.quit()


def test_idle_players_are_logged_out():
    p = Player(d, "dora")
    p.sees("You have been idle too long: you are logged out.  Goodbye, Dora.", 15)
    assert p.c.closed()
    assert re.search(STAMP + r"reaper: dora idle for \d+s: logged out", d.output()), d.output()
    assert os.path.exists(os.path.join(d.lib, "data", "player_dora.o"))


def test_link_dead_bodies_are_saved_and_removed():
    p = Player(d, "erik")
    p.do("n", "A quiet garden")
    p.close()
    admin.do("people", "Erik")
    admin.do("tell erik hello", "Erik has lost the link and cannot hear you.")
    # The reaper logs a line once the body is gone.
    for _ in range(40):
        if "reaper: erik was link-dead" in d.output():
            break
        time.sleep(0.25)
    assert re.search(STAMP + r"reaper: erik was link-dead for \d+s: saved and removed",
                     d.output()), d.output()
    admin.do("tell erik hello", "No one called erik is here.")
    saved = open(os.path.join(d.lib, "data", "player_erik.o")).read()
    assert 'location "/room/garden"' in saved, saved
    p = Player(d, "erik", new=False)
    p.do("look", "A quiet garden")
    p.quit()


def test_errors_show_where_they_are():
    admin.do("clone /obj/spring", "You clone /obj/spring#", "into the room.")
    # The administrator sees the error, its place and the trace; a prompt follows.
    got = admin.do("jump", "You jump on the spring.", "\r\n> ")
    assert "Error: Division by zero" in got and "> > " not in got, got
    assert "at /obj/spring.c line 12" in got, got
    assert "fall() in /obj/spring.c line 12" in got and "do_jump() in /obj/spring.c line 16" in got, got
    p = Player(d, "finn")
    got = p.do("jump", "You jump on the spring.", "\r\n> ")
    assert "Something went wrong; it has been noted." in got and "spring.c" not in got, got
    assert "> > " not in got, got
    p.do("say fine", "You say: fine")
    p.quit()
    log = d.output()
    assert re.search(STAMP + r"error: Division by zero\n  at /obj/spring.c line 12\n", log), log
    # The error in a preloaded room's create() is in the log with its place.
    assert re.search(STAMP + r"error during preload: the tower top is broken\n"
                     r"  at /room/tower_top.c line 6\n", log), log


try:
    run([test_taking_over_a_live_character, test_idle_players_are_logged_out,
         test_link_dead_bodies_are_saved_and_removed, test_errors_show_where_they_are], d)
finally:
    d.stop()
