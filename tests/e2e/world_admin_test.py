"""The bundled world's administrator commands over real connections, and
an ordinary player trying each of them (typed, abbreviated, with path
tricks, and called from code in a room), which the master's policy
refuses.  One driver for all but the shutdown, which ends its own."""
import os
import re
import sys
from e2e_lib import Client, run
from world_lib import Player, start, SHORT

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

# Called from a room's code while an ordinary player is the one who typed:
# every privileged door of the world must stay shut.
CELLAR = r'''
inherit "/std/room";

void create() {
    set_short("A cellar");
    set_long("Someone has been busy down here.\n");
    set_exits(([ "up": "/room/square" ]));
}

void init() {
    object me = this_player();
    tell_object(me, sprintf("shutdown: %O\n", "/cmds/admin/shutdown"->main("now")));
    tell_object(me, sprintf("kick: %O\n", "/cmds/admin/kick"->main("alice")));
    tell_object(me, sprintf("ban: %O\n", "/secure/bans"->ban("alice")));
    tell_object(me, sprintf("eval: %O\n", "/secure/eval"->run("shutdown(0)")));
    tell_object(me, sprintf("shadow: %O\n", shadow(me, 1)));
    tell_object(me, sprintf("release: %O\n", me->release_link(me)));
    me->quit("quit by the cellar\n", "vanishes");
    "/daemon/shutdown"->start(0);
    tell_object(me, sprintf("policy: %O\n", MASTER_OB->valid_command("/cmds/admin/goto", me)));
}
'''

WAVE = r'''
inherit "/std/command";

string query_usage() { return "wave"; }
string query_summary() { return "wave to everyone here"; }

int do_command(string arg) {
    write("You wave.\n");
    say(this_player()->query_cap_name() + " waves.\n");
    return 1;
}
'''

d = start(DRIVER, WORLD, BASE, files={"room/cellar.c": CELLAR})
ADMIN_VERBS = ["ban bob", "clone /obj/mug", "destruct mug", "dump mug", "eval 1", "goto /room/tower",
               "kick alice", "mem", "people", "reload", "reset", "shutdown now", "snoop alice",
               "status", "unban bob", "update /room/square", "uptime",
               "shut now", "peo", "upd", "SHUTDOWN now", "Goto alice"]


def check(p, table):
    for line, *answers in table:
        p.do(line, *answers)
        p.prompt()


def test_an_ordinary_player_cannot_reach_them():
    alice = Player(d, "alice")                    # the administrator
    bob = Player(d, "bob")
    check(bob, [(v, "What?") for v in ADMIN_VERBS])
    check(bob, [("help shutdown", "There is no help on shutdown."),
                ("help ../cmds/admin/shutdown", "There is no help on that."),
                ("help /secure/master", "There is no help on that."),
                ("../cmds/admin/shutdown now", "What?"),
                ("/cmds/admin/shutdown now", "What?"),
                ("look at /secure/master", "You see no /secure/master here."),
                ("get /obj/mug", "There is no /obj/mug here."),
                ("go ../secure", "You cannot go ../secure."),
                ("tell ../../etc/passwd hi", "No one called ../../etc/passwd is here.")])
    bob.quit()
    # From a room's code, with bob as the one who typed.
    with open(os.path.join(d.lib, "data", "player_bob.o"), "w") as f:
        f.write('#/obj/player.c\nname "bob"\nlocation "/room/cellar"\nlogins 1\n')
    c = Client(d.base + 1)
    c.expect("known? ")
    c.line("bob")
    c.expect("Password: ")
    c.line("pw-x")
    got = c.expect("policy: ", SHORT) + c.expect("\r\n")
    for line in ["shutdown: 0", "kick: 0", "ban: 0", "eval: 0", "shadow: 0", "release: 0",
                 "policy: 0"]:
        assert line in got, (line, got)
    c.line("up")
    c.expect("The village square")
    c.line("quit")
    c.expect("Goodbye")
    alice.do("people", "Alice*")                    # still in the world
    alice.quit()
    assert d.alive()


