// A living thing.
inherit "/objects/lib/thing";
void create() { enable_commands(); }
