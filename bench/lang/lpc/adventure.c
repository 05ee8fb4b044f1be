// A small text-adventure command loop: split a line into verb and
// argument, look the verb up, dispatch through a function pointer.
string *rooms = ({ "hall", "kitchen", "garden", "cellar" });
// exits[room][direction] is the target room + 1
mapping *exits = ({ ([ "north": 2 ]), ([ "south": 1, "east": 3 ]),
                    ([ "west": 2, "down": 4 ]), ([ "up": 3 ]) });
mapping items;      // item -> room + 1, or -1 when carried
int room, carried;
mapping verbs;

// The result mixes the room number with the character code of its name's first letter: in the
// hall, 0 + 1 + 104 gives 105.
int do_look(string arg) { return room + 1 + rooms[room][0]; }

int do_go(string dir) {
    // A direction with no exit reads as 0, so targets are stored one higher to keep the hall, room
    // 0, distinct from no exit.
    int r = exits[room][dir];
    if (!r)
        return 0;
    room = r - 1;
    return 1;
}

int do_take(string what) {
    // An unknown item also reads as 0, which room + 1 never equals.
    if (items[what] != room + 1)
        return 0;
    items[what] = -1;
    carried++;
    return 2;
}

int do_drop(string what) {
    if (items[what] != -1)
        return 0;
    items[what] = room + 1;
    carried--;
    return 3;
}

int do_say(string msg) { return msg[0]; }

int do_inventory(string arg) { return carried; }

mixed run(int n, object helper) {
    int s = 0, fails = 0;
    string *commands = ({ "look", "go north", "take lamp", "go east", "take key",
                          "drop lamp", "say hello there", "inventory", "go west",
                          "go south", "xyzzy", "go up" });
    verbs = ([ "look": (: do_look :), "go": (: do_go :), "take": (: do_take :),
               "drop": (: do_drop :), "say": (: do_say :), "inventory": (: do_inventory :) ]);
    // Globals outlive a call, so items, room and carried are set again to give repeated runs the
    // same result.
    items = ([ "lamp": 2, "key": 3 ]);
    room = 0;
    carried = 0;
    for (int i = 0; i < n; i++) {
        string line = commands[i % 12];
        string verb, arg;
        function f;
        // One-word lines such as "look" do not fill both parts; "say hello there" leaves "hello
        // there" in arg.
        if (sscanf(line, "%s %s", verb, arg) != 2) {
            verb = line;
            arg = "";
        }
        f = verbs[verb];
        if (!f)
            fails++;
        else
            s = (s + evaluate(f, arg)) % 1000003;
    }
    return s * 31 + fails + room;
}
