// String and number switches, the label 0 among the strings.
#pragma save_binary

string pick(mixed s) {
    switch (s) {
    case "apple": return "A";
    case "pear": return "P";
    case "zebra": return "Z";
    case 0: return "zero";
    case "": return "empty";
    case "mango\n": return "M";
    default: return "?";
    }
}

string number(int n) {
    switch (n) {
    case -5..-1: return "neg";
    case 0: return "0";
    case 7: return "7";
    case 10..20: return "teens";
    case 1000: return "k";
    default: return "d";
    }
}

string dense(int n) {
    switch (n) {
    case 1: return "a";
    case 2: return "b";
    case 3: return "c";
    case 5: return "e";
    default: return "-";
    }
}

mixed value() {
    string out = "";
    // The last element spells "apple" by joining two strings and has to pick "A" like the literal,
    // so this loop yields APZzeroemptyM?A.
    foreach (mixed s in ({ "apple", "pear", "zebra", 0, "", "mango\n", "kiwi", "app" + "le" }))
        out += pick(s);
    // Tests the values at the range edges: -6, 9 and 21 fall just outside and give "d".
    foreach (int n in ({ -6, -5, -1, 0, 7, 9, 10, 15, 20, 21, 1000 }))
        out += number(n) + ",";
    // 0, 4 and 6 have no label, so the loop adds "-abc-e-".
    for (int i = 0; i < 7; i++)
        out += dense(i);
    return out;
}
