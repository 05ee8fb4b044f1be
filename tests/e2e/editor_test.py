"""The line editor over a real connection: editing, writing and quitting,
patterns, marks, moves, help, the indenter, restricted sessions, the save
when the user goes away, and a disk that fills during a write; and in the
bundled world, the administrator editing a room and updating it."""
import os
import shutil
import subprocess
import sys
import tempfile
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])

MASTER = r"""
string get_root_uid() { return "Root"; }
string get_bb_uid() { return "Backbone"; }
string creator_file(string file) { return "Root"; }
string *epilog(int eflag) { return ({ }); }
void preload(string file) { }
void flag(string text) { }
void crash(string message, object giver, object current) { }
void log_error(string file, string message) { debug_message(message); }
void error_handler(mapping err, int caught) { debug_message("error: " + err["error"]); }
object connect(int port) { return clone_object("/user"); }

// /secret can be neither read nor written; /readonly only read.
int valid_read(string path, object caller, string fun) {
    return path[0..6] != "/secret";
}
int valid_write(string path, object caller, string fun) {
    return path[0..6] != "/secret" && path[0..8] != "/readonly";
}
string make_path_absolute(string path) { return "/home/" + path; }

// Where a buffer goes when its user vanishes: a file of the user's
// choice, to test both a proper and a climbing answer.
string save_to = "/dead.edit";
void set_save_to(string s) { save_to = s; }
string get_save_file_name(string file, object who) { return save_to; }

int setup;
int retrieve_ed_setup(object who) { return setup; }
int save_ed_setup(object who, int n) { setup = n; return 1; }
"""

USER = r"""
void ed_done() { write("EDEXIT\n"); }
int ed_writing(string file, int stage) {
    write("WRITING[" + file + "][" + stage + "]\n");
    return file != "/home/refused";
}
int do_ed(string arg) { ed(arg, "ed_done"); return 1; }
int do_red(string arg) { ed(arg, "ed_writing", "ed_done", 1); return 1; }
int do_wiz(string arg) { enable_wizard(); write("WIZ\n"); return 1; }
int do_inedit(string arg) { write("INEDIT[" + in_edit(this_object()) + "]\n"); return 1; }
int do_saveto(string arg) { master()->set_save_to(arg); write("SAVETO\n"); return 1; }
int do_quit(string arg) { write("BYE\n"); destruct(this_object()); return 1; }
int do_echo(string arg) { write("ECHO[" + arg + "]\n"); return 1; }
void logon() {
    enable_commands();
    add_action("do_ed", "ed");
    add_action("do_red", "red");
    add_action("do_wiz", "wiz");
    add_action("do_inedit", "inedit");
    add_action("do_saveto", "saveto");
    add_action("do_quit", "quit");
    add_action("do_echo", "echo");
    write("HELLO\n");
}
"""


def make_world():
    w = tempfile.mkdtemp(prefix="lpc_edworld_")
    os.makedirs(os.path.join(w, "secure"))
    os.makedirs(os.path.join(w, "home"))
    os.makedirs(os.path.join(w, "readonly"))
    os.makedirs(os.path.join(w, "secret"))
    with open(os.path.join(w, "secure", "master.c"), "w") as f:
        f.write(MASTER)
    with open(os.path.join(w, "secure", "simul_efun.c"), "w") as f:
        f.write("")
    with open(os.path.join(w, "user.c"), "w") as f:
        f.write(USER)
    return w


world = make_world()
d = Driver(DRIVER, world, BASE)
shutil.rmtree(world, ignore_errors=True)
T = d.base + 1


def lib(path):
    return os.path.join(d.lib, path.lstrip("/"))


def put(path, text):
    with open(lib(path), "w") as f:
        f.write(text)


def get(path):
    with open(lib(path)) as f:
        return f.read()


def player():
    """A user without the wizard flag: every session is restricted."""
    c = Client(T)
    c.expect("HELLO")
    return c


def wizard():
    c = player()
    c.line("wiz")
    c.expect("WIZ")
    return c


def ed(c, path, cmd="ed"):
    c.line("%s %s" % (cmd, path))


