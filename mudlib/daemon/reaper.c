// reaper.c - logs out players idle too long (not the administrator) and
// saves and removes bodies whose link was lost long ago.  The times are
// in <world.h>.

#include <world.h>

void create() {
    call_out("reap", REAP_INTERVAL);
}

static void reap() {
    call_out("reap", REAP_INTERVAL);
    foreach (object body in children("/obj/player")) {
        int dead;
        if (!body || !body->query_name())
            continue;
        dead = body->query_link_dead();
        if (dead && dead > LINK_DEAD_TIMEOUT) {
            log_line("reaper: " + body->query_name() + " was link-dead for " +
                     idle_text(dead) + ": saved and removed\n");
            body->quit("", "fades away");
        } else if (!dead && interactive(body) && !body->query_admin() &&
                   query_idle(body) > IDLE_TIMEOUT) {
            log_line("reaper: " + body->query_name() + " idle for " +
                     idle_text(query_idle(body)) + ": logged out\n");
            body->quit("You have been idle too long: you are logged out.  Goodbye, " +
                       body->cap() + ".\n", "is gone, idle too long");
        }
    }
}
