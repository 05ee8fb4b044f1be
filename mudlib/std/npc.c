// npc.c - a character the world plays: it chats now and then while a
// player is near and answers words said in its room.
//
//     inherit "/std/npc";
//     void create() {
//         set_name("mara");
//         set_short("Mara the innkeeper");
//         set_long("A broad woman with flour on her sleeves.\n");
//         set_chats(20, ({ "Mara wipes a tankard.", "Mara hums." }));
//         add_reply("cider", "Mara says: The best cider this side of the hills.");
//     }
//
// The heart beat runs only while a player is in the room: init() starts
// it when one arrives, and it stops itself when none is left.

inherit "/std/living";

static int chat_chance;          // percent per heart beat
static string *chats = ({ });
static mapping replies = ([ ]);  // word said -> what the NPC does

void set_chats(int chance, string *lines) {
    chat_chance = chance;
    chats = lines;
}

void add_reply(string word, string line) { replies[word] = line; }

void create() {
    enable_commands();
}

void init() {
    if (this_player() && interactive(this_player()) && chat_chance)
        set_heart_beat(1);
}

// 1 when a player is in the same room.
int player_near() {
    object env = environment();
    if (!env)
        return 0;
    foreach (object ob in all_inventory(env))
        if (interactive(ob))
            return 1;
    return 0;
}

void heart_beat() {
    if (!player_near()) {
        set_heart_beat(0);
        return;
    }
    if (sizeof(chats) && random(100) < chat_chance)
        tell_room(environment(), chats[random(sizeof(chats))] + "\n");
}

// Answers the first word it knows in what was said (the say command
// calls it after the speaker saw its own words).
void heard(object speaker, string text) {
    string *words;
    if (!text || !environment())
        return;
    words = explode_words(lower_text(text));
    foreach (string w in words)
        if (replies[w]) {
            tell_room(environment(), replies[w] + "\n");
            return;
        }
}
