// uptime: how long the world has been running.
inherit "/std/admin_command";

string query_usage() { return "uptime"; }
string query_summary() { return "how long the world has run"; }

int do_command(string arg) {
    int up = uptime();
    printf("The world has been up for %d days, %d hours, %d minutes and %d seconds.\n",
           up / 86400, up / 3600 % 24, up / 60 % 60, up % 60);
    return 1;
}
