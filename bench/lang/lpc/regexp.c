// regexp on single strings and on an array of strings: command-like
// lines tested against anchored, set and literal patterns.
string *verbs = ({ "take", "drop", "look", "give", "sell", "buy", "open", "read" });
string *things = ({ "coins", "sword", "lamp", "door", "book", "gold", "bread", "key" });
string *patterns = ({ "^[a-z]+ [0-9]+ [a-z]+$", "[0-9][0-9]* gold", "^(take|drop) ", "o[a-z]*k" });

mixed run(int n, object helper) {
    string *lines = ({});
    int check = 0;
    for (int k = 0; k < 16; k++)
        lines += ({ verbs[k % 8] + " " + (k * 7 % 40) + " " + things[(k * 3) % 8] });
    lines += ({ "look at the old book", "read the book" });
    for (int k = 0; k < n; k++) {
        check = (check + regexp(lines[k % 18], patterns[k % 4]) * (k % 7 + 1)) % 1000003;
        if (k % 64 == 0)
            foreach (string s in regexp(lines, patterns[(k / 64) % 4]))
                check = (check + s[0]) % 1000003;
    }
    return check;
}
