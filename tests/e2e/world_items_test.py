"""The bundled world's item commands over a real connection: get, take,
drop, put and give with the words the parser knows (all, counts,
ordinals, adjectives), in the tavern's mugs, the tower's bag and Mara."""
import sys
from e2e_lib import run
from world_lib import Player, start

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = start(DRIVER, WORLD, BASE)


def check(p, table):
    """Types each line and waits for each of its answers."""
    for line, *answers in table:
        p.do(line, *answers)
        p.prompt()


def test_get_drop_put_give():
    p = Player(d, "alice")           # the first character: the administrator
    watcher = Player(d, "bob")
    check(p, [
        ("e", "The Crooked Lantern", "  Items: two pewter mugs.\r\n"),
        ("get two mugs", "You take a pewter mug.\r\nYou take a pewter mug.\r\n"),
        ("i", "You carry two pewter mugs.\r\n"),
        ("get three mugs", "There is no three mugs here."),
        ("drop all", "You drop a pewter mug.\r\nYou drop a pewter mug.\r\n"),
        ("get second mug", "You take a pewter mug."),
        ("get pewter mug", "You take a pewter mug."),
        ("drop mugs", "You drop a pewter mug.\r\nYou drop a pewter mug.\r\n"),
        # all passes over Mara and the player; she alone is refused aloud
        ("get all", "You take a pewter mug.\r\nYou take a pewter mug.\r\n"),
        ("get all", "There is nothing here you can take."),
        ("get innkeeper", "You cannot take Mara the innkeeper."),
        ("give mug to mara", "You give a pewter mug to Mara the innkeeper."),
        ("give mug to nobody", "There is no nobody here to give things to."),
        ("give spoon to mara", "You carry no spoon."),
        ("give mug", "Give what to whom?"),
        ("i", "You carry a pewter mug.\r\n"),
        ("w", "The village square"),
        ("w", "The foot of the tower"),
        ("u", "The top of the tower", "  Items: a leather bag.\r\n"),
        ("get sack", "You take a leather bag."),
        ("put all in bag", "You put a pewter mug in a leather bag."),
        ("look in bag", "It holds a pewter mug."),
        ("get all from bag", "You take a pewter mug."),
        ("put mug in bag", "You put a pewter mug in a leather bag."),
        ("get mug from bag", "You take a pewter mug."),
        ("get mug from hat", "You see no hat to take things from."),
        ("drop all", "You drop a pewter mug.\r\nYou drop a leather bag.\r\n"),
    ])
    p.quit()
    watcher.quit()


def test_the_receiver_and_the_room_hear_a_gift():
    a = Player(d, "carol")
    b = Player(d, "dave")
    a.sees("Dave arrives.")
    # the first test left a mug on the top of the tower
    check(a, [("w", "The foot of the tower"), ("u", "The top of the tower")])
    check(b, [("w", "The foot of the tower"), ("u", "The top of the tower")])
    a.sees("Dave arrives.")
    check(a, [("get mug", "You take a pewter mug."),
              ("give mug to dave", "You give a pewter mug to Dave.")])
    b.sees("Carol takes a pewter mug.")
    b.sees("Carol gives you a pewter mug.")
    check(b, [("i", "You carry a pewter mug.\r\n")])
    a.quit()
    b.quit()


try:
    run([test_get_drop_put_give, test_the_receiver_and_the_room_hear_a_gift], d)
finally:
    d.stop()
