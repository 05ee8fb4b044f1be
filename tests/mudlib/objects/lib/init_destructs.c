// Destructs itself when its init() runs.
inherit "/objects/lib/thing";
void init() { destruct(this_object()); }
