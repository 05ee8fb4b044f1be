// Schedules many call_outs at once (an object holds at most 32000
// references, one per call_out made in it).
int ran;

void noop() { ran++; }
int query_ran() { return ran; }

// n call_outs of noop with the same delay; the handle of the last.
int many(int n, int delay) {
    int h;
    for (int i = 0; i < n; i++)
        h = call_out("noop", delay);
    return h;
}
