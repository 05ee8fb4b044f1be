// Inherits the base and defines only create: it could give up its code.
inherit "/object_info/lib/info_base";

void create() { base_count = 1; }
