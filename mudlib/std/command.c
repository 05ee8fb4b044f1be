// command.c - what every command file inherits.  A command defines
//
//     string query_usage()   { return "say <text>"; }
//     string query_summary() { return "speak to everyone in the room"; }
//     int do_command(string arg) { ... return 1; }
//
// do_command runs with this_player() the body that typed it and `arg`
// the rest of the line (0 when there is none).  It answers 1 when done,
// or calls notify_fail("...\n") and answers 0.  main() asks the master
// first whether this command may run for that body: the administrator's
// commands run only for the administrator, whoever calls them.

string query_usage() { return 0; }
string query_summary() { return 0; }

int do_command(string arg) { return 0; }

int main(string arg) {
    object me = this_player();
    if (!me || !MASTER_OB->valid_command(file_name(this_object()), me))
        return 0;
    return do_command(arg);
}

// The body of the player called `who` that is in the world (connected or
// not), or 0.
object find_body(string who) {
    object ob;
    if (!who)
        return 0;
    who = lower_text(who);
    if (!valid_name(who))
        return 0;
    ob = find_player(who);
    if (!ob)
        ob = find_living(who);
    if (ob && file_name(ob)[0..11] != "/obj/player#")
        return 0;
    return ob;
}

// What `word` names near the player: something it carries, something or
// someone in its room, or 0.
object find_near(object me, string word) {
    object ob;
    if (!word || word == "")
        return 0;
    word = lower_text(word);
    if ((ob = present(word, me)))
        return ob;
    if (environment(me) && (ob = present(word, environment(me))))
        return ob;
    return 0;
}

// The things `text` names among `obs`: "mug", "pewter mug", "all",
// "two mugs", "second mug".  ({ }) when it names none of them, or more
// of them than there are.
object *find_items(string text, object *obs) {
    mixed x;
    int n;
    if (!text || !obs || !sizeof(obs))
        return ({ });
    text = lower_text(trim(text));
    if (text == "" || catch (n = parse_command(text, obs, "%i", x)) || !n
            || !arrayp(x) || sizeof(x) < 2)
        return ({ });
    n = x[0];
    x = x[1..];
    if (n < 0)
        return -n <= sizeof(x) ? ({ x[-n - 1] }) : ({ });
    if (n > 0)
        return n <= sizeof(x) ? x[0..n - 1] : ({ });
    return x;
}
