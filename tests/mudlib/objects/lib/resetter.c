// Logs its resets and clean_ups; mode picks the clean_up answer:
// 0 answers 0, 1 answers 1, 2 destructs itself.
#define LOG "/objects/lib/log"
string name = "r";
int mode, resets;
void set_name(string n) { name = n; }
void set_mode(int m) { mode = m; }
void touch() { }
int query_resets() { return resets; }
void reset() { resets++; LOG->add("reset:" + name); }
int clean_up(int arg) {
    LOG->add("cu:" + name + ":" + arg);
    if (mode == 2)
        destruct(this_object());
    return mode;
}
