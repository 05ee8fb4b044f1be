/* Names itself as its own parent, which the driver refuses. */
inherit "/objects/lib/self_inherit";
