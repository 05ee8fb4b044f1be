/* Inherits chain9, so loading it needs every later link too. */
inherit "/world/lib/chain9";
