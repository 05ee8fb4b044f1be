// editor/ed_help.cpp - the editor's two help pages and the help on each
// command.
#include <cstring>
#include <string>

#include "editor/ed_buffer.h"

// Prints the editor's built-in help to the current session. An empty topic gives the first half of
// the command list and sets help_pending; ed_cmd then takes the user's next input line, whatever
// it holds, as the signal for ed_help_page2 and does not run it as a command. A non-empty topic is
// answered at once, from a table searched by command letter, with "set" handled apart. Both
// functions read current_ed_buffer without a null test, so a session must have been made current
// first, as ed_cmd does.
void ed_help(const char* topic) {
    ed_buffer* b = current_ed_buffer;
    if (!*topic) {
        std::string page =
            "Help for the line editor\n"
            "/pattern/  search forward for the pattern\n"
            "?pattern?  search backward for the pattern\n"
            "=          show the current line number\n"
            "a          add text after the current line\n"
            "A          like 'a', with autoindent inverted\n"
            "c          change the current line (delete it, then add text)\n"
            "d          delete the line\n";
        // A restricted session is not offered e and E; page two leaves out w and W by the same
        // flag. The page is a std::string so that such optional parts can be appended in their
        // place in the list.
        if (!b->restricted)
            page += "e file     edit another file\n"
                    "E file     edit another file, even with unsaved changes\n";
        page += "f          show or set the file name\n"
                "g/re/cmd   run cmd at every line that matches re\n"
                "h          help (h followed by a command letter for more)\n"
                "i          insert text before the current line\n"
                "I          indent the whole buffer as LPC code\n"
                "\n--Return to continue--";
        // ed_out takes finished text, so the page is not cut to the fixed buffer of ed_printf, and
        // a '%' in it would need no escaping.
        ed_out(page.c_str());
        // ed_cmd clears this before it shows the second page, so the request ends there and the
        // line after that is handled normally again.
        b->help_pending = true;
        return;
    }
    struct topic_text {
        char c;
        const char* usage;
        const char* text;
    };
    // Nothing ties these rows to the two list pages: a new command needs a row here and a line in
    // one of the pages. The rows are not filtered by the restricted flag.
    static const topic_text topics[] = {
        {'/', "[addr]/pattern/", "Moves to the next line that matches the pattern, searching\nforward and wrapping around at the end.\n"},
        {'?', "[addr]?pattern?", "Moves to the previous line that matches the pattern, searching\nbackward and wrapping around at the start.\n"},
        {'=', "[addr]=", "Shows the number of the addressed line (the last one without an address).\n"},
        {'a', "[addr]a", "Adds text after the addressed line. Type lines of text; a line\nholding only a period ends the input.\n"},
        {'A', "[addr]A", "Like 'a', with the autoindent option inverted for this input.\n"},
        {'c', "[range]c", "Deletes the lines and takes new text in their place, as 'a' does.\n"},
        {'d', "[range]d", "Deletes the lines. The line after them becomes the current line.\n"},
        {'e', "e file", "Replaces the buffer by the file. Refused while there are unsaved changes.\n"},
        {'E', "E file", "Replaces the buffer by the file, even with unsaved changes.\n"},
        {'f', "f [file]", "Without a name shows the file name; with one sets it.\n"},
        {'g', "[range]g/pattern/command", "Runs the command at every line of the range (all lines by\ndefault) that matches the pattern.\n"},
        {'h', "h [command]", "Shows the list of commands, or help on one command.\n"},
        {'i', "[addr]i", "Inserts text before the addressed line; ends with a line holding '.'.\n"},
        {'I', "I", "Re-indents the whole buffer as LPC code, by the nesting of braces,\nparentheses and statements, with the shiftwidth as the step. Lines\nstarting with '#' are left alone. Stops at an unterminated string.\n"},
        {'j', "[range]j", "Joins the lines (the current and the next by default) into one.\n"},
        {'k', "[addr]k c", "Marks the line with the letter c (a to z); 'c then addresses it.\n"},
        {'l', "[range]l", "Prints the lines with control characters shown and '$' at each end.\n"},
        {'m', "[range]m addr", "Moves the lines after the line addr (0: to the top).\n"},
        {'n', "n", "Switches line numbers on or off.\n"},
        {'O', "[addr]O", "Like 'i'.\n"},
        {'o', "[addr]o", "Like 'a'.\n"},
        {'p', "[range]p", "Prints the lines.\n"},
        {'q', "q", "Quits. Refused while there are unsaved changes.\n"},
        {'Q', "Q", "Quits, dropping unsaved changes.\n"},
        {'r', "[addr]r file", "Reads the file in after the addressed line (the last by default).\n"},
        {'s', "[range]s/pattern/text/[g][p]", "Replaces the first match of the pattern in each line by the text\n('g': every match; 'p': print the changed lines). In the text '&'\nis the match and \\1 to \\9 its groups; \\n, \\t, \\r, \\b and \\0nnn\ngive those characters.\n"},
        {'t', "[range]t addr", "Copies the lines after the line addr.\n"},
        {'v', "[range]v/pattern/command", "Like 'g', for the lines that do not match.\n"},
        {'w', "[range]w [file]", "Writes the lines (all by default) to the file.\n"},
        {'W', "[range]W [file]", "Like 'w', appending to the file.\n"},
        {'x', "x", "Writes the buffer to its file and quits.\n"},
        {'z', "[addr]z[+-.]", "Prints 21 lines after (+), before (-) or around (.) the line.\n"},
        {'Z', "[addr]Z[+-.]", "Like 'z', with 41 lines.\n"},
    };
    // This test must come before the table search: "set" begins with 's', which would find the
    // help for substitution. Three characters are compared, so "settings" lands here too, while
    // "se" goes on to the row of 's'.
    if (!std::strncmp(topic, "set", 3)) {
        ed_out("Command: set\nUsage: set [option | save | shiftwidth n]\n"
               "Without an argument shows the options. 'set option' switches one on,\n"
               "'set nooption' off; 'set save' keeps the options for your next session.\n"
               "Options: number list print eightbit autoindent excompatible dprint verbose.\n");
        return;
    }
    for (const topic_text& t : topics) {
        // Just the first character of the topic counts, and case matters: "delete" finds the row
        // of 'd', while "D" finds none and falls through to the last message.
        if (t.c == topic[0]) {
            ed_printf("Command: %c\nUsage: %s\n", t.c, t.usage);
            ed_out(t.text);
            return;
        }
    }
    ed_out("No help on that command.\n");
}

// Goes on from 'j', where the first page stopped after 'I'. It leaves help_pending alone; ed_cmd
// has already cleared it, and setting it here would swallow one more input line.
void ed_help_page2() {
    ed_buffer* b = current_ed_buffer;
    std::string page =
        "j          join lines\n"
        "k c        mark the line with the letter c\n"
        "l          print lines in list form\n"
        "m addr     move lines after addr\n"
        "n          switch line numbers on or off\n"
        "O          like 'i'\n"
        "o          like 'a'\n"
        "p          print lines\n"
        "q          quit\n"
        "Q          quit without saving\n"
        "r file     read a file in\n"
        "s/re/text/ substitute\n"
        "set        show or change the options\n"
        "t addr     copy lines after addr\n"
        "v/re/cmd   run cmd at every line that does not match re\n"
        "x          save and quit\n";
    if (!b->restricted)
        page += "w [file]   write the buffer\n"
                "W [file]   append the buffer to a file\n";
    page += "z          show 21 lines\n"
            "Z          show 41 lines\n"
            "\nFor further information type 'hc' where c is the command\nthat help is desired for.\n";
    ed_out(page.c_str());
}
