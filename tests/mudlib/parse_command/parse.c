// parse_command: the pattern language, numbers, plurals, adjectives and
// the values stored into the caller's variables.
#include "/include/test.h"
#include "/sockets/lib/eq.h"

#define ITEM "/parse_command/lib/item"

// A 0 for the plurals makes the driver derive them from the ids; a 0 for the adjectives means that
// there are none.
object item(string *ids, mixed plurals, mixed adjectives) {
    object ob = clone_object(ITEM);
    ob->setup(ids, plurals, adjectives);
    return ob;
}

object sword, troll, knife;
object *all;

// Builds fresh objects for each test that calls it, so question counters and trouble settings do
// not carry over. Only the sword names its plural itself; the other two depend on derived ones.
void make() {
    sword = item(({ "sword", "blade" }), ({ "swords" }), ({ "sharp" }));
    troll = item(({ "troll" }), 0, ({ "big", "green" }));
    knife = item(({ "knife" }), 0, 0);
    all = ({ sword, troll, knife });
}

mixed test_get_object() {
    mixed x;
    make();
    EQ(parse_command("get sword", all, "'get' %o", x), 1);
    EQ(x, sword);
    EQ(parse_command("get sharp blade", all, "'get' %o", x), 1);
    EQ(x, sword);
    // A recognisable value is stored first, so that an unwanted write by the failing parse would
    // show.
    x = "old";
    EQ(parse_command("get lamp", all, "'get' %o", x), 0);
    EQ(x, "old");   // no value: the variable keeps its content
    // The slashes separate alternatives, and any one of the three words satisfies this single
    // element.
    EQ(parse_command("take sword", all, "'get' / 'take' / 'grab' %o", x), 1);
    EQ(x, sword);
    return 1;
}

mixed test_free_text_backtracks() {
    mixed a, b;
    make();
    // Free text takes in words until the element after it matches. Here it passes over "hit big
    // troll" and stops at "with".
    EQ(parse_command("hit big troll with sword", all, "%s 'with' %o", a, b), 1);
    EQ(a, "hit big troll");
    EQ(b, sword);
    EQ(parse_command("hit big troll with sword", all, "'hit' %s 'with' %o", a, b), 1);
    EQ(a, "big troll");
    EQ(b, sword);
    // Free text may be empty: 'with' matches straight after "say", so a becomes "".
    EQ(parse_command("say with sword", all, "'say' %s 'with' %o", a, b), 1);
    EQ(a, "");
    // free text ends at the first place where the next element matches;
    // what follows is not tried again at a later place
    EQ(parse_command("say with with sword", all, "'say' %s 'with' %o", a, b), 0);
    EQ(parse_command("say hello there", all, "'say' %s", a), 1);
    EQ(a, "hello there");
    // At the end of the pattern free text also accepts that no words are left.
    EQ(parse_command("say", all, "'say' %s", a), 1);
    EQ(a, "");
    EQ(parse_command("hit troll", all, "%s 'with' %o", a, b), 0);
    return 1;
}

// %i stores an array whose first element is a number, followed by the matching objects. The number
// is 0 for "all" or a bare plural, positive for a count and negative for an ordinal. The parser
// does not pick out the objects meant by it; that is left to the caller.
mixed test_all_and_counts() {
    mixed x;
    object s2, s3;
    make();
    EQ(parse_command("get all", all, "'get' %i", x), 1);
    EQ(listing(x), listing(({ 0, sword, troll, knife })));
    s2 = item(({ "sword" }), ({ "swords" }), 0);
    s3 = item(({ "sword" }), 0, 0);
    // "second" is stored as -2, and both swords are listed, not just the second one.
    EQ(parse_command("get second sword", ({ sword, s2, troll }), "'get' %i", x), 1);
    EQ(listing(x), listing(({ -2, sword, s2 })));
    // s3 names no plural of its own, so "swords" has to be derived from its id for it to be among
    // the three.
    EQ(parse_command("get 3 swords", ({ sword, s2, s3, troll }), "'get' %i", x), 1);
    EQ(listing(x), listing(({ 3, sword, s2, s3 })));
    // The count is not compared with how many objects match: 21 is stored although there is one
    // sword.
    EQ(parse_command("get twentyone swords", ({ sword, knife }), "'get' %i", x), 1);
    EQ(x[0], 21);
    EQ(parse_command("get twentieth sword", ({ sword }), "'get' %i", x), 1);
    EQ(x[0], -20);
    EQ(parse_command("get swords", ({ sword, knife }), "'get' %i", x), 1);
    EQ(listing(x), listing(({ 0, sword })));   // a plural name counts 0
    // A bare singular counts as 1, unlike the bare plural above.
    EQ(parse_command("get sword", ({ sword, knife }), "'get' %i", x), 1);
    EQ(listing(x), listing(({ 1, sword })));
    EQ(parse_command("get all swords", ({ sword, knife }), "'get' %i", x), 1);
    EQ(listing(x), listing(({ 0, sword })));
    // a number asking for several matches plural names only
    EQ(parse_command("get 2 sword", ({ sword }), "'get' %i", x), 0);
    return 1;
}

