// mem [thing]: the memory the world takes, or one object.
inherit "/std/admin_command";

string query_usage() { return "mem [thing]"; }
string query_summary() { return "memory of the world, or of one object"; }

int do_command(string arg) {
    object ob;
    if (!arg || trim(arg) == "") {
        printf("The world takes about %d bytes.\n", memory_info());
        return 1;
    }
    ob = find_thing(this_player(), arg);
    if (!ob) {
        notify_fail("There is no " + trim(arg) + " to measure.\n");
        return 0;
    }
    printf("%s takes about %d bytes.\n", file_name(ob), memory_info(ob));
    return 1;
}
