// people: every character in the world with its address, idle time and
// room; link-dead bodies too.
inherit "/std/admin_command";

string query_usage() { return "people"; }
string query_summary() { return "who, with addresses and idle times"; }

#define ROW "%-12.12s %-15.15s %6s %6s  %s\n"

int do_command(string arg) {
    int count = 0;
    printf(ROW, "Name", "Address", "Idle", "Dead", "Where");
    printf("%'-'72s\n", "");
    foreach (object body in children("/obj/player")) {
        string n;
        object env;
        int dead;
        if (!body || !(n = body->query_name()))
            continue;
        env = environment(body);
        dead = body->query_link_dead();
        printf(ROW, cap_name(n) + (body->query_admin() ? "*" : ""),
               interactive(body) ? query_ip_number(body) : "-",
               interactive(body) ? idle_text(query_idle(body)) : "-",
               dead ? idle_text(dead) : "-",
               env ? file_name(env) : "nowhere");
        count++;
    }
    printf("%d %s; * administers.\n", count, count == 1 ? "character" : "characters");
    return 1;
}
