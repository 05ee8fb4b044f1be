// Tries to destruct another object from move_or_destruct.
inherit "/objects/lib/thing";
object victim;
void set_victim(object v) { victim = v; }
void move_or_destruct(object dest) {
    mixed err = catch(destruct(victim));
    "/objects/lib/log"->add(err ? err : "no error");
}