def test_goto_clone_destruct_reset():
    a = Player(d, "alice", new=False)
    check(a, [("goto /room/tower", "The foot of the tower"),
              ("goto room/tower_top.c", "The top of the tower"),
              ("goto /room/../secure/master", "There is no player or room called /room/../secure/master."),
              ("goto /room/nowhere", "There is no room /room/nowhere"),
              ("goto", "Goto where?"),
              ("goto /room/tower_top", "You are there already."),
              ("clone /obj/mug", "You clone /obj/mug#"),
              ("i", "You carry a pewter mug.\r\n"),
              ("destruct mug", "Destructed /obj/mug#"),
              ("clone /obj/mara", "into the room."),
              ("look", "  Here:  Mara the innkeeper.\r\n"),
              ("destruct mara", "Destructed /obj/mara#"),
              ("destruct alice", "Not that one"),
              ("destruct /secure/master", "Not that one"),
              ("destruct nothing", "There is no nothing to destruct."),
              ("clone /obj/none", "Cannot clone /obj/none"),
              ("clone ../x", "Clone what?"),
              ("goto /room/tavern", "The Crooked Lantern", "  Items: two pewter mugs.\r\n"),
              ("get mug", "You take a pewter mug."),
              ("drop mug", "You drop a pewter mug."),
              ("get mug", "You take a pewter mug."),
              ("get mug", "You take a pewter mug."),
              ("look", "  Exits: west.\r\n  Here:  Mara the innkeeper.\r\n"),
              ("reset", "Reset /room/tavern."),
              # The taken mugs come back; Mara, who stayed, is not doubled.
              ("look", "  Items: two pewter mugs.\r\n", "  Here:  Mara the innkeeper.\r\n"),
              ("i", "You carry two pewter mugs.\r\n")])
    got = a.do("look", "  Here:  Mara the innkeeper.\r\n")
    assert got.count("Mara") == 1, got
    a.quit()


def test_update_shows_a_changed_room():
    a = Player(d, "alice", new=False)
    b = Player(d, "bob", new=False)
    a.do("goto /room/square", "The village square")
    path = os.path.join(d.lib, "room", "square.c")
    text = open(path).read()
    open(path, "w").write(text.replace("The village square", "The market square"))
    a.do("update", "Updated /room/square.", "The market square")
    b.sees("The market square")
    # A room that no longer compiles: the administrator sees why.
    open(path, "w").write(text.replace("set_exits", "set_exits(("))
    a.do("update /room/square", "/room/square.c line", "Cannot load /room/square")
    open(path, "w").write(text)
    a.do("reload", "Updated /room/void.")            # waiting in the void meanwhile
    a.do("update /room/square", "Updated /room/square.")
    a.do("out", "The village square")
    check(a, [("update /secure/login", "loaded at start-up only"),
              ("update ../etc", "Update what?")])
    # A new command file, as the builder's guide shows it, is found once
    # the command table is read again.
    with open(os.path.join(d.lib, "cmds", "player", "wave.c"), "w") as f:
        f.write(WAVE)
    check(b, [("out", "The village square"), ("wave", "What?")])
    check(a, [("update /daemon/commands", "Updated /daemon/commands.")])
    check(b, [("WAVE", "You wave."), ("help", "  wave               wave to everyone here\r\n")])
    a.sees("Bob waves.")
    a.quit()
    b.quit()