def test_add_write_quit():
    c = wizard()
    ed(c, "/home/new.txt")
    c.expect("No file.\r\n")
    c.line("a")
    for t in ("alpha", "beta", "gamma"):
        c.line(t)
    c.line(".")
    c.line("q")
    c.expect("File has been changed.\r\n")
    c.line("w")
    c.expect('"/home/new.txt" 3 lines 17 bytes\r\n')
    c.line("!inedit")
    c.expect("INEDIT[/home/new.txt]")
    c.line("q")
    c.expect("Exit from ed.\r\n")
    c.expect("EDEXIT")
    assert get("/home/new.txt") == "alpha\nbeta\ngamma\n"
    c.line("inedit")
    c.expect("INEDIT[0]")
    c.close()


def test_print_change_delete_and_quit_without_saving():
    put("/home/p.txt", "one\ntwo\nthree\nfour\n")
    c = player()
    ed(c, "/home/p.txt")
    c.line("1,$p")
    c.expect("one\r\ntwo\r\nthree\r\nfour\r\n")
    c.line("=")
    c.expect("4\r\n")
    c.line("2")
    c.expect("two\r\n")
    c.line("c")
    c.line("TWO")
    c.line(".")
    c.line("$d")
    c.line("n")
    c.expect("number on, list off\r\n")
    c.line("1,$p")
    c.expect("  1  one\r\n  2  TWO\r\n  3  three\r\n")
    c.line("n")
    c.line("9")
    c.expect("three\r\n")
    c.line("1m7")
    c.expect("Bad line number.\r\n")
    c.line("3,1p")
    c.expect("Bad line range.\r\n")
    c.line("y")
    c.expect("Unrecognized command.\r\n")
    c.line("Q")
    c.expect("Exit from ed.\r\n")
    assert get("/home/p.txt") == "one\ntwo\nthree\nfour\n"
    c.close()


def test_substitute_search_mark_move():
    put("/home/s.txt", "a cat\nthe dog\na bat and a cat\nend\n")
    c = player()
    ed(c, "/home/s.txt")
    c.line("1,$s/a/A/")
    c.line("1,$p")
    c.expect("A cat\r\nthe dog\r\nA bat and a cat\r\nend\r\n")
    c.line("3s/a/o/gp")
    c.expect("A bot ond o cot\r\n")
    c.line("s/zzz/y/")
    c.expect("string substitution failed.\r\n")
    c.line("1s/(A) (cat)/\\2 \\1 &\\t!/")
    c.line("1l")
    c.expect("cat A A cat^I!$\r\n")
    c.line("/dog/")
    c.expect("the dog\r\n")
    c.line("?end?")
    c.expect("end\r\n")
    c.line("/nothing here/")
    c.expect("Search failed.\r\n")
    c.line("2ka")
    c.line("'ap")
    c.expect("the dog\r\n")
    c.line("'A")
    c.expect("A mark must be in the range 'a to 'z.\r\n")
    c.line("'am$")
    c.line("1p")
    c.expect("cat A A cat")
    c.line("'a=")
    c.expect("4\r\n")
    c.line("1t0")
    c.line("1,$p")
    c.expect("cat A A cat     !\r\ncat A A cat     !\r\nA bot ond o cot\r\nend\r\nthe dog\r\n")
    c.line("2,3m2")
    c.expect("Bad line range.\r\n")
    c.line("g/c.t/d")
    c.line("1,$p")
    c.expect("end\r\nthe dog\r\n")
    c.line("v/dog/s/$/!/")
    c.line("1,$p")
    c.expect("end!\r\nthe dog\r\n")
    c.line("1,2j")
    c.line("p")
    c.expect("end!the dog\r\n")
    c.line("x")
    c.expect("Exit from ed.\r\n")
    assert get("/home/s.txt") == "end!the dog\n"
    c.close()


