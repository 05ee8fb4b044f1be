"""The bundled world's player commands over real connections: the
dispatch (case, prefixes, ' and :, directions), looking, items and
containers, talking (to an NPC too), tell to a lost link, the disguise
that shadows a body, help.  One driver for all of it."""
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


def test_names_are_lower_cased_at_the_prompt():
    admin = Player(d, "Alice")           # the first character: the administrator
    check(admin, [("score", "  Name:    Alice\r\n  Rank:    administrator\r\n")])
    admin.quit()
    again = Player(d, "ALICE", new=False)
    again.quit()


def test_dispatch():
    p = Player(d, "bob")
    check(p, [
        ("LOOK", "The village square\r\n", "  Exits: north, east and west.\r\n"),
        ("Look At Well", "Moss grows between the stones."),
        ("l at cobbles", "Grey and round"),
        ("examine WELL", "Moss grows"),
        ("exa cobble", "Grey and round"),
        ("look at dragon", "You see no dragon here."),
        ("examine", "Examine what?"),
        ("sc", "  Name:    Bob\r\n  Rank:    player\r\n"),
        ("SCORE", "  Rank:    player\r\n"),
        ("t", "\"t\" could be take, tell or title."),
        ("xyzzy", "What?"),
        ("XYZZY", "What?"),
        ("'hello there", "You say: hello there"),
        ("' spaced out", "You say: spaced out"),
        (":waves.", "Bob waves."),
        ("say", "Say what?"),
        ("emote", "Emote what?"),
        # Every way to walk where there is no exit says the same.
        ("up", "You cannot go up."),
        ("u", "You cannot go up."),
        ("go up", "You cannot go up."),
        ("GO UP", "You cannot go up."),
        ("go", "Go where?"),
        ("go sideways", "You cannot go sideways."),
        ("N", "A quiet garden"),
        ("s", "The village square"),
        ("go west", "The foot of the tower"),
        ("e", "The village square"),
        # Admin commands do not exist for a player, not even as prefixes.
        ("sh", "What?"),
        ("help", "Commands:\r\n", "  who                the players in the world\r\n",
         "Topics: building, commands, editing, npcs and rooms; help <topic> to read one.\r\n"),
        ("help say", "Usage: say <text>\r\n  speak to everyone in the room; or '<text>.\r\n"),
        ("help ../secure/master", "There is no help on that."),
        ("help nonsense", "There is no help on nonsense."),
    ])
    assert "As administrator" not in p.c.raw.decode("latin-1")
    assert b"What?\r\nWhat?" not in p.c.raw, p.c.raw
    # Topics are files of /help, read when asked.
    p.do("HELP Rooms", "A room inherits /std/room")
    p.quit()


def test_items_and_containers_and_the_npc():
    p = Player(d, "carol")
    check(p, [
        ("e", "The Crooked Lantern", "  Items: two pewter mugs.\r\n", "  Here:  Mara the innkeeper.\r\n"),
        ("look at mara", "A broad woman"),
        ("get mara", "You cannot take Mara the innkeeper."),
        ("get", "Get what?"),
        ("get spoon", "There is no spoon here."),
        ("GET MUG", "You take a pewter mug."),
        ("i", "You carry a pewter mug.\r\n"),
        ("look", "  Items: a pewter mug.\r\n"),
        ("say Hello, Mara!", "You say: Hello, Mara!", "Mara says: Welcome to the Crooked Lantern!"),
        ("'what about the cider?", "Mara says: The best cider this side of the hills."),
        ("drop mug", "You drop a pewter mug."),
        ("take tankard", "You take a pewter mug."),
        ("drop spoon", "You carry no spoon."),
        ("w", "The village square"),
        ("w", "The foot of the tower"),
        ("u", "The top of the tower", "  Items: a leather bag.\r\n"),
        ("get bag", "You take a leather bag."),
        ("put mug in bag", "You put a pewter mug in a leather bag."),
        ("look in bag", "It holds a pewter mug."),
        ("put mug in bag", "You carry no mug."),
        ("put bag in bag", "A leather bag cannot hold a leather bag."),
        ("put mug in hat", "You carry no mug."),
        ("put", "Put what in what?"),
        ("get mug from bag", "You take a pewter mug."),
        ("look at bag", "It is empty."),
        ("inventory", "You carry a pewter mug and a leather bag.\r\n"),
    ])
    p.quit()


def test_tell_and_who():
    a = Player(d, "dave")
    b = Player(d, "erin")
    check(a, [("tell erin psst", "You tell Erin: psst"),
              ("tell ERIN loud", "You tell Erin: loud"),
              ("tell zed hi", "No one called zed is here."),
              ("tell ../secure/master hi", "No one called ../secure/master is here."),
              ("tell erin", "Tell whom what?")])
    got = a.do("who", "2 players in the world.")
    assert "\r\nDave " in got and "\r\nErin " in got, got
    b.sees("Dave tells you: psst")
    b.sees("Dave tells you: loud")
    b.close()
    a.sees("Erin has lost the link.")
    check(a, [("tell erin are you there?", "Erin has lost the link and cannot hear you.")])
    a.quit()


def test_the_disguise_shadows_a_body():
    a = Player(d, "finn")
    b = Player(d, "gwen")
    a.sees("Gwen arrives.")
    check(a, [("n", "A quiet garden", "  Items: a feathered mask.\r\n"),
              ("get mask", "You take a feathered mask."),
              ("WEAR mask", "You put on the mask.  No one will know you.")])
    b.do("n", "A quiet garden", "  Here:  A masked stranger.\r\n")
    check(a, [("say who am I?", "You say: who am I?"),
              ("score", "  Name:    Finn\r\n")])          # the character is still Finn
    b.sees("A masked stranger says: who am I?")
    check(b, [("look at finn", "A stranger in a mask of green and gold feathers.")])
    check(a, [("unmask", "You take off the mask.")])
    b.sees("Finn takes off a feathered mask.")
    check(b, [("look", "  Here:  Finn.\r\n")])
    # Dropping the mask takes it off too.
    check(a, [("wear mask", "You put on the mask."), ("drop mask", "You drop a feathered mask.")])
    check(b, [("look", "  Items: a feathered mask.\r\n", "  Here:  Finn.\r\n")])
    a.quit()
    b.quit()


try:
    run([test_names_are_lower_cased_at_the_prompt, test_dispatch,
         test_items_and_containers_and_the_npc, test_tell_and_who,
         test_the_disguise_shadows_a_body], d)
finally:
    d.stop()