mixed test_numbers() {
    mixed x;
    // Each word belongs to the number at the same index in want. Digits are read up to the first
    // other character, so "12abc" gives 12; "all" is 0, and ordinals are negative.
    string *words = ({ "0", "7", "12abc", "one", "nineteen", "twenty", "ninetynine", "all",
                       "first", "tenth", "eleventh", "twentyfirst", "ninetieth" });
    int *want = ({ 0, 7, 12, 1, 19, 20, 99, 0, -1, -10, -11, -21, -90 });
    for (int i = 0; i < count(words); i++) {
        if (parse_command("n " + words[i], ({ }), "'n' %d", x) != 1)
            return words[i] + " is no number";
        if (x != want[i])
            return words[i] + " gave " + x;
    }
    // A sign, a hyphen inside a number word, and words outside the known number words are all
    // refused.
    foreach (string w in ({ "-3", "twenty-one", "hundred", "once" }))
        if (parse_command("n " + w, ({ }), "'n' %d", x) != 0)
            return w + " gave " + x;
    return 1;
}

// No item gives plurals of its own, so a match shows that the driver derived the expected form. In
// "bottle of wine" the word before "of" changes, and in "red hat" the last word does.
mixed test_derived_plurals() {
    mixed x;
    string *names = ({ "knife", "leaf", "box", "church", "bush", "glass", "fly", "day", "soliloquy",
                       "tooth", "mouse", "goose", "cat", "bottle of wine", "red hat", "fox" });
    string *plural = ({ "knives", "leaves", "boxes", "churches", "bushes", "glasses", "flies", "days",
                        "soliloquies", "teeth", "mice", "geese", "cats", "bottles of wine", "red hats", "foxes" });
    for (int i = 0; i < count(names); i++) {
        object ob = item(({ names[i] }), 0, 0);
        if (parse_command("get " + plural[i], ({ ob }), "'get' %i", x) != 1)
            return names[i] + ": " + plural[i] + " does not match";
        // A plural stores 0 as its number, so x[0] shows that the name matched as a plural and not
        // as a singular.
        if (x[0] != 0 || x[1] != ob)
            return names[i] + " gave " + show(x);
    }
    return 1;
}

mixed test_adjectives() {
    mixed x;
    // One adjective of two words has to be typed whole and in this order, so neither "big" alone
    // nor "red big" fits.
    object s = item(({ "sword" }), 0, ({ "big red" }));
    EQ(parse_command("get big red sword", ({ s }), "'get' %o", x), 1);
    EQ(x, s);
    EQ(parse_command("get big sword", ({ s }), "'get' %o", x), 0);
    EQ(parse_command("get red big sword", ({ s }), "'get' %o", x), 0);
    make();
    // The troll lists big and green as separate adjectives, and several of them may stand before
    // the name.
    EQ(parse_command("get big green troll", all, "'get' %o", x), 1);
    EQ(x, troll);
    // An adjective has to belong to the object itself: green is the troll's, so it does not fit
    // the sword.
    EQ(parse_command("get green sword", all, "'get' %o", x), 0);
    return 1;
}

mixed test_words_optional_ignored_and_extra() {
    mixed a, b, c;
    make();
    // A word in square brackets is taken if it is there and skipped if it is not, so the same
    // pattern also accepts the command without it.
    EQ(parse_command("get the sword", all, "'get' [the] %o", a), 1);
    EQ(a, sword);
    EQ(parse_command("get sword", all, "'get' [the] %o", a), 1);
    // A bare word without quotes or brackets uses up no input, and the object that follows is
    // still found.
    EQ(parse_command("get sword", all, "'get' whatever %o", a), 1);
    EQ(a, sword);
    // Words left over after the last element make the whole parse fail.
    EQ(parse_command("get sword now", all, "'get' %o", a), 0);
    // every element but free text needs a word left, even an optional one
    EQ(parse_command("get sword", all, "'get' %o [now]", a), 0);
    EQ(parse_command("look", all, "'look' %s", a), 1);
    EQ(parse_command("say hi", all, "%w %w", a, b), 1);
    EQ(a + "," + b, "say,hi");
    // values beyond the last variable are dropped
    EQ(parse_command("say hi there", all, "%w %w %w", a), 1);
    EQ(a, "say");
    // An empty command fails even against free text, which accepts having no words left after an
    // earlier element. An empty pattern fails too.
    EQ(parse_command("", all, "%s", a), 0);
    EQ(parse_command("x", all, "", a), 0);
    c = "kept";
    // %p can take several words and stores the whole phrase as one string. With three values, c is
    // overwritten only because all elements before it matched.
    EQ(parse_command("put knife in front of troll", all, "'put' %o %p %o", a, b, c), 1);
    EQ(a, knife);
    EQ(b, "in front of");
    EQ(c, troll);
    // The objects are the same as above, so it is the word "under" that %p does not accept here.
    EQ(parse_command("put knife under troll", all, "'put' %o %p %o", a, b, c), 0);
    // Quoted words are compared with their case: "GET" fails where "get" succeeds.
    EQ(parse_command("GET sword", all, "'get' %O", a), 0);
    EQ(parse_command("get sword", all, "'get' %O", a), 1);
    return 1;
}

