// The top of the diamond, also inheriting a leaf.
inherit "/arrays/lib/inh_left";
inherit "/arrays/lib/inh_right";
inherit "/arrays/lib/item";
