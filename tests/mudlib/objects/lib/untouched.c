// A resetter that nothing calls after create().
inherit "/objects/lib/resetter";
void create() { set_name("untouched"); set_mode(1); }
