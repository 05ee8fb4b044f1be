// Schedules call_outs on request and logs them as they run.
#define LOG "/objects/lib/log"
int ticks;
function done;

int later(string name, int delay) { return call_out("ran", delay, name); }
void ran(string name) { LOG->add(name); }
int find(mixed what) { return find_call_out(what); }
int remove(mixed what) { return remove_call_out(what); }
int remove_all() { return remove_call_out(); }

// Counts seconds with a call_out of delay 1 that reschedules itself.
void start_ticking() { call_out("tick", 1); }
// Each run schedules the next one, so the chain goes on until stop() removes the pending call.
void tick() { ticks++; call_out("tick", 1); }
int query_ticks() { return ticks; }
void stop() { remove_call_out("tick"); }

// Reschedules itself with no delay n times.
int runs;
int seen_left;
// With n = 5, as again_start() passes it, the function runs five times and the fifth run schedules
// nothing. The counter is not set back, so a later start on the same object runs just once.
void again(int n) {
    runs++;
    if (runs < n) {
        call_out("again", 0, n);
        seen_left = find_call_out("again");
    }
}
int query_runs() { return runs; }
int query_seen_left() { return seen_left; }

// An object destructed while the call was pending reads as 0 here, which logs "0:" and the number.
void with_arg(object ob, int n) { LOG->add((ob ? "ob" : "0") + ":" + n); }
void fail_now() { throw("call_out failure\n"); }
void again_start() { call_out("again", 0, 5); }
void schedule_with_arg(object ob, int n, int delay) { call_out("with_arg", delay, ob, n); }
void fail_later() { call_out("fail_with_error", 1); }
// Index 3 of an empty array is out of bounds, so this raises a runtime error by way of the driver
// and not through throw().
void error_now() { mixed *a = ({ }); a[3] = 1; }
void fail_with_error() { error_now(); }
void log_player() {
    object tp = this_player();
    LOG->add(tp ? (tp == this_object() ? "self" : "other") : "none");
}
int later_player(int delay) { return call_out("log_player", delay); }
void make_living() { enable_commands(); }
