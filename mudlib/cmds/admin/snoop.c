// snoop [who]: watch what a player types and reads, or stop.
inherit "/std/admin_command";

string query_usage() { return "snoop [who]"; }
string query_summary() { return "watch a player, or stop"; }

int do_command(string who) {
    object me = this_player(), target;
    if (!who || trim(who) == "") {
        snoop(me);
        write("You stop snooping.\n");
        return 1;
    }
    target = find_body(who);
    if (!target || !interactive(target) || !snoop(me, target)) {
        write("You cannot snoop " + who + ".\n");
        return 1;
    }
    write("You are snooping " + target->cap() + ".\n");
    return 1;
}
