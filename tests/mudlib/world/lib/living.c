// A living thing.
inherit "/world/lib/thing";
void create() { enable_commands(); }
