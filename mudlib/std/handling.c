// handling.c - the commands that handle things, inherited by the
// player's body: get (from the room or out of a container), drop, give,
// put and inventory.  The player's words are matched with parse_command
// against the things within reach.

string cap();

// The things (not the living) in `where`.
object *things_in(object where) {
    // Since this array is what "get all" and "drop all" match against, leaving the living out
    // keeps people from being picked up or dropped.
    return filter(all_inventory(where), (: !living($1) :));
}

// The objects of a parse_command item group that are in `where`, as many
// as its count asks for: 0 all, n the first n, -n the n-th.
object *chosen(mixed *group, object where) {
    // The place is filtered before the count is applied, so "second mug" counts only the mugs in
    // `where`, not others that matched elsewhere in reach. The first test skips entries that are
    // 0.
    object *obs = filter(group[1..], (: $1 && environment($1) == $(where) :));
    int n = group[0];
    if (n == 0)
        return obs;
    // Asking for more than there are gives all there are: n = 3 with two mugs returns both.
    if (n > 0)
        return n >= sizeof(obs) ? obs : obs[0..n - 1];
    // An ordinal picks one by index: n = -2 gives obs[1], the second; with a single match the
    // result is empty.
    return -n <= sizeof(obs) ? ({ obs[-n - 1] }) : ({ });
}

// "a red apple, a mug and a bag".
string things_text(object *obs) {
    string text = "";
    // The first text gets no joint, the last gets " and ", those between get ", ". The test for i
    // == 0 comes first, so a single thing stands alone.
    for (int i = 0; i < sizeof(obs); i++)
        text += (i == 0 ? "" : i == sizeof(obs) - 1 ? " and " : ", ") + obs[i]->query_short();
    return text;
}

void move_all(object *obs, object where) {
    foreach (object ob in obs)
        ob->move_to(where);
}

// Answers 0 with notify_fail when the line names nothing to get, and 1 once it has written its own
// reply, even a refusal.
int do_get(string arg) {
    object env = environment(), from;
    mixed *group;
    object *obs;
    object *reach;
    if (!arg || !env) {
        notify_fail("Get what?\n");
        return 0;
    }
    reach = things_in(env) + things_in(this_object());
    // The loop walks the array as it stood at the start, so containers are opened one level deep:
    // what lies in a bag inside a chest is not added.
    foreach (object ob in reach)
        if (ob->query_container())
            reach += things_in(ob);
    // The longer pattern is tried first; a line without a container falls through to the plain
    // "get" below.
    if (parse_command("get " + arg, reach, "'get' %i 'from' / 'out' [of] %o", group, from)) {
        if (!from->query_container() || (environment(from) != env && environment(from) != this_object())) {
            write("You cannot take anything out of that.\n");
            return 1;
        }
        obs = chosen(group, from);
        if (!sizeof(obs)) {
            write("There is no such thing in " + from->query_short() + ".\n");
            return 1;
        }
        move_all(obs, this_object());
        write("You take " + things_text(obs) + " from " + from->query_short() + ".\n");
        say(cap() + " takes " + things_text(obs) + " from " + from->query_short() + ".\n");
        return 1;
    }
    // Reach also holds carried things and the contents of containers, so chosen() narrows the
    // match to what lies in the room itself.
    if (!parse_command("get " + arg, reach, "'get' %i", group) || !sizeof(obs = chosen(group, env))) {
        notify_fail("There is no " + arg + " here.\n");
        return 0;
    }
    move_all(obs, this_object());
    write("You take " + things_text(obs) + ".\n");
    say(cap() + " takes " + things_text(obs) + ".\n");
    return 1;
}

int do_drop(string arg) {
    mixed *group;
    object *obs;
    object env = environment();
    if (!arg || !env || !parse_command("drop " + arg, things_in(this_object()), "'drop' %i", group) ||
        !sizeof(obs = chosen(group, this_object()))) {
        notify_fail(arg ? "You carry no " + arg + ".\n" : "Drop what?\n");
        return 0;
    }
    move_all(obs, env);
    write("You drop " + things_text(obs) + ".\n");
    say(cap() + " drops " + things_text(obs) + ".\n");
    return 1;
}

int do_give(string arg) {
    mixed *group;
    mixed who;
    object *obs;
    object env = environment();
    object *people;
    if (!arg || !env) {
        notify_fail("Give what to whom?\n");
        return 0;
    }
    people = filter(all_inventory(env), (: living($1) && $1 != this_player() :));
    if (!parse_command("give " + arg, things_in(this_object()) + people, "'give' %i 'to' %l", group, who)) {
        notify_fail("Give what to whom?\n");
        return 0;
    }
    catch (who = who[1]);   // a group of livings, or one found by name
    // Someone found by name may be in another room, so the place is checked here.
    if (!who || environment(who) != env || who == this_object()) {
        write("There is nobody like that here.\n");
        return 1;
    }
    // The matched list included the people in the room; keeping only what this body carries drops
    // them from the group.
    obs = chosen(group, this_object());
    if (!sizeof(obs)) {
        write("You carry no such thing.\n");
        return 1;
    }
    move_all(obs, who);
    write("You give " + things_text(obs) + " to " + cap_name(who->query_name()) + ".\n");
    tell_object(who, cap() + " gives you " + things_text(obs) + ".\n");
    return 1;
}

int do_put(string arg) {
    mixed *group;
    object into;
    object *obs;
    object env = environment();
    // The room's things are included so that a chest standing there can be the target; chosen()
    // still limits what is put to carried things.
    if (!arg || !env || !parse_command("put " + arg, things_in(this_object()) + things_in(env),
                                       "'put' %i 'in' / 'into' %o", group, into)) {
        notify_fail("Put what into what?\n");
        return 0;
    }
    if (!into->query_container()) {
        write("You cannot put anything into " + into->query_short() + ".\n");
        return 1;
    }
    // "put all in bag" also matches a carried bag, which must not be moved into itself: with a
    // bag, a mug and an apple, the last two remain.
    obs = filter(chosen(group, this_object()), (: $1 != $(into) :));
    if (!sizeof(obs)) {
        write("You carry no such thing to put there.\n");
        return 1;
    }
    move_all(obs, into);
    write("You put " + things_text(obs) + " into " + into->query_short() + ".\n");
    say(cap() + " puts " + things_text(obs) + " into " + into->query_short() + ".\n");
    return 1;
}

void inventory() {
    // Only the top level is listed; what lies inside a carried bag does not show here.
    object *obs = things_in(this_object());
    write(sizeof(obs) ? "You carry " + things_text(obs) + ".\n" : "You carry nothing.\n");
}