def test_mark_move_copy_join():
    put("/home/m.txt", "one\ntwo\nthree\nfour\n")
    c = player()
    ed(c, "/home/m.txt")
    c.line("2ka")
    c.line("'ap")
    c.expect("two\r\n")
    c.line("'am$")
    c.line("'a=")
    c.expect("4\r\n")
    c.line("1,$p")
    c.expect("one\r\nthree\r\nfour\r\ntwo\r\n")
    c.line("1,2t0")
    c.line("1,$p")
    c.expect("one\r\nthree\r\none\r\nthree\r\nfour\r\ntwo\r\n")
    c.line("2,3m2")
    c.expect("Bad line range.\r\n")
    c.line("1m9")
    c.expect("Bad line number.\r\n")
    c.line("1m")
    c.expect("Bad destination for move or copy.\r\n")
    c.line("5,6j")
    c.line("p")
    c.expect("fourtwo\r\n")
    c.line("1,3d")
    c.line("1,$p")
    c.expect("three\r\nfourtwo\r\n")
    c.line("x")
    c.expect("Exit from ed.\r\n")
    c.close()
    assert get("/home/m.txt") == "three\nfourtwo\n"


def test_help_pages_and_options():
    c = wizard()
    ed(c, "/home/h.txt")
    c.line("h")
    c.expect("--Return to continue--")
    c.line("")
    c.expect("For further information type 'hc' where c is the command\r\nthat help is desired for.\r\n")
    c.line("hs")
    c.expect("Command: s\r\n")
    c.line("set")
    c.expect("ed version 6.1\r\n")
    c.expect("\r\nshiftwidth:4\r\n")
    c.line("set shiftwidth 2")
    c.line("set number")
    c.line("set save")
    c.line("set nosuchoption")
    c.expect("`set' command failed.\r\n")
    c.line("set abcdefghijklmnopq")
    c.expect("Too long argument to 'set'!\r\n")
    c.line("Q")
    c.expect("Exit from ed.")
    # The saved options come back in the next session.
    ed(c, "/home/h.txt")
    c.line("set")
    c.expect("number:on")
    c.expect("shiftwidth:2\r\n")
    c.line("set nonumber")
    c.line("set shiftwidth 4")
    c.line("set save")
    c.line("Q")
    c.close()


def test_indenter_on_lpc_code():
    put("/home/room.c", "\n".join([
        "#include <std.h>",
        "inherit ROOM;",
        "void create() {",
        "::create();",
        "if (x)",
        "y();",
        "else {",
        "z(({ 1,",
        "2 }));",
        "}",
        "switch (q) {",
        "case 1:",
        "break;",
        "}",
        "}",
        ""]))
    c = player()
    ed(c, "/home/room.c")
    c.line("I")
    c.expect("Indenting entire code...\r\n")
    c.expect("Indentation complete.\r\n")
    c.line("w")
    c.line("Q")
    c.expect("Exit from ed.")
    assert get("/home/room.c") == "\n".join([
        "#include <std.h>",
        "inherit ROOM;",
        "void create() {",
        "    ::create();",
        "    if (x)",
        "        y();",
        "    else {",
        "        z(({ 1,",
        "            2 }));",
        "    }",
        "    switch (q) {",
        "    case 1:",
        "        break;",
        "    }",
        "}",
        ""]), get("/home/room.c")
    put("/home/bad.c", 'void f() {\nstring s = "open;\n}\n')
    ed(c, "/home/bad.c")
    c.line("I")
    c.expect("Unterminated string in line 2\r\n")
    c.expect("Indentation halted.\r\n")
    c.line("q")
    c.expect("Exit from ed.")
    c.close()


def test_file_commands_and_windows():
    put("/home/f1.txt", "".join("l%d\n" % i for i in range(1, 51)))
    put("/home/f2.txt", "two\ntwo b")
    c = wizard()
    ed(c, "/home/f1.txt")
    c.line("f")
    c.expect("/home/f1.txt\r\n")
    c.line("10z")
    c.expect("l10\r\n")
    c.expect("l31\r\n:")
    c.line("30z-")
    c.expect("l9\r\n")
    c.expect("l30\r\n:")
    c.line("30Z.")
    c.expect("l9\r\n")
    c.expect("l50\r\n:")
    c.line("set verbose")
    c.line("2r /home/f2.txt")
    c.expect('"home/f2.txt" [Incomplete last line]\r\n2 lines 9 bytes\r\n')
    c.line("3,4p")
    c.expect("two\r\ntwo b\r\n")
    c.line("e /home/f2.txt")
    c.expect("File has been changed.\r\n")
    c.line("1,2W /home/out.txt")
    c.line("1,2W /home/out.txt")
    c.line("E /home/f2.txt")
    c.line("1,$p")
    c.expect("two\r\ntwo b\r\n")
    c.line("f /home/renamed.txt")
    c.line("w")
    c.expect('"/home/renamed.txt" 2 lines 10 bytes')
    c.line("set noverbose")
    c.line("Q")
    c.close()
    assert get("/home/out.txt") == "l1\nl2\nl1\nl2\n"
    assert get("/home/renamed.txt") == "two\ntwo b\n"
    assert get("/home/f1.txt").startswith("l1\nl2\nl3\n")


