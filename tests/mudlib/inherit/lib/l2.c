/* Builds y from the inherited x, and extends the inherited f: 2 + 1 is 3. */
inherit "/inherit/lib/l1";

int y = x + 1;

int f() { return 2 + ::f(); }
int get_y() { return y; }
