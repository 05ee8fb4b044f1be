// quit: leave the world, saved; you come back where you left.
inherit "/std/command";

string query_usage() { return "quit"; }
string query_summary() { return "leave the world; you come back where you left"; }

int do_command(string arg) {
    this_player()->quit();
    return 1;
}