def test_autoindent_input():
    c = player()
    ed(c, "/home/ai.c")
    c.line("set autoindent")
    c.line("a")
    c.line("void f() {")
    c.line("    x();")
    c.line("y();")
    c.line("\x04}")
    c.line(".")
    c.line("set noautoindent")
    c.line("1,$l")
    c.expect("void f() {$\r\n    x();$\r\n    y();$\r\n}$\r\n")
    c.line("Q")
    c.close()


def test_restricted_session_keeps_to_its_file():
    """Asked for with red, or without the wizard flag: the same."""
    put("/home/r.txt", "text\n")
    c = player()
    ed(c, "/home/r.txt", "red")
    for cmd in ("w /home/other", "W /home/other", "e /home/other", "E /home/other",
                "r /home/other", "f /home/other"):
        c.line(cmd)
        c.expect("That command is restricted.\r\n")
    c.line("set save")
    c.expect("`set' command failed.\r\n")
    c.line("a")
    c.line("more")
    c.line(".")
    c.line("w")
    c.expect("WRITING[/home/r.txt][0]")
    c.expect("WRITING[/home/r.txt][1]")
    c.line("q")
    c.expect("Exit from ed.")
    assert get("/home/r.txt") == "text\nmore\n"
    assert not os.path.exists(lib("/home/other"))
    c.close()


def test_file_names_are_checked():
    c = wizard()
    ed(c, "/secret/x")
    c.expect("No file.\r\n")
    c.line("a")
    c.line("x")
    c.line(".")
    for cmd in ("w /secret/x", "w /readonly/x", "w /../escape", "w //etc/x", "r /secret/x"):
        c.line(cmd)
        c.expect("File command failed.\r\n")
    # A relative name goes through make_path_absolute.
    c.line("w rel.txt")
    c.expect('"/home/rel.txt" 1 lines 2 bytes')
    c.line("w " + "n" * 300)
    c.expect("File name too long.\r\nFile command failed.\r\n")
    c.line("Q")
    c.close()
    assert get("/home/rel.txt") == "x\n"
    assert not os.path.exists(os.path.join(d.dir, "escape"))


def test_long_lines_are_refused_not_cut():
    c = player()
    ed(c, "/home/long.txt")
    c.line("set autoindent")
    c.line("a")
    c.line(" " * 2000 + "x")
    c.line("y" * 100)
    c.expect("Line too long (more than 2048 characters): not added.\r\n")
    c.line(".")
    c.line("set noautoindent")
    c.line("=")
    c.expect("1\r\n")
    c.line("Q")
    c.close()


def test_others_are_served_while_one_edits():
    put("/home/big.txt", "".join("line %d\n" % i for i in range(20000)))
    c = player()
    ed(c, "/home/big.txt")
    c.line("$")
    c.expect("line 19999\r\n")
    o = Client(T)
    o.expect("HELLO")
    o.line("echo still here")
    o.expect("ECHO[still here]")
    o.close()
    c.line("Q")
    c.close()


def test_buffer_saved_when_the_user_goes():
    c = player()
    ed(c, "/home/lost.txt")
    c.line("a")
    c.line("unsaved work")
    c.line(".")
    c.line("!quit")
    c.expect("BYE")
    c.close()
    assert get("/dead.edit") == "unsaved work\n"
    # A save file outside the mudlib is not written.
    c = player()
    c.line("saveto /../escaped.edit")
    c.expect("SAVETO")
    ed(c, "/home/lost2.txt")
    c.line("a")
    c.line("more work")
    c.line(".")
    c.line("!quit")
    c.expect("BYE")
    c.close()
    o = player()
    o.line("saveto /dead.edit")
    o.expect("SAVETO")
    o.close()
    assert not os.path.exists(os.path.join(d.dir, "escaped.edit"))
    assert get("/dead.edit") == "unsaved work\n"


