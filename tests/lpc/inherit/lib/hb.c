/* Counts heart_beat() calls in a global that get_beats() reads back. */
int beats;
void heart_beat() { beats++; }
int get_beats() { return beats; }