def test_people_kick_ban_and_status():
    a = Player(d, "alice", new=False)
    b = Player(d, "bob", new=False)
    got = a.do("people", "2 characters; * administers.")
    assert re.search(r"Alice\* +127\.0\.0\.1 +\d+s +- +/room/", got), got
    assert re.search(r"Bob +127\.0\.0\.1 +\d+s +- +/room/square", got), got
    check(a, [("kick bob", "You kick Bob out of the world.", "Bob is put out of the world."),
              ("kick zed", "No one called zed is in the world."),
              ("kick alice", "Use quit to leave.")])
    b.sees("You are put out of the world by Alice.")
    assert b.c.closed()
    check(a, [("ban bob", "Banned: bob."),
              ("ban alice", "You cannot ban yourself."),
              ("ban ../x", "neither a name nor an address"),
              ("ban", "Banned names: bob.\r\nBanned addresses: none.\r\n")])
    c = Client(d.base + 1)
    c.expect("known? ")
    c.line("Bob")
    c.expect("The name Bob is banned from this world.", SHORT)
    assert c.closed()
    check(a, [("unban bob", "The ban on bob is lifted."),
              ("unban bob", "bob is not banned."),
              ("ban 127.0.0.1", "Banned: 127.0.0.1.")])
    c = Client(d.base + 1)
    c.expect("Your address is banned from this world.", SHORT)
    assert c.closed()
    check(a, [("unban 127.0.0.1", "The ban on 127.0.0.1 is lifted."),
              ("status", "Sentences:", "Total:"),
              ("status verbose", "current working directory:"),
              ("mem", "The world takes about "),
              ("mem /room/square", "/room/square takes about "),
              ("uptime", "The world has been up for 0 days, 0 hours, "),
              ("snoop bob", "You cannot snoop bob.")])
    assert "bans: alice banned bob" in d.output()
    b = Player(d, "bob", new=False)
    check(a, [("snoop bob", "You are snooping Bob.")])
    b.do("say hi", "You say: hi")
    a.sees("%You say: hi")
    check(a, [("snoop", "You stop snooping.")])
    b.quit()
    a.quit()


def test_eval_and_dump():
    a = Player(d, "alice", new=False)
    check(a, [("eval 1 + 2", "Result: 3"),
              ('eval find_player("alice")->query_name()', 'Result: "alice"'),
              ("eval 1 +", "Error: "),
              ("eval", "Eval what?"),
              # Rooms that only set themselves up run the shared room code.
              ('eval query_replaced_program(find_object("/room/tavern"))', 'Result: "/std/room.c"'),
              # The expression runs with an ordinary object's rights.
              ('eval write_file("/secure/evil.c", "x")', "Result: 0")])
    assert not os.path.exists(os.path.join(d.lib, "secure", "evil.c"))
    assert not os.path.exists(os.path.join(d.lib, "data", "eval_alice.c"))
    check(a, [("dump /room/square", "The program of /room/square is in /log/dump_alice.\r\n"),
              ("dump", "Dump what?"), ("dump nothing", "There is no nothing to dump.")])
    assert os.path.exists(os.path.join(d.lib, "log", "dump_alice"))
    a.quit()


def test_shutdown_counts_down():
    d2 = start(DRIVER, WORLD, BASE)
    try:
        a = Player(d2, "alice")
        b = Player(d2, "bob")
        check(a, [("shutdown 40", "The world ends in 40 seconds (Alice)."),
                  ("shutdown cancel", "The shutdown is cancelled."),
                  ("shutdown cancel", "No shutdown is under way."),
                  ("shutdown soon", "Usage: shutdown [seconds|now|cancel]")])
        b.sees("The world ends in 40 seconds (Alice).")
        b.sees("The shutdown is cancelled.")
        a.do("shutdown 6", "The world ends in 6 seconds (Alice).")
        for c in (a, b):
            c.sees("The world ends in 5 seconds (Alice).", 10)
            c.sees("Alice shuts the world down.", 10)
        d2.proc.wait(timeout=20)
        assert d2.proc.returncode == 0, d2.proc.returncode
    finally:
        d2.stop()


try:
    run([test_an_ordinary_player_cannot_reach_them, test_goto_clone_destruct_reset,
         test_update_shows_a_changed_room, test_people_kick_ban_and_status, test_eval_and_dump,
         test_shutdown_counts_down], d)
finally:
    d.stop()
