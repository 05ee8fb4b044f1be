// shutdown [seconds|now|cancel]: end the world after a countdown (60
// seconds unless told otherwise), announced to everyone.
inherit "/std/admin_command";

string query_usage() { return "shutdown [secs]"; }
string query_summary() { return "end the world after a countdown; now, or cancel"; }

#define SHUTDOWN_D "/daemon/shutdown"

int do_command(string arg) {
    int secs = 60;
    arg = arg ? trim(arg) : "";
    if (arg == "cancel") {
        if (SHUTDOWN_D->cancel())
            write("The shutdown is cancelled.\n");
        else
            write("No shutdown is under way.\n");
        return 1;
    }
    if (arg == "now")
        secs = 0;
    else if (arg != "" && (sscanf(arg, "%d", secs) != 1 || secs < 0 || secs > 86400)) {
        notify_fail("Usage: shutdown [seconds|now|cancel]\n");
        return 0;
    }
    SHUTDOWN_D->start(secs);
    return 1;
}
