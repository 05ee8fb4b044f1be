// Inherits both parts and adds code and variables of its own.
inherit "/replace_program/lib/part_a";
inherit "/replace_program/lib/part_b";

int own = 9;
string own_text = "own";

void create() { b2 = "x"; }
string fown() { return "own"; }
void swap(string name) { replace_program(name); }
function pointer() { return (: fown :); }
mixed *swap_then_pointer(string name) {
    replace_program(name);
    return ({ catch((: fown :)) });
}
void attach(object ob) { shadow(ob, 1); }
