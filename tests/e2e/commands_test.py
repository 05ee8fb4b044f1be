"""Commands and input over real connections: the verb parser's failure
messages, input_to with echo off, get_char, snoop and net_dead."""
import sys
from e2e_lib import Client, Driver, run, IAC, WILL, WONT

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE)
T = d.base + 1


def user(name=None):
    c = Client(T)
    c.expect("HELLO")
    if name:
        c.line("name " + name)
        c.expect("NAME " + name)
    return c


def test_verbs_and_failure_messages():
    c = user()
    c.line("echo")
    c.expect("ECHO[<none>]")
    c.line("echo  two  blanks")
    c.expect("ECHO[ two  blanks]")
    c.line("frobnicate")
    c.expect("What?\r\n> ")
    c.line("nf")
    c.expect("NF text\r\n> ")
    # The notify_fail message does not survive into the next command.
    c.line("frobnicate")
    c.expect("What?\r\n> ")
    c.line("nff")
    c.expect("NF func\r\n> ")
    c.line("nff")
    c.expect("NF func\r\n> ")
    c.close()


def test_process_input_rewrites_and_write_prompt():
    c = user()
    c.line("hi")
    c.expect("ECHO[rewritten]\r\n> ")
    c.line("name prompty")
    c.expect("NAME prompty\r\nPROMPT> ")
    c.line("echo x")
    c.expect("ECHO[x]\r\nPROMPT> ")
    c.close()


def test_verb_forms_and_order():
    c = user()
    c.line("'hello there")
    c.expect("QUOTE[hello there][hello]")
    c.line("' spaced")
    c.expect("QUOTE[ spaced][]")
    c.line("look at box")
    c.expect("SHORT[look][at box]")
    c.line("lo")
    c.expect("SHORT[lo][<none>]")
    # Newest sentence first; a zero answer lets the older one try.
    c.line("order one")
    c.expect("NEWER[one]")
    c.line("order pass")
    c.expect("OLDER[pass]")
    # A verb that removes an action and then answers 0 is an error.
    c.line("rmfail")
    c.expect("> ")
    c.line("cmds")
    c.expect("CMDS[")
    got = c.expect("]\r\n")
    # Newest first: the verb, and the function name of a named sentence.
    n, verb, fun = got.rstrip("]\r\n").split("][")
    assert int(n) > 10 and fun == "do_" + verb, got
    c.line("viacommand")
    c.expect("ECHO[inner]")
    c.expect("What?")
    c.expect("COST[1][0]")
    c.close()
    assert "Illegal to call remove_action()" in d.output(), d.output()[-2000:]


def test_input_to_with_echo_off_and_escape():
    c = user()
    c.line("ask")
    c.expect_raw(b"Secret: ")
    c.expect_raw(bytes([IAC, WILL, 1]))
    # A '!' line runs as a command and leaves the input_to waiting.
    c.line("!echo escaped")
    got = c.expect("ECHO[escaped]")
    assert bytes([IAC, WONT, 1]) not in c.raw, c.raw   # echo stays off
    c.line("hunter2")
    c.expect_raw(bytes([IAC, WONT, 1]))
    c.expect("GOT[hunter2][x1]")
    c.line("echo after")
    c.expect("ECHO[after]")
    c.close()


def test_get_char_delivers_single_characters():
    c = user()
    c.line("keys")
    c.expect_raw(bytes([IAC, WILL, 3]))    # character mode asked for
    c.send(b"ab")
    c.expect("CHAR[a]")
    c.expect("CHAR[b]")
    c.send(b"\x7f")
    c.expect("CHAR[]")
    c.send(b"q")
    c.expect_raw(bytes([IAC, WONT, 3]))    # back to line mode before the call
    c.expect("CHAR[q]")
    c.line("echo lines again")
    c.expect("ECHO[lines again]")
    c.close()


def test_snoop_sees_input_and_output_but_not_secrets():
    a = user("alice")
    b = user("bob")
    a.line("snoop bob")
    a.expect("SNOOP ON")
    b.line("snoop alice")
    b.expect("SNOOP REFUSED")     # bob would watch himself through alice
    b.line("echo watched")
    b.expect("ECHO[watched]")
    a.expect("%echo watched")
    a.expect("%")
    a.expect("ECHO[watched]")
    b.line("ask")
    b.expect("Secret: ")
    b.line("topsecret")
    b.expect("GOT[topsecret]")
    a.expect("GOT[topsecret]")
    assert b"%topsecret" not in a.raw, a.raw
    a.line("snoop")
    a.expect("SNOOP OFF")
    a.close()
    b.close()


def test_net_dead_when_a_client_drops():
    a = user("carol")
    b = user("dave")
    b.close()
    a.expect("NETDEAD[dave]")
    a.line("echo fine")
    a.expect("ECHO[fine]")
    a.close()


def test_client_disconnecting_mid_output():
    a = user("erin")
    b = user("frank")
    b.line("spam")
    b.close()
    a.expect("NETDEAD[frank]")
    a.line("echo ok")
    a.expect("ECHO[ok]")
    a.close()
    assert d.alive()


try:
    run([test_verbs_and_failure_messages, test_process_input_rewrites_and_write_prompt, test_verb_forms_and_order, test_input_to_with_echo_off_and_escape,
         test_get_char_delivers_single_characters, test_snoop_sees_input_and_output_but_not_secrets,
         test_net_dead_when_a_client_drops, test_client_disconnecting_mid_output], d)
finally:
    d.stop()
