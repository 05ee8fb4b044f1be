# A small text-adventure command loop: split a line into verb and
# argument, look the verb up, dispatch through a function value.
from bench_main import main

rooms = ["hall", "kitchen", "garden", "cellar"]
# exits[room][direction] is the target room + 1
exits = [{"north": 2}, {"south": 1, "east": 3}, {"west": 2, "down": 4}, {"up": 3}]
items = {}     # item -> room + 1, or -1 when carried
room = 0
carried = 0


def do_look(arg):
    return room + 1 + ord(rooms[room][0])


def do_go(direction):
    global room
    r = exits[room].get(direction, 0)
    if not r:
        return 0
    room = r - 1
    return 1


def do_take(what):
    global carried
    if items.get(what, 0) != room + 1:
        return 0
    items[what] = -1
    carried += 1
    return 2


def do_drop(what):
    global carried
    if items.get(what, 0) != -1:
        return 0
    items[what] = room + 1
    carried -= 1
    return 3


def do_say(msg):
    return ord(msg[0])


def do_inventory(arg):
    return carried


def run(n):
    global items, room, carried
    s = 0
    fails = 0
    commands = ["look", "go north", "take lamp", "go east", "take key",
                "drop lamp", "say hello there", "inventory", "go west",
                "go south", "xyzzy", "go up"]
    verbs = {"look": do_look, "go": do_go, "take": do_take,
             "drop": do_drop, "say": do_say, "inventory": do_inventory}
    items = {"lamp": 2, "key": 3}
    room = 0
    carried = 0
    for i in range(n):
        line = commands[i % 12]
        verb, sep, arg = line.partition(" ")
        if not sep:
            verb = line
            arg = ""
        f = verbs.get(verb)
        if not f:
            fails += 1
        else:
            s = (s + f(arg)) % 1000003
    return s * 31 + fails + room


main(run)
