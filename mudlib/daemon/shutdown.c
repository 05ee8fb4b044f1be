// shutdown.c - the countdown to the end of the world: announced to
// everyone at the start, at each minute, at 30, 10 and 5 seconds; then
// everyone is saved and the driver stops.  Only the administrator's
// shutdown command starts or cancels it.

static int due;          // time() the world ends, 0 when no shutdown is under way
static string by;        // who asked for it

private int from_command() {
    object p = previous_object();
    return p && file_name(p) == "/cmds/admin/shutdown" &&
           MASTER_OB->valid_command(file_name(p), this_player());
}

// Tells every connected player.
void shout_all(string text) {
    foreach (object u in users())
        tell_object(u, text);
}

private void announce(int left) {
    shout_all(sprintf("The world ends in %d %s (%s).\n", left,
                      left == 1 ? "second" : "seconds", cap_name(by)));
}

private void finish() {
    due = 0;
    shout_all(cap_name(by) + " shuts the world down.\n");
    foreach (object body in children("/obj/player"))
        if (body && body->query_name())
            body->save_me();
    log_line("shutdown: by " + by + "\n");
    shutdown(0);
}

static void tick() {
    int left = due - time();
    if (!due)
        return;
    if (left <= 0) {
        finish();
        return;
    }
    announce(left);
    // Next at the whole minute below, then at 30, 10 and 5 seconds.
    if (left > 60)
        call_out("tick", (left - 1) % 60 + 1);
    else
        foreach (int mark in ({ 30, 10, 5, 0 }))
            if (left > mark) {
                call_out("tick", left - mark);
                break;
            }
}

void start(int secs) {
    if (!from_command())
        return;
    by = this_player()->query_name();
    remove_call_out("tick");
    if (secs <= 0) {
        finish();
        return;
    }
    due = time() + secs;
    tick();
}

int cancel() {
    if (!from_command() || !due)
        return 0;
    due = 0;
    remove_call_out("tick");
    shout_all("The shutdown is cancelled.\n");
    return 1;
}
