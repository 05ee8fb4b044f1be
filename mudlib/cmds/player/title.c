// title [text]: set the words after your name, or clear them.
inherit "/std/command";

string query_usage() { return "title [text]"; }
string query_summary() { return "set or clear your title"; }

int do_command(string text) {
    object me = this_player();
    if (!text || trim(text) == "") {
        me->set_title(0);
        write("Your title is cleared.\n");
    } else {
        me->set_title(text);
        printf("You are now %s %s.\n", me->cap(), me->query_title());
    }
    me->save_me();
    return 1;
}
