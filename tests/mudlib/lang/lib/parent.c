/* Prefixes the inherited level() with its own name, giving "parent>grand". */
inherit "/lang/lib/grand";

string level() { return "parent>" + ::level(); }
