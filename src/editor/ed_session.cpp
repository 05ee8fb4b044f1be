// editor/ed_session.cpp - an editing session: starting, handling one
// input line, ending, and the save when the user's object goes away.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "editor/ed.h"
#include "editor/ed_buffer.h"
#include "os/file_store.h"
#include "net/comm.h"
#include "os/file.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/regexp.h"
#include "world/master.h"
#include "values/object.h"
#include "world/simulate.h"

// Runs a user's editing session from ed_start to ed_end, with the ed_buffer hanging on the user's
// connection. ed_cmd receives an input line, makes that user's session the current one in the two
// globals below, and hands the line to the help, text input or command code, which finds the
// buffer and the output target through those globals. Calls into game code can end the session and
// delete the buffer, so after such a call the session is looked up again before the buffer is
// touched.
ed_buffer* current_ed_buffer = nullptr;
object* current_editor = nullptr;

void ed_out(const char* text) {
    if (current_editor && !(current_editor->flags & O_DESTRUCTED))
        add_message(current_editor, text, static_cast<int>(std::strlen(text)));
}

void ed_printf(const char* fmt, ...) {
    // Longer output is cut by vsnprintf to the size of this buffer; text of unknown length goes to
    // ed_out directly.
    char buf[ED_MAXLINE + 512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ed_out(buf);
}

static ed_buffer* buffer_of(object* who) {
    if (!who || (who->flags & O_DESTRUCTED) || !who->interactive)
        return nullptr;
    return static_cast<ed_buffer*>(who->interactive->editor);
}

// The session of a user whose object may already be marked destructed
// (its connection is being closed).
static ed_buffer* session_of(object* who) {
    return who && who->interactive ? static_cast<ed_buffer*>(who->interactive->editor) : nullptr;
}

// For use after a call that may have ended the session. The null test matters: with no buffer and
// no user both sides of the comparison would be null and equal.
bool ed_alive() {
    return current_ed_buffer && buffer_of(current_editor) == current_ed_buffer;
}

// The pointer belongs to the buffer's string, so it is good only until the name changes or the
// session ends. Null stands for no session as well as for no name.
const char* ed_file_of(object* who) {
    ed_buffer* b = buffer_of(who);
    return b && !b->fname.empty() ? b->fname.c_str() : nullptr;
}

void ed_start(const char* file, const char* write_fn, const char* exit_fn, int restricted,
              object* exit_ob) {
    regexp_user = 2;
    if (!command_giver)
        error("No current user for ed().\n");
    if (!command_giver->interactive)
        error("Tried to start an ed session on a non-interactive user.\n");
    if (command_giver->interactive->editor)
        error("Tried to start an ed session, when already active.\n");
    object* user = command_giver;
    ed_buffer* b = new ed_buffer;
    // Slot 0 is a placeholder, so line n is lines[n] and an empty buffer has a size of 1.
    b->lines.resize(1);
    // The session is attached before the apply below runs, which is why comparing buffer_of(user)
    // with b afterwards shows whether it survived.
    user->interactive->editor = b;
    current_ed_buffer = b;
    current_editor = user;
    push_object(user);
    svalue* r = safe_apply_master_ob(APPLY_RETRIEVE_ED_SETUP, 1);
    if (r && r != master_absent && r->type == T_NUMBER && r->u.number) {
        b->flags = r->u.number & ED_OPTION_BITS;
        // One number carries both the options and, in its low four bits, the shiftwidth. Widths of
        // 10 to 15 become 4; without a usable answer the buffer's defaults stand.
        b->shiftwidth = r->u.number & 0xf;
        if (b->shiftwidth > 9)
            b->shiftwidth = 4;
    }
    // The apply may have ended the connection or the session.
    if (buffer_of(user) != b)
        return;
    // A user without the wizard flag is restricted whatever the caller asked for.
    b->restricted = restricted || !(user->flags & O_IS_WIZARD);
    if (exit_ob && (write_fn || exit_fn)) {
        b->exit_ob = exit_ob;
        // This reference keeps the object's memory valid while the buffer points to it; ed_end
        // gives it back.
        add_ref(exit_ob, "ed");
        if (write_fn)
            b->write_fn = write_fn;
        if (exit_fn)
            b->exit_fn = exit_fn;
    }
    const char* path = file ? check_valid_path(file, user, "ed_start", 0) : nullptr;
    bool allowed = path && std::strlen(path) <= ED_MAXFNAME && stays_in_mudlib(path);
    // The path is copied before the next check and the read. A refused path leaves the name empty,
    // whereas a file that does not exist keeps its name in the buffer.
    std::string name = allowed ? path : "";
    if (buffer_of(user) != b)
        return;
    b->fname = name;
    if (allowed && access(name.c_str(), R_OK) == 0 && !is_directory(name.c_str())) {
        ed_read_file(name.c_str(), 0);
        if (buffer_of(user) != b)
            return;
        // A buffer just loaded counts as saved, whatever reading the file did to the flag. The
        // current line is the first, or 0 for an empty file.
        b->changed = false;
        b->cur = last_line(b) > 0 ? 1 : 0;
    } else {
        ed_out("No file.\n");
    }
    set_prompt(":");
}

// Frees the session record (the exit object's reference included).
static void release(object* who, ed_buffer* b) {
    // The caller must know that the connection exists. Clearing both pointers before the delete
    // makes ed_alive answer false for code still running further up the call chain.
    who->interactive->editor = nullptr;
    if (current_ed_buffer == b)
        current_ed_buffer = nullptr;
    regfree(b->last_re);
    delete b;
}

void ed_end(object* who) {
    ed_buffer* b = session_of(who);
    if (!b)
        return;
    // Both are taken out first because release deletes the buffer. The session is gone before the
    // exit function runs, so that function may start a new one, and a nested ed_end finds nothing
    // to do.
    object* exit_ob = b->exit_ob;
    std::string exit_fn = b->exit_fn;
    b->exit_ob = nullptr;
    release(who, b);
    object* saved = command_giver;
    // set_prompt is given no user, so who is made the command giver for this one call.
    command_giver = who;
    set_prompt("> ");
    command_giver = saved;
    if (!exit_ob)
        return;
    if (!exit_fn.empty() && !(exit_ob->flags & O_DESTRUCTED)) {
        save_command_giver(who);
        safe_apply(exit_fn.c_str(), exit_ob, 0, ORIGIN_INTERNAL);
        restore_command_giver();
    }
    // Reached also when the exit function was skipped, because the name is empty or the object
    // destructed; the reference from ed_start is owed in each case.
    free_object(exit_ob, "ed");
}

void free_ed_buffer(object* who) { ed_end(who); }

void save_ed_buffer(object* who) {
    ed_buffer* b = session_of(who);
    if (!b)
        return;
    std::string name = "/" + b->fname;
    copy_and_push_string(name.c_str());
    push_object(who);
    svalue* r = safe_apply_master_ob(APPLY_GET_SAVE_FILE_NAME, 2);
    // The apply may have ended the session, so the old pointer cannot be used. session_of is
    // needed here, since buffer_of refuses a destructed user.
    b = session_of(who);
    if (b && r && r != master_absent && r->type == T_STRING) {
        const char* file = r->u.string;
        if (*file == '/')
            file++;
        // The answer is a path like any other: it must stay in the mudlib.
        if (legal_path(file) && std::strlen(file) <= ED_MAXFNAME && stays_in_mudlib(file)) {
            // Written directly: the object may be half gone, so no
            // callbacks and no messages.
            std::string data;
            for (int n = 1; n <= last_line(b); n++) {
                data += b->lines[static_cast<size_t>(n)].text;
                data.push_back('\n');
            }
            std::string target = file;
            // An empty buffer writes nothing, so a file already at that path is left alone.
            if (last_line(b) > 0)
                store_file(target.c_str(), data.data(), data.size(), false);
        }
    }
    if (session_of(who))
        ed_end(who);
}

// ED_OK and ED_QUIT are dealt with in ed_cmd before this is asked. Codes without a case, such as
// ED_ERR, get the default text.
static const char* result_message(int r) {
    switch (r) {
    case ED_SEARCH_FAILED: return "Search failed.\n";
    case ED_EOF: return "End of file.\n";
    case ED_BAD_DEST: return "Bad destination for move or copy.\n";
    case ED_BAD_SUB: return "Bad replacement in search and replace.\n";
    case ED_BAD_PAT: return "Bad pattern in search and replace.\n";
    case ED_MARK_BAD: return "A mark must be in the range 'a to 'z.\n";
    case ED_FILE_FAILED: return "File command failed.\n";
    case ED_NO_ADDR: return "Cannot use lines or ranges with that command.\n";
    case ED_RESTRICTED: return "That command is restricted.\n";
    case ED_ONE_ADDR: return "Cannot use ranges with that command.\n";
    case ED_SYNTAX: return "Bad command syntax.\n";
    case ED_BAD_LINE: return "Bad line number.\n";
    case ED_BAD_RANGE: return "Bad line range.\n";
    case ED_UNKNOWN: return "Unrecognized command.\n";
    case ED_NO_MEMORY: return "Out of memory: text may have been lost.\n";
    case ED_SUB_FAILED: return "string substitution failed.\n";
    case ED_SET_FAILED: return "`set' command failed.\n";
    case ED_CHANGED: return "File has been changed.\n";
    case ED_SILENT_FAIL: return "";
    default: return "Failed command.\n";
    }
}

// A tab goes to the next multiple of 8: two blanks, a tab and a blank give 2, 8, 9. The result is
// capped at ED_MAXLINE, so it can serve as a count of blanks.
int ed_blank_width(const std::string& s) {
    int w = 0;
    for (char c : s) {
        if (c == ' ')
            w++;
        else if (c == '\t')
            w = (w / 8 + 1) * 8;
        else
            break;
        if (w >= ED_MAXLINE)
            return ED_MAXLINE;
    }
    return w;
}

static void input_prompt(ed_buffer* b) {
    // The number is that of the line about to be typed, one past the current line.
    if (b->flags & ED_NUMBER)
        ed_printf("%6d. ", b->cur + 1);
    if (b->input_autoindent && b->leading_blanks > 0)
        ed_out(std::string(static_cast<size_t>(b->leading_blanks), ' ').c_str());
}

static void input_line(ed_buffer* b, const char* line) {
    if (!std::strcmp(line, ".")) {
        b->appending = false;
        set_prompt(":");
        return;
    }
    std::string text;
    if (b->input_autoindent) {
        const char* p = line;
        int indent = b->leading_blanks;
        bool controls = false;
        // Each of these leading control characters takes one shiftwidth off, down to 0: with a
        // width of 4, two of them turn 8 into 0 and one turns 3 into 0.
        for (; *p == '\013' || *p == '\004'; p++) {
            indent = indent > b->shiftwidth ? indent - b->shiftwidth : 0;
            controls = true;
        }
        // Control characters alone change the indentation for the next line and add no text.
        if (controls && !*p) {
            b->leading_blanks = indent;
            input_prompt(b);
            return;
        }
        text.assign(static_cast<size_t>(indent), ' ');
        text += p;
    } else {
        text = line;
    }
    if (text.size() > ED_MAXLINE) {
        ed_printf("Line too long (more than %d characters): not added.\n", ED_MAXLINE);
        input_prompt(b);
        return;
    }
    ed_insert_after(b->cur, text);
    // Moving on after the insertion keeps typed lines in order. In an empty buffer cur goes from 0
    // to 1.
    b->cur++;
    ed_set_changed();
    if (b->input_autoindent)
        b->leading_blanks = ed_blank_width(text);
    input_prompt(b);
}

void ed_cmd(char* line) {
    object* user = command_giver;
    ed_buffer* b = buffer_of(user);
    if (!b)
        return;
    current_ed_buffer = b;
    current_editor = user;
    regexp_user = 2;
    // The order of these tests matters: a waiting help page takes the line first, then text input,
    // and only what is left is parsed as a command.
    if (b->help_pending) {
        b->help_pending = false;
        ed_help_page2();
        return;
    }
    if (b->appending) {
        input_line(b, line);
        return;
    }
    if (std::strlen(line) > ED_MAXCMD) {
        ed_printf("Command line too long (more than %d characters).\n", ED_MAXCMD);
        return;
    }
    const char* p = line;
    int r = ed_get_addresses(&p);
    if (r == ED_OK) {
        while (*p == ' ' || *p == '\t')
            p++;
        // g and v are taken here because ed_global calls ed_command itself for the lines it
        // selects.
        if (*p == 'g' || *p == 'v') {
            bool keep = *p == 'g';
            p++;
            r = ed_global(&p, keep);
        } else {
            r = ed_command(&p, false);
        }
    }
    // b may be deleted by now; this compares the pointer without reading through it.
    if (buffer_of(user) != b)
        return;   // the session ended meanwhile
    if (r == ED_QUIT) {
        ed_out("Exit from ed.\n");
        ed_end(user);
        return;
    }
    if (r != ED_OK)
        ed_out(result_message(r));
    // A command that has just switched to text input gets its first prompt here; later ones come
    // from input_line.
    if (b->appending)
        input_prompt(b);
}

void ed_set_changed() {
    if (current_ed_buffer)
        current_ed_buffer->changed = true;
}