// %l stores two different shapes. A living candidate matched by its ids comes as an array with a
// count in front, while one found through its living name comes as the plain object, so callers
// have to handle both.
mixed test_livings() {
    mixed x;
    object b = clone_object("/parse_command/lib/being");
    b->setup("bertha", ({ "giantess" }));
    EQ(parse_command("kiss giantess", ({ b, sword }), "'kiss' %l", x), 1);
    EQ(listing(x), listing(({ 1, b })));
    // not a candidate: found by its living name
    EQ(parse_command("kiss bertha", ({ sword }), "'kiss' %l", x), 1);
    EQ(x, b);
    // The sword would match by name, but it is not living, so %l refuses it.
    EQ(parse_command("kiss sword", ({ sword }), "'kiss' %l", x), 0);
    return 1;
}

mixed test_object_candidates_and_laziness() {
    mixed x;
    object bag = item(({ "bag" }), 0, 0), coin = item(({ "coin" }), 0, 0), gem = item(({ "gem" }), 0, 0);
    coin->move_to(bag);
    gem->move_to(coin);
    // An object in place of the array stands for itself and everything inside it at any depth: the
    // gem is in the coin, which is in the bag.
    EQ(parse_command("get gem", bag, "'get' %o", x), 1);
    EQ(x, gem);
    // The bag itself is a candidate too, and comes before its contents.
    EQ(parse_command("get bag", bag, "'get' %o", x), 1);
    EQ(x, bag);
    // a pattern that fails early asks no object anything
    x = coin->query_calls();
    // The first word already fails, so the coin's counter must not have moved.
    EQ(parse_command("drop gem", bag, "'get' %o", x), 0);
    EQ(coin->query_calls(), x);
    // and each object is asked once per call
    EQ(parse_command("get gem and gem", bag, "'get' %o 'and' %o", x, x), 1);
    // One parse asks for ids, plural ids and adjectives, which makes three questions. The gem was
    // asked in the first parse and again in this one, where the two mentions share the answers, so
    // the total is 6. "get bag" stopped at the bag and did not reach the gem.
    EQ(gem->query_calls(), 6);
    // destructed candidates are passed over
    x = item(({ "gem" }), 0, 0);
    // The destructed item now reads as 0, so the array passed next begins with a 0 that the parser
    // has to skip.
    destruct(x);
    EQ(parse_command("get gem", ({ x, gem }), "'get' %o", x), 1);
    EQ(x, gem);
    return 1;
}

// The names come from functions in the objects, so a parse can be entered again or cut short by an
// error while it is under way. Neither may disturb the outer parse or leave anything behind for
// the next one.
mixed test_reentry_errors_and_bad_candidates() {
    mixed x, y;
    object nested = item(({ "nest" }), 0, 0), bad = item(({ "bad" }), 0, 0);
    make();
    nested->set_trouble(2);
    bad->set_trouble(1);
    // The item runs a parse of its own before giving its ids, and gives none if that fails. A
    // match therefore shows that the inner parse worked and that the outer one kept its place.
    EQ(parse_command("get nest", ({ nested }), "'get' %o", x), 1);
    EQ(x, nested);
    // an error inside an object's function unwinds the parse
    CHECK(catch(parse_command("get bad", ({ bad }), "'get' %o", x)));
    // and the next parse works from a clean state
    EQ(parse_command("get nest sword", ({ nested, sword }), "'get' %o %o", x, y), 1);
    EQ(y, sword);
    // Candidates of the wrong type raise an error and do not just give 0, and the same holds for a
    // pattern that is not a string.
    CHECK(catch(parse_command("get nest", "nest", "'get' %o", x)));
    CHECK(catch(parse_command("get nest", ({ nested }), 5, x)));
    return 1;
}

mixed test_shadows_answer_for_the_shadowed() {
    mixed x;
    object ob = item(({ "vase" }), 0, 0);
    // Matching once before the shadow is attached shows that the later failure comes from the
    // shadow.
    EQ(parse_command("get vase", ({ ob }), "'get' %o", x), 1);
    CHECK(clone_object("/parse_command/lib/disguise")->attach(ob));
    // The shadow replaces only the id list, and its answer hides the old one entirely, so the
    // object no longer answers to "vase".
    EQ(parse_command("get vase", ({ ob }), "'get' %o", x), 0);
    EQ(parse_command("get disguise", ({ ob }), "'get' %o", x), 1);
    // The value stored is the shadowed object and not the shadow that supplied the name.
    EQ(x, ob);
    return 1;
}
