// mara.c - an NPC: she chats while players are near and answers a few
// words said in her room.
inherit "/std/npc";

void create() {
    ::create();
    set_name("mara");
    set_ids(({ "innkeeper", "woman" }));
    set_short("Mara the innkeeper");
    set_long("A broad woman with flour on her sleeves and a quick smile.\n");
    set_chats(10, ({ "Mara wipes a tankard with her apron.",
                     "Mara hums a tune from the hills.",
                     "Mara says: Mind the third bench, it wobbles." }));
    add_reply("hello", "Mara says: Welcome to the Crooked Lantern!");
    add_reply("hi", "Mara says: Welcome to the Crooked Lantern!");
    add_reply("cider", "Mara says: The best cider this side of the hills.");
    add_reply("tower", "Mara says: Climb it at dusk; the view is worth the stairs.");
}
