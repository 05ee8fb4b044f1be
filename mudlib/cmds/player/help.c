// help [topic]: the commands, one a line; or a topic of /help/, or the
// usage of one command.
inherit "/std/command";
#include <world.h>

string query_usage() { return "help [topic]"; }
string query_summary() { return "this list; help <topic> for more"; }

#define HELP_ROW "  %-18s %s\n"

// The names of the topic files of /help/.
private string *topics() {
    mixed files;
    string *names = ({ });
    if (catch (files = get_dir(HELP_DIR)) || !files)
        return names;
    foreach (string f in files)
        if (valid_word(f))
            names += ({ f });
    return sort_array(names, 1);
}

private void rows(string dir, string *names) {
    foreach (string n in names) {
        string file = dir + n, usage, summary;
        if (catch (usage = file->query_usage()) || !usage)
            continue;
        summary = file->query_summary();
        printf(HELP_ROW, usage, summary ? summary : "");
    }
}

// The text of the topic file /help/<topic>, or 0.
private string topic_text(string topic) {
    mixed text;
    if (catch (text = read_file(HELP_DIR + topic)) || !text)
        return 0;
    return text;
}

int do_command(string arg) {
    object me = this_player();
    string text;
    string file;
    if (!arg || (arg = lower_text(trim(arg))) == "") {
        write("Commands:\n");
        rows(PLAYER_CMDS, CMD_D->query_player_commands());
        if (me->query_admin()) {
            write("As administrator:\n");
            rows(ADMIN_CMDS, CMD_D->query_admin_commands());
        }
        write("Topics: " + list_text(topics()) + "; help <topic> to read one.\n");
        return 1;
    }
    if (!valid_word(arg)) {
        notify_fail("There is no help on that.\n");
        return 0;
    }
    if ((text = topic_text(arg))) {
        write(text);
        return 1;
    }
    file = CMD_D->resolve(arg, me->query_admin());
    if (file) {
        printf("Usage: %s\n  %s.\n", file->query_usage(), file->query_summary());
        return 1;
    }
    notify_fail("There is no help on " + arg + ".\n");
    return 0;
}
