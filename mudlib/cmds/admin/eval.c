// eval <expression>: work out one LPC expression and show its value,
// e.g. eval sizeof(users()) or eval find_player("bob")->query_title().
inherit "/std/admin_command";

string query_usage() { return "eval <expression>"; }
string query_summary() { return "work out one LPC expression"; }

int do_command(string arg) {
    mixed *result;
    if (!arg || trim(arg) == "") {
        notify_fail("Eval what?\n");
        return 0;
    }
    result = "/secure/eval"->run(arg);
    if (!result)
        return 0;
    if (result[0])
        write("Error: " + result[0]);
    else
        printf("Result: %O\n", result[1]);
    return 1;
}
