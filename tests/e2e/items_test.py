"""The default world's things handled over real connections: get (by
name, adjective, number, ordinal, all, from a container), drop, put and
give between two players, with what the room and the inventory show."""
import sys
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
T = d.base + 1


def new_character(name):
    c = Client(T)
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    c.expect("Choose a password: ")
    c.line("pw" + name)
    c.expect("Type it again: ")
    c.line("pw" + name)
    c.expect("Exits:")
    c.expect("> ")
    return c


def cmd(c, line, *wanted):
    c.line(line)
    for w in wanted:
        c.expect(w)
    c.expect("> ")


def test_get_drop_put_and_give():
    a = new_character("carol")
    cmd(a, "north", "A quiet garden",
        "Items: a small leather bag, a green apple and a red apple.")
    cmd(a, "get pear", "There is no pear here.")
    cmd(a, "get red apple", "You take a red apple.")
    cmd(a, "get apple", "You take a green apple.")
    cmd(a, "i", "You carry a green apple and a red apple.")
    cmd(a, "look", "Items: a small leather bag.")
    cmd(a, "put red apple in bag", "You put a red apple into a small leather bag.")
    cmd(a, "put green apple into leather bag", "You put a green apple into a small leather bag.")
    cmd(a, "get apples from bag", "You take a green apple and a red apple from a small leather bag.")
    cmd(a, "drop second apple", "You drop a green apple.")
    cmd(a, "drop all", "You drop a red apple.")
    cmd(a, "i", "You carry nothing.")
    cmd(a, "get 2 apples", "You take a red apple and a green apple.")
    cmd(a, "drop apples", "You drop a green apple and a red apple.")
    cmd(a, "get all", "You take a red apple, a green apple and a small leather bag.")
    cmd(a, "drop sword", "You carry no sword.")
    b = new_character("dave")
    cmd(b, "north", "A quiet garden", "Here:")
    cmd(a, "give green apple to dave", "You give a green apple to Dave.")
    b.expect("Carol gives you a green apple.")
    cmd(b, "i", "You carry a green apple.")
    cmd(a, "give red apple to nobody", "Give what to whom?")
    cmd(a, "put bag in apple", "You cannot put anything into a red apple.")
    a.line("quit")
    a.expect("Goodbye, Carol.")
    b.line("quit")
    b.expect("Goodbye, Dave.")


run([test_get_drop_put_and_give], d)
