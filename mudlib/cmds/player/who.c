// who: the players in the world, with their rank, idle time and room.
inherit "/std/command";

string query_usage() { return "who"; }
string query_summary() { return "the players in the world"; }

#define WHO_ROW "%-30.30s %-5s %5s  %s\n"

int do_command(string arg) {
    int count = 0;
    printf(WHO_ROW, "Name", "Rank", "Idle", "Where");
    printf("%'-'72s\n", "");
    foreach (object u in users()) {
        string n = u->query_name();
        string t;
        object env;
        if (!n)
            continue;
        t = u->query_title();
        env = environment(u);
        printf(WHO_ROW, cap_name(n) + (t ? " " + t : ""),
               u->query_admin() ? "admin" : "", idle_text(query_idle(u)),
               env ? env->query_short() : "nowhere");
        count++;
    }
    printf("%d %s in the world.\n", count, count == 1 ? "player" : "players");
    return 1;
}
