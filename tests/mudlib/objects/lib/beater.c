// Counts its heart beats; can stop others, itself or error out.
int beats;
object stop_other;
int mode;   // 1: destruct itself at the 2nd beat, 2: error at the 2nd beat
void start(int n) { set_heart_beat(n); }
void stop() { set_heart_beat(0); }
void set_stop_other(object ob) { stop_other = ob; }
void set_mode(int m) { mode = m; }
int query_beats() { return beats; }
int query_hb() { return query_heart_beat(); }
void heart_beat() {
    beats++;
    if (stop_other) {
        stop_other->stop();
        stop_other = 0;
    }
    if (beats == 2 && mode == 1)
        destruct(this_object());
    if (beats == 2 && mode == 2) {
        mixed *a = ({ });
        a[1] = 0;
    }
}
