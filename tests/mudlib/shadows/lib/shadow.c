// A shadow that wraps the name of what it shadows with its tag.
string tag;
object target;
string *told = ({ });

object attach(object t, string s) {
    tag = s;
    target = t;
    return shadow(t, 1);
}

string name() { return tag + "(" + target->name() + ")"; }

mixed *stack_here() { return ({ call_stack(1), previous_object(), call_stack(3) }); }

string vanish() {
    destruct(this_object());
    return "gone";
}

void catch_tell(string s) { told += ({ tag + ":" + s }); }
string *query_told() { return told; }
void move_into(object where) { move_object(where); }
