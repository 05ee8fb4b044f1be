// pluralize, query_num, base_name and crc32.
#include "/include/test.h"

// Compares word, number, object name and checksum efuns with fixed answers. The two table tests
// stop at the first wrong row and call the efun again to build the message, so the text shows the
// result of that second call. The base_name test needs a clone and a loaded object as well as
// plain strings, and destructs its clone at the end.
mixed test_pluralize() {
    // Each row is input and wanted plural. A leading article goes, in either case, but only with a
    // blank after it: "a " leaves nothing and gives "s", while "a" alone is a word and gives "as".
    // With " of " the word before it changes, as in "pairs of boots". Capitals matter unevenly:
    // BOX gets "es" like box, but CHURCH gets only "s".
    mixed *cases = ({
        ({ "a sword", "swords" }), ({ "a pair of boots", "pairs of boots" }),
        ({ "mouse", "mice" }), ({ "box", "boxes" }), ({ "fly", "flies" }),
        ({ "day", "days" }), ({ "sheep", "sheep" }), ({ "fireman", "firemen" }),
        ({ "an apple", "apples" }), ({ "An orc", "orcs" }), ({ "A Dwarf", "Dwarves" }),
        ({ "are", "is" }), ({ "bus", "buses" }), ({ "child", "children" }),
        ({ "cliff", "cliffs" }), ({ "datum", "data" }), ({ "die", "dice" }),
        ({ "deer", "deer" }), ({ "do", "does" }), ({ "dynamo", "dynamos" }),
        ({ "foot", "feet" }), ({ "fish", "fish" }), ({ "forum", "fora" }),
        ({ "fife", "fifes" }), ({ "goose", "geese" }), ({ "go", "goes" }),
        ({ "gum", "gums" }), ({ "giraffe", "giraffes" }), ({ "human", "humans" }),
        ({ "have", "has" }), ({ "index", "indices" }), ({ "louse", "lice" }),
        ({ "lotus", "lotuss" }), ({ "mackerel", "mackerel" }), ({ "moose", "moose" }),
        ({ "matrix", "matrices" }), ({ "ox", "oxen" }), ({ "pants", "pants" }),
        ({ "quaff", "quaffs" }), ({ "roof", "roofs" }), ({ "sniff", "sniffs" }),
        ({ "sphinx", "sphinges" }), ({ "staff", "staves" }), ({ "safe", "safes" }),
        ({ "shaman", "shamans" }), ({ "thief", "thieves" }), ({ "tooth", "teeth" }),
        ({ "talisman", "talismans" }), ({ "vax", "vaxen" }), ({ "virus", "viruses" }),
        ({ "was", "were" }),
        // exceptions ignore case and match whole words only
        ({ "MOUSE", "Mice" }), ({ "dormouse", "dormouses" }), ({ "big Foot", "big Feet" }),
        ({ "a mouser", "mousers" }),
        // ending rules
        ({ "knife", "knives" }), ({ "leaf", "leaves" }), ({ "cuff", "cuves" }),
        ({ "reef", "reefs" }), ({ "f", "ves" }), ({ "church", "churches" }),
        ({ "dish", "dishes" }), ({ "path", "paths" }), ({ "woman", "women" }),
        ({ "man", "men" }), ({ "potato", "potatoes" }), ({ "zoo", "zoos" }),
        ({ "o", "os" }), ({ "crisis", "crises" }), ({ "cactus", "cacti" }),
        ({ "gas", "gasses" }), ({ "lens", "lenses" }), ({ "s", "ses" }),
        ({ "fox", "foxes" }), ({ "boy", "boys" }), ({ "y", "ys" }),
        ({ "topaz", "topazzes" }), ({ "waltz", "waltzes" }), ({ "z", "zes" }),
        ({ "BOX", "BOXes" }), ({ "CHURCH", "CHURCHs" }),
        ({ "long sword of doom", "long swords of doom" }),
        ({ "a ", "s" }), ({ "a", "as" }),
    });
    foreach (mixed *c in cases)
        if (pluralize(c[0]) != c[1])
            return sprintf("pluralize(%O): got %O, wanted %O", c[0], pluralize(c[0]), c[1]);
    // An empty string gives the number 0, not an empty text, and the next check pins down the
    // type.
    CHECK_EQ(pluralize(""), 0);
    CHECK(intp(pluralize("")));
    return 1;
}

mixed test_query_num() {
    // Rows are number, limit and text. A limit of 0 means none; otherwise the limit itself is
    // still spelled out, so 3 with limit 3 is "three" but 5 with limit 3 is "many". Negative
    // numbers, and those above 99999, are "many" too.
    mixed *cases = ({
        ({ 0, 0, "zero" }), ({ 7, 0, "seven" }), ({ 13, 0, "thirteen" }),
        ({ 20, 0, "twenty" }), ({ 21, 0, "twenty-one" }), ({ 99, 0, "ninety-nine" }),
        ({ 100, 0, "one hundred" }), ({ 101, 0, "one hundred and one" }),
        ({ 110, 0, "one hundred and ten" }), ({ 1000, 0, "one thousand" }),
        ({ 1001, 0, "one thousand and one" }), ({ 1100, 0, "one thousand and one hundred" }),
        ({ 1101, 0, "one thousand, one hundred and one" }),
        ({ 20000, 0, "twenty thousand" }),
        ({ 99999, 0, "ninety-nine thousand, nine hundred and ninety-nine" }),
        ({ 100000, 0, "many" }), ({ -1, 0, "many" }), ({ 5, 3, "many" }),
        ({ 3, 3, "three" }), ({ 5, -2, "many" }),
    });
    foreach (mixed *c in cases)
        if (query_num(c[0], c[1]) != c[2])
            return sprintf("query_num(%O, %O): got %O, wanted %O", c[0], c[1], query_num(c[0], c[1]), c[2]);
    // Leaving out the limit works like passing 0.
    CHECK_EQ(query_num(42), "forty-two");
    return 1;
}

mixed test_base_name() {
    // A clone's file name ends in # and a number, which base_name must cut off.
    object ob = clone_object("/strings/lib/thing");
    CHECK_EQ(base_name("/obj/torch#12"), "/obj/torch");
    CHECK_EQ(base_name("obj/torch#12"), "obj/torch");
    CHECK_EQ(base_name("/obj/torch"), "/obj/torch");
    CHECK_EQ(base_name("#1"), "");
    CHECK_EQ(base_name(ob), "/strings/lib/thing");
    // With no argument the calling object is named.
    CHECK_EQ(base_name(), "/strings/words_and_names");
    CHECK_EQ(base_name(load_object("/strings/lib/thing")), "/strings/lib/thing");
    destruct(ob);
    return 1;
}

mixed test_crc32() {
    // The result is the bitwise complement of the usual CRC-32, as a signed 32-bit int. For "abc"
    // the usual value is 891568578, and its complement is -891568579; for an empty string 0
    // becomes -1.
    CHECK_EQ(crc32(""), -1);
    CHECK_EQ(crc32("abc"), -891568579);
    CHECK(crc32("abd") != crc32("abc"));
    return 1;
}
