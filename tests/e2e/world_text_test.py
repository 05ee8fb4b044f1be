"""The bundled default world's text for players: colour that each player
turns on or off (and that typed text cannot switch for others), and
things in rooms and in hands counted in words."""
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


def test_counted_things():
    c = new_player("carol", "pw1234")
    c.line("east")
    c.expect("The Crooked Lantern\r\n")
    c.expect("  Exits: west.\r\n  Items: two pewter mugs.\r\n")
    c.line("get mug")
    c.expect("You take a pewter mug.")
    c.line("look")
    c.expect("  Items: a pewter mug.\r\n")
    c.line("get   mug")
    c.expect("You take a pewter mug.")
    c.line("look")
    got = c.expect("Here:")
    assert "Items:" not in got, got
    c.line("i")
    c.expect("You carry two pewter mugs.")
    c.line("drop mug")
    c.expect("You drop a pewter mug.")
    c.line("inventory")
    c.expect("You carry a pewter mug.")
    c.line("quit")
    c.close()


run([test_colour_per_player, test_counted_things], d)
