// score: what is kept of your character.
inherit "/std/command";

string query_usage() { return "score"; }
string query_summary() { return "your character"; }

#define SCORE_ROW "  %-8s %s\n"

int do_command(string arg) {
    object me = this_player(), env = environment(me);
    string title = me->query_title();
    printf(SCORE_ROW, "Name:", me->cap() + (title ? " " + title : ""));
    printf(SCORE_ROW, "Rank:", me->query_admin() ? "administrator" : "player");
    printf(SCORE_ROW, "Visits:", sprintf("%d", me->query_logins()));
    printf(SCORE_ROW, "Where:", env ? env->query_short() : "nowhere");
    return 1;
}
