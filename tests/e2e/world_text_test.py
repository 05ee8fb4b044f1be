"""The bundled default world's text for players: colour that each player
turns on or off, things in rooms listed and counted in words, and the
get/drop commands whose arguments name one thing, a number of them, all of
them or a list."""
import sys

from e2e_lib import Client, Driver, run, IAC, WILL

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
T = d.base + 1
ESC = "\x1b"


def new_player(name, password):
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    c.expect("Choose a password: ")
    c.expect_raw(bytes([IAC, WILL, 1]))
    c.line(password)
    c.expect("Type it again: ")
    c.line(password)
    c.expect("Exits:")
    c.expect("> ")
    return c


def test_colour_per_player():
    a = new_player("alice", "s3cret")
    b = new_player("bob", "hunter2")
    a.expect("Bob arrives.")
    b.line("colour")
    b.expect("Colour is off.")
    b.line("colour on")
    b.expect("Colour is " + ESC + "[32mon" + ESC + "[0m.")
    b.line("look")
    b.expect(ESC + "[1mThe village square" + ESC + "[0m\r\nCobbles")
    # Alice sees Bob's words plainly, Bob sees Alice's in colour.
    a.line("say hello")
    a.expect("You say: hello\r\n")
    b.expect(ESC + "[36mAlice says: hello" + ESC + "[0m\r\n")
    b.line("say hi")
    got = a.expect("Bob says: hi\r\n")
    assert ESC not in got, got
    # Typed text cannot colour another screen.
    a.line("say %^RED%^boo")
    b.expect(ESC + "[36mAlice says: % ^RED% ^boo" + ESC + "[0m\r\n")
    a.line("title %^BLUE%^the Bold")
    a.expect("You are now Alice % ^BLUE% ^the Bold.")
    b.line("look")
    b.expect("  Here:  Alice % ^BLUE% ^the Bold.\r\n")
    a.line("tell bob psst")
    b.expect(ESC + "[35mAlice tells you: psst" + ESC + "[0m\r\n")
    a.line("look")
    got = a.expect("Exits:")
    assert ESC not in got and "%^" not in got, got
    b.line("colour sometimes")
    b.expect("Colour on or off?")
    # The choice is kept with the character.
    b.line("quit")
    b.expect("Goodbye, Bob.")
    assert b.closed()
    b = Client(T)
    b.expect("known? ")
    b.line("bob")
    b.expect("Password: ")
    b.line("hunter2")
    b.expect(ESC + "[1mThe village square" + ESC + "[0m\r\n")
    b.line("colour off")
    b.expect("Colour is off.")
    b.line("look")
    got = b.expect("Exits:")
    assert ESC not in got, got
    a.line("quit")
    b.line("quit")
    a.close()
    b.close()


def test_counted_things_and_taking_them():
    c = new_player("carol", "pw1234")
    c.line("north")
    c.expect("A quiet garden\r\n")
    c.expect("  Items: three apples and a red rose.\r\n  Exits: south.\r\n")
    c.line("get 2 apples")
    c.expect("You take two apples.")
    c.line("look")
    c.expect("  Items: an apple and a red rose.\r\n")
    c.line("get rose, the apple")
    c.expect("You take a red rose and an apple.")
    c.line("look")
    got = c.expect("Exits:")
    assert "Items:" not in got, got
    c.line("get apple")
    c.expect("There is nothing like that here.")
    c.line("i")
    c.expect("You carry three apples and a red rose.")
    c.line("drop all apples")
    c.expect("You drop three apples.")
    c.line("drop   an   apple")
    c.expect("You carry nothing like that.")
    c.line("drop all")
    c.expect("You drop a red rose.")
    c.line("inventory")
    c.expect("You carry nothing.")
    c.line("get")
    c.expect("Take what?")
    c.line("south")
    c.line("east")
    c.expect("  Items: two pewter mugs and a tallow candle.\r\n")
    c.line("quit")
    c.close()


run([test_colour_per_player, test_counted_things_and_taking_them], d)
