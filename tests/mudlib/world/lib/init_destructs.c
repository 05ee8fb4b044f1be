// Destructs itself when its init() runs.
inherit "/world/lib/thing";
void init() { destruct(this_object()); }