def test_write_on_a_full_disk_keeps_the_old_file():
    full = lib("/full")
    os.makedirs(full)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full], capture_output=True)
    if r.returncode != 0:
        print("SKIP test_write_on_a_full_disk_keeps_the_old_file: no tmpfs (%s)"
              % r.stderr.decode().strip())
        return
    try:
        put("/full/f.txt", "old\n")
        c = player()
        ed(c, "/full/f.txt")
        c.line("a")
        c.send("".join("%08d........................................\r\n" % i for i in range(2000)))
        c.line(".")
        c.line("w")
        c.expect("file write error\r\n")
        c.line("Q")
        c.close()
        assert get("/full/f.txt") == "old\n"
        assert os.listdir(full) == ["f.txt"], os.listdir(full)
    finally:
        subprocess.run(["umount", full])


# ---------------------------------------------------------------------------
# The bundled world: an administrator edits a room, reloads it and sees
# the change; players write nothing but their own save files.

BUNDLED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mudlib")


def bundled_login(port, name, password):
    c = Client(port)
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    c.expect("Choose a password: ")
    c.line(password)
    c.expect("Type it again: ")
    c.line(password)
    c.expect("Exits:")
    c.expect("> ")
    return c


def test_bundled_world_admin_edits_a_room():
    w = Driver(DRIVER, BUNDLED, BASE + 50, kinds=("telnet",))
    try:
        port = w.base + 1
        a = bundled_login(port, "alice", "s3cret")
        a.line("help")
        a.expect("As administrator:")
        a.expect("  ed <file>")
        a.line("help editing")
        a.expect("Changing a room with the line editor")
        a.line("help ../secure/master.c")
        a.expect("There is no help on that.")
        a.line("ls /room")
        a.expect("garden.c")
        a.line("cat /room/garden.c")
        a.expect('inherit')
        a.line("more /help/editing")
        a.expect("Changing a room")
        # The room the first character starts in: its line that sets the
        # short description, changed in the editor.
        with open(os.path.join(w.lib, "room", "square.c")) as f:
            lines = f.read().split("\n")
        at = next(i for i, l in enumerate(lines) if "set_short(" in l) + 1
        a.line("ed /room/square.c")
        a.line("%d" % at)
        a.expect("set_short(")
        a.line("c")
        a.line('    set_short("A renamed square");')
        a.line(".")
        a.line("w")
        a.line("q")
        a.expect("You leave the editor.")
        a.line("update /room/square")
        a.expect("Updated /room/square.")
        a.expect("A renamed square")
        a.line("look")
        a.expect("A renamed square")
        # The master keeps /secure to root, whoever edits.
        a.line("ed /secure/master.c")
        a.line("w")
        a.expect("File command failed.")
        a.line("Q")
        a.expect("You leave the editor.")
        b = bundled_login(port, "bob", "hunter2")
        b.line("ed /room/garden.c")
        b.expect("What?")
        b.line("cat /secure/master.c")
        b.expect("What?")
        b.line("quit")
        b.expect("Goodbye, Bob.")
        a.line("quit")
        a.expect("Goodbye, Alice.")
        a.close()
        b.close()
        with open(os.path.join(w.lib, "room", "square.c")) as f:
            assert 'set_short("A renamed square");' in f.read()
        with open(os.path.join(w.lib, "secure", "master.c")) as f:
            master = f.read()
        with open(os.path.join(BUNDLED, "secure", "master.c")) as f:
            assert f.read() == master
        assert os.path.exists(os.path.join(w.lib, "data", "player_bob.o"))
        assert w.alive()
    finally:
        w.stop()


try:
    run([test_add_write_quit, test_print_change_delete_and_quit_without_saving,
         test_substitute_search_mark_move, test_mark_move_copy_join, test_help_pages_and_options,
         test_indenter_on_lpc_code, test_file_commands_and_windows, test_autoindent_input,
         test_restricted_session_keeps_to_its_file,
         test_file_names_are_checked, test_long_lines_are_refused_not_cut,
         test_others_are_served_while_one_edits, test_buffer_saved_when_the_user_goes,
         test_write_on_a_full_disk_keeps_the_old_file,
         test_bundled_world_admin_edits_a_room], d)
finally:
    d.stop()
