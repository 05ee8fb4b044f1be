// Preloaded: counts its heart beats from the start of the backend.
int beats;
void create() { set_heart_beat(1); }
void heart_beat() { beats++; }
int query_beats() { return beats; }
