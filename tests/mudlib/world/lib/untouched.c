// A resetter that nothing calls after create().
inherit "/world/lib/resetter";
void create() { set_name("untouched"); set_mode(1); }
