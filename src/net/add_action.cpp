// net/add_action.cpp - the command pass, the verb parser and the
// registration of verbs and input functions.
//
// The typed command is copied out of the connection before any LPC code
// runs: that code may remove the connection, exec it to another object or
// read more input.  After every apply the routine re-checks that the
// command giver still holds the same connection before touching it.
#include "net/add_action.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "base/clock.h"
#include "net/client_options.h"
#include "net/comm.h"
#include "net/telnet.h"
#include "net/editor_hooks.h"
#include "world/load_average.h"
#include "world/simulate.h"
#include "values/array.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "values/object.h"

// Turns typed input into calls of LPC functions. process_user_command takes one command out of a
// connection's buffer, and run_command hands it to the editor, to a pending input function, or
// through process_input to parse_command, which searches the command giver's list of sentences for
// a matching verb. Called code may change that list, so illegal_sentence_action tells a running
// search that its position may be gone. Saved command givers must be restored in pairs. Snoop
// links and the hash table of living names are kept here too.
char* default_fail_message = nullptr;

int tot_alloc_sentence = 0;
object* current_interactive = nullptr;
char* last_verb = nullptr;
int illegal_sentence_action = 0;
object* illegal_sentence_ob = nullptr;

namespace {

sentence* sent_free = nullptr;
int next_cmd_giver = 0;
char last_verb_buf[INPUT_BUF_SIZE];


// Text to a user: straight into the connection, else through tell_object.
void tell_user(object* ob, const char* text) {
    if (ob && !(ob->flags & O_DESTRUCTED) && ob->interactive)
        add_message(ob, text, strlen(text));
    else
        tell_object(ob, text, strlen(text));
}

// ip is only compared and not read through, so the test also works for a connection record that
// has been freed meanwhile.
bool holds(object* ob, interactive* ip) {
    return ob && !(ob->flags & O_DESTRUCTED) && ob->interactive == ip;
}

void print_prompt(interactive* ip) {
    object* ob = ip->owner;
    if (!(ip->conn_flags & CF_TRY_WRITE_PROMPT) || ip->editor) {
        tell_user(ob, ip->prompt);
        return;
    }
    svalue* r = safe_apply("write_prompt", ob, 0, ORIGIN_DRIVER);
    // A null result clears the flag, so later prompts use the plain text without trying the call
    // again. The holds test comes first because write_prompt may have moved or closed the
    // connection.
    if (!r && holds(ob, ip)) {
        ip->conn_flags &= ~CF_TRY_WRITE_PROMPT;
        tell_user(ob, ip->prompt);
    }
}

// Calls the pending input function of ip with the command.
void call_input_function(interactive* ip, const char* command) {
    // The sentence is emptied before it is freed: its function moves into fun, and with the field
    // null and V_FUNCTION cleared, free_sentence has nothing to release. Detaching pending_input
    // and input_args before the call lets the function register a new input without having it
    // wiped out afterwards.
    sentence* s = ip->pending_input;
    object* ob = s->ob;
    svalue fun;
    if (s->flags & V_FUNCTION) {
        fun.type = T_FUNCTION;
        fun.subtype = 0;
        fun.u.fp = s->function.f;
        s->function.f = nullptr;
    } else {
        fun.type = T_STRING;
        fun.subtype = STRING_SHARED;
        fun.u.string = s->function.s;
        s->function.s = nullptr;
    }
    s->flags &= ~V_FUNCTION;
    ip->pending_input = nullptr;
    s->ob = nullptr;
    free_sentence(s);
    array* args = ip->input_args;
    int nargs = ip->num_input_args;
    ip->input_args = nullptr;
    ip->num_input_args = 0;
    // Character mode ends with the input that asked for it. Doing this before the call means that
    // a get_char made by the called function can switch it on again.
    if (ip->conn_flags & CF_CHAR_MODE) {
        ip->conn_flags &= ~CF_CHAR_MODE;
        set_linemode(ip);
    }
    // The function and the object stay alive on the stack for the call.
    check_stack_room(2);
    *++sp = fun;
    push_object(ob);
    // The reference taken at registration goes only after the stack has its own, so the object is
    // held throughout.
    free_object(ob, "input_to");
    // With nargs = 2 the stack from keep upward is function, object, command, extra 1, extra 2.
    // The call consumes the top 1 + nargs = 3 values, and the final pop_2_elems removes the
    // function and the object.
    svalue* keep = sp - 1;
    copy_and_push_string(command);
    if (args) {
        push_some_svalues(args->item, nargs);
        free_array(args);
    }
    if (keep->type == T_FUNCTION) {
        call_function_pointer(keep->u.fp, 1 + nargs);
    } else if (keep->u.string[0] == '#') {
        pop_n_elems(1 + nargs);
        error("Illegal function name.\n");
    } else if (ob && !(ob->flags & O_DESTRUCTED)) {
        apply(keep->u.string, ob, 1 + nargs, ORIGIN_INTERNAL);
    } else {
        // No call takes place for a destructed object, so the arguments it would have consumed are
        // popped here.
        pop_n_elems(1 + nargs);
    }
    pop_2_elems();
}

void drop_pending_input(interactive* ip) {
    // The caller must know that an input is pending, as s is used without a test. The function
    // stays in the sentence, so free_sentence releases it; the object's reference must be given
    // back separately.
    sentence* s = ip->pending_input;
    ip->pending_input = nullptr;
    if (s->ob)
        free_object(s->ob, "input_to");
    s->ob = nullptr;
    free_sentence(s);
    if (ip->input_args)
        free_array(ip->input_args);
    ip->input_args = nullptr;
    ip->num_input_args = 0;
}

void unlink_sentences_of(object* user, object* ob) {
    // link is the address of the pointer that leads to s, so removing the head needs no special
    // case. After a removal link stays where it is, so two matching sentences in a row are both
    // found.
    sentence** link = &user->actions;
    while (*link) {
        sentence* s = *link;
        if (s->ob == ob) {
            *link = s->next;
            free_sentence(s);
            illegal_sentence_ob = ob;
            illegal_sentence_action = 2;
        } else {
            link = &s->next;
        }
    }
}

}  // namespace

sentence* alloc_sentence() {
    sentence* s = sent_free;
    if (s) {
        sent_free = s->next;
    } else {
        s = new sentence;
        // Counts sentences created, not those in use: one taken from the free list adds nothing.
        tot_alloc_sentence++;
    }
    s->verb = nullptr;
    s->next = nullptr;
    s->ob = nullptr;
    s->function.s = nullptr;
    s->flags = 0;
    return s;
}

void free_sentence(sentence* s) {
    if (s->verb)
        free_string(s->verb);
    // The flag decides which kind of pointer is released, so it must agree with what was stored.
    // s->ob is not released here: pending inputs count it and give it back themselves, while
    // actions store it uncounted.
    if (s->flags & V_FUNCTION) {
        if (s->function.f)
            free_funp(s->function.f);
    } else if (s->function.s) {
        free_string(s->function.s);
    }
    s->verb = nullptr;
    s->function.s = nullptr;
    // This overwrites the link to the next sentence, so code that walks a list has to read s->next
    // before freeing s.
    s->next = sent_free;
    sent_free = s;
}

void clear_notify(object* user) {
    if (!user || !user->interactive)
        return;
    interactive* ip = user->interactive;
    free_svalue(&ip->fail_message);
    ip->fail_message = const0;
    ip->conn_flags &= ~CF_FAIL_IS_FUNCTION;
}

// Whether the connection that was in all_users[slot] is still there (with
// any owner: an exec may have moved it).  No connection is accepted while
// a command runs, so a record freed meanwhile cannot come back in the slot.
static bool connection_lives(interactive* ip, int slot) {
    // The slot is compared before anything is read through ip, because the record may no longer
    // exist.
    return slot < user_slots && all_users[slot] == ip && ip->owner &&
           !(ip->owner->flags & O_DESTRUCTED);
}

// Runs one command taken from ip's buffer for user (steps from pushing
// the command giver to the go-ahead).  May run LPC code.
static void run_command(interactive* ip, object* user, char* command) {
    // Noted before any LPC code runs, since ip may not be readable when the slot is needed at the
    // end.
    int slot = ip->slot;
    save_command_giver(user);
    // A '!' escape leaves the input_to waiting: its echo stays off, so
    // that the secret typed next is not shown.
    bool escape = command[0] == '!' && ip->pending_input && !(ip->conn_flags & CF_NO_ESCAPE);
    if ((ip->conn_flags & CF_NO_ECHO) && !escape) {
        send_seq(ip, telnet::no_echo);
        ip->conn_flags &= ~CF_NO_ECHO;
    }
    ip->last_command_time = current_time;
    current_interactive = user;
    clear_notify(user);
    update_load_av();

    bool handled = false;
    // The tests run left to right and stop at the terminator: for \" [\" command[2] is zero, so
    // command[3] is not read. \" [1z\" passes.
    if ((ip->conn_flags & CF_MXP) && command[0] == ' ' && command[1] == '[' && command[2] &&
        command[3] == 'z') {
        copy_and_push_string(command);
        svalue* r = safe_apply("mxp_tag", user, 1, ORIGIN_DRIVER);
        if (r && r->type == T_NUMBER && r->u.number != 0)
            handled = true;
    }
    if (!handled && holds(user, ip)) {
        if (command[0] == '!' &&
            (ip->editor || (ip->pending_input && !(ip->conn_flags & CF_NO_ESCAPE)))) {
            // In character mode the '!' is a command by itself with nothing to run, so it only
            // pauses that mode and switches to lines. The next command starting with '!' switches
            // back and then runs its rest: \"!look\" runs \"look\".
            if (ip->conn_flags & CF_CHAR_MODE) {
                ip->conn_flags |= CF_CHAR_MODE_PAUSED;
                ip->conn_flags &= ~CF_CHAR_MODE;
                set_linemode(ip);
            } else if (ip->conn_flags & CF_CHAR_MODE_PAUSED) {
                ip->conn_flags &= ~CF_CHAR_MODE_PAUSED;
                ip->conn_flags |= CF_CHAR_MODE;
                set_charmode(ip);
                if (holds(user, ip))
                    process_input(ip, command + 1);
            } else {
                process_input(ip, command + 1);
            }
        } else if (ip->editor) {
            editor_hooks.ed_cmd(command);
        } else {
            // Cleared before the input is delivered, so it covers one input only and a setting
            // made during the call is kept.
            ip->conn_flags &= ~CF_NO_ESCAPE;
            if (!ip->pending_input) {
                process_input(ip, command);
            } else if (!ip->pending_input->ob || (ip->pending_input->ob->flags & O_DESTRUCTED)) {
                // The object that wanted the input is gone, so the line is run as an ordinary
                // command instead of being lost.
                drop_pending_input(ip);
                process_input(ip, command);
            } else {
                call_input_function(ip, command);
            }
        }
    }
    // No prompt is printed while an input function is waiting for the answer.
    if (holds(command_giver, ip) && !ip->pending_input)
        print_prompt(ip);
    else if (connection_lives(ip, slot) && ip->options && ip->owner != user && !ip->pending_input)
        print_prompt(ip);   // an exec moved the connection: the new object's first prompt
    // At most one end mark is sent. A connection without options gets the go-ahead, and only if it
    // still belongs to user; one with options gets its prompt mark even after an exec gave it
    // another owner.
    if (holds(user, ip) && !ip->options && (ip->conn_flags & CF_TELNET_SEEN) &&
        !(ip->conn_flags & CF_NO_GA))
        send_seq(ip, telnet::ga);
    else if (connection_lives(ip, slot) && ip->options)
        send_prompt_mark(ip);
    current_interactive = nullptr;
    restore_command_giver();
}

bool process_user_command() {
    if (user_slots <= 0)
        return false;
    interactive* ip = nullptr;
    for (int looked = 0; looked < user_slots; looked++) {
        interactive* cand = all_users[next_cmd_giver];
        next_cmd_giver = (next_cmd_giver + 1) % user_slots;
        if (!cand || !cand->owner || (cand->owner->flags & O_DESTRUCTED))
            continue;
        if (cand->out_length > 0) {
            // The owner is noted before the flush and the connection checked through it
            // afterwards, as flushing may end the connection and cand must then not be used.
            object* ob = cand->owner;
            flush_message(cand);
            if (ob->interactive != cand)
                continue;
        }
        if (!(cand->conn_flags & CF_COMMAND_READY))
            continue;
        ip = cand;
        next_cmd_giver = (next_cmd_giver + 1) % user_slots;
        break;
    }
    if (!ip)
        return false;
    if (!cmd_in_buf(ip)) {
        ip->conn_flags &= ~CF_COMMAND_READY;
        return false;
    }

    // Take the command out of the buffer.
    char command[INPUT_BUF_SIZE];
    // In character mode each byte is a command. Backspace (8) and delete (127) give an empty one.
    if (ip->conn_flags & CF_CHAR_MODE) {
        char c = ip->input_buf[ip->input_start++];
        if (c == 8 || c == 127) {
            command[0] = '\0';
        } else {
            command[0] = c;
            command[1] = '\0';
        }
    } else {
        int i = ip->input_start;
        // The scan has no bound of its own: it relies on cmd_in_buf having reported a complete
        // line.
        while (ip->input_buf[i] != '\r' && ip->input_buf[i] != '\n')
            i++;
        int len = i - ip->input_start;
        memcpy(command, ip->input_buf + ip->input_start, len);
        command[len] = '\0';
        char end = ip->input_buf[i];
        ip->input_buf[i] = '\0';
        i++;
        // Two different end characters count as one line end, two equal ones as two. In
        // \"look\\r\\n\" the end is at 4 and the next command starts at 6; in \"look\\n\\n\" it
        // starts at 5, giving an empty line. A '\\r' that is the last byte received is noted,
        // because its '\\n' may still arrive.
        if (i < ip->input_end && (ip->input_buf[i] == '\r' || ip->input_buf[i] == '\n') &&
            ip->input_buf[i] != end)
            i++;
        else if (i >= ip->input_end && end == '\r')
            ip->conn_flags |= CF_AFTER_CR;
        ip->input_start = i;
    }
    clean_buf(ip);
    if (!cmd_in_buf(ip))
        ip->conn_flags &= ~CF_COMMAND_READY;

    // Kept in a local with its own reference, because the command may give ip another owner or
    // destruct this one.
    object* user = ip->owner;
    add_ref(user, "process_user_command");
    // The command runs under a context of its own: an error in it is
    // reported, the command is abandoned, and the other users' commands
    // of this turn still run.
    error_context econ;
    // If no context can be set up, the command has already left the buffer and is dropped. True
    // still reports that one was taken.
    if (!save_context(&econ)) {
        free_object(user, "process_user_command");
        return true;
    }
    try {
        run_command(ip, user, command);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
    }
    pop_context(&econ);
    // Repeated here because an error skips the reset at the end of run_command.
    current_interactive = nullptr;
    free_object(user, "process_user_command");
    return true;
}

int process_input(interactive* ip, char* command) {
    object* ob = command_giver;
    char replaced[INPUT_BUF_SIZE];
    if (ip->conn_flags & CF_TRY_PROCESS_INPUT) {
        copy_and_push_string(command);
        svalue* r = apply("process_input", ob, 1, ORIGIN_DRIVER);
        // If the connection or the command giver changed during the call, the command counts as
        // handled and the result is ignored.
        if (!holds(ob, ip) || ob != command_giver)
            return 1;
        // A null result turns the call off for later commands. A string replaces the command, a
        // non-zero number swallows it, and the number 0 or another type lets the original text
        // through.
        if (!r) {
            ip->conn_flags &= ~CF_TRY_PROCESS_INPUT;
        } else if (r->type == T_STRING) {
            strncpy(replaced, r->u.string, INPUT_BUF_SIZE - 1);
            replaced[INPUT_BUF_SIZE - 1] = '\0';
            command = replaced;
        } else if (r->type == T_NUMBER && r->u.number != 0) {
            return 1;
        }
    }
    return parse_command(command, ob);
}

int parse_command(char* text, object* ob) {
    char buf[INPUT_BUF_SIZE];
    strncpy(buf, text, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    int len = strlen(buf);
    // Only trailing blanks go. A leading one stays, so \" look\" has an empty verb, while a line
    // of blanks alone ends up empty and is not a command.
    while (len > 0 && buf[len - 1] == ' ')
        buf[--len] = '\0';
    if (len == 0)
        return 0;
    save_command_giver(ob);

    char* blank = strchr(buf, ' ');
    // For \"get lamp\" verb_len is 3, the verb is \"get\" and the argument starts at blank + 1,
    // \"lamp\".
    int verb_len = blank ? blank - buf : len;
    char verb_copy[100];
    int copy_len = verb_len < 99 ? verb_len : 99;
    memcpy(verb_copy, buf, copy_len);
    verb_copy[copy_len] = '\0';
    char* shared_verb;
    {
        // The text is cut at the verb just for the lookup and then mended, as the prefix tests
        // below need the whole line. Verbs of sentences are shared strings, so an exact match is a
        // comparison of pointers; a verb that is not shared yields no exact match.
        char save = buf[verb_len];
        buf[verb_len] = '\0';
        shared_verb = findstring(buf);
        buf[verb_len] = save;
    }
    // The mark is set aside and cleared so that only changes made during this search count. A verb
    // function may run a command itself, and the outer search still needs its own mark.
    int saved_illegal = illegal_sentence_action;
    illegal_sentence_action = 0;

    for (sentence* s = ob->actions; s; s = s->next) {
        if (!s->verb)
            continue;
        int slen = strlen(s->verb);
        // With either flag the verb only has to begin the line: \"l\" with V_SHORT matches
        // \"look\". Without them it must be the same shared string, or empty, which matches every
        // command.
        if (s->flags & (V_SHORT | V_NOSPACE)) {
            if (strncmp(buf, s->verb, slen) != 0)
                continue;
        } else if (s->verb != shared_verb && s->verb[0] != '\0') {
            continue;
        }
        // For the verb \"'\" with V_NOSPACE and the line \"'hello there\", slen is 1, so last_verb
        // becomes \"hello\" and the argument \"hello there\". A V_SHORT or empty verb reports the
        // word as typed, cut at 99 characters.
        if (s->flags & V_NOSPACE) {
            if (slen < copy_len)
                strcpy(last_verb_buf, verb_copy + slen);
            else
                last_verb_buf[0] = '\0';
        } else if ((s->flags & V_SHORT) || s->verb[0] == '\0') {
            strcpy(last_verb_buf, verb_copy);
        } else {
            strcpy(last_verb_buf, s->verb);
        }
        if (s->flags & V_NOSPACE)
            copy_and_push_string(buf + slen);
        else if (blank)
            copy_and_push_string(blank + 1);
        else
            push_undefined();

        // What is needed after the call is copied out of the sentence now, because the function
        // may remove the action and free s.
        bool first = s == ob->actions;
        char verb_for_error[100];
        strncpy(verb_for_error, s->verb, 99);
        verb_for_error[99] = '\0';
        bool is_fp = s->flags & V_FUNCTION;
        object* target = s->ob;
        svalue* r;
        save_command_giver(ob);
        last_verb = last_verb_buf;
        if (is_fp) {
            funp* f = s->function.f;
            // The extra reference keeps the function value alive for the whole call, even if its
            // sentence is freed meanwhile.
            f->ref++;
            r = call_function_pointer(f, 1);
            free_funp(f);
        } else if (s->function.s[0] == '#') {
            pop_stack();
            error("Illegal function name.\n");
        } else {
            r = apply(s->function.s, target, 1, current_object ? ORIGIN_EFUN : ORIGIN_DRIVER);
        }
        restore_command_giver();
        last_verb = nullptr;
        if (!r) {
            // A function that cannot be called is an error only for the sentence that headed the
            // list. For a later one the search simply goes on.
            if (first) {
                if (is_fp)
                    error("Verb '%s' bound to uncallable function pointer.\n", verb_for_error);
                error("Function for verb '%s' not found.\n", verb_for_error);
            }
        } else if (!(r->type == T_NUMBER && r->u.number == 0)) {
            // If this verb changed no list, the outer search gets its old mark back. Otherwise the
            // new mark stays, so that the outer search notices the change too.
            if (illegal_sentence_action == 0)
                illegal_sentence_action = saved_illegal;
            restore_command_giver();
            return 1;
        }
        // A zero result would continue with s->next, but s may have been freed by the change, so
        // the search stops with an error. A verb returning non-zero may make such changes, since
        // it ends the search.
        if (illegal_sentence_action == 1)
            error("Illegal to call remove_action() [caller was /%s] from a verb returning zero.\n",
                  illegal_sentence_ob ? illegal_sentence_ob->name : "");
        if (illegal_sentence_action == 2)
            error("Illegal to move or destruct an object (/%s) defining actions from a verb "
                  "function which returns zero.\n",
                  illegal_sentence_ob ? illegal_sentence_ob->name : "");
    }

    if (command_giver && !(command_giver->flags & O_DESTRUCTED) && command_giver->interactive) {
        interactive* ip = command_giver->interactive;
        if (ip->conn_flags & CF_FAIL_IS_FUNCTION) {
            // The function is taken out of the connection before it is called, so a new fail
            // message set during the call neither frees the running function nor gets cleared
            // afterwards.
            svalue f = ip->fail_message;
            ip->fail_message = const0;
            ip->conn_flags &= ~CF_FAIL_IS_FUNCTION;
            object* cg = command_giver;
            save_command_giver(cg);
            svalue* r = call_function_pointer(f.u.fp, 0);
            // The text is copied because the result may not survive the restoring and freeing that
            // come before it is shown.
            std::string text;
            bool have = r && r->type == T_STRING;
            if (have)
                text = r->u.string;
            restore_command_giver();
            free_funp(f.u.fp);
            if (have && cg == command_giver && !(cg->flags & O_DESTRUCTED) && cg->interactive)
                tell_user(cg, text.c_str());
        } else if (ip->fail_message.type == T_STRING) {
            svalue m = ip->fail_message;
            ip->fail_message = const0;
            tell_user(command_giver, m.u.string);
            free_string_svalue(&m);
        } else {
            tell_user(command_giver, default_fail_message ? default_fail_message : "What?\n");
        }
    }
    illegal_sentence_action = saved_illegal;
    restore_command_giver();
    return 0;
}

void add_action(svalue* function, const char* verb, int flags) {
    if (!current_object || (current_object->flags & O_DESTRUCTED))
        return;
    object* owner = current_object;
    // The action is entered for the object at the end of the shadowing chain. A static function
    // named from a shadow is then refused without an error.
    while (owner->shadowing)
        owner = owner->shadowing;
    if (owner != current_object && function->type == T_STRING && is_static(function->u.string, owner))
        return;
    object* cg = command_giver;
    if (!cg || (cg->flags & O_DESTRUCTED))
        return;
    // The owner must be the giver, be inside it, share its environment, or contain it. Two objects
    // that both have no environment also pass as sharing one.
    if (owner != cg && owner->environment != cg && owner->environment != cg->environment &&
        cg->environment != owner)
        return;
    sentence* s = alloc_sentence();
    s->verb = make_shared_string(verb);
    if (function->type == T_FUNCTION) {
        s->function.f = function->u.fp;
        function->u.fp->ref++;
        s->flags = flags | V_FUNCTION;
    } else {
        s->function.s = make_shared_string(function->u.string);
        s->flags = flags;
    }
    // The owner is stored without a reference, so its sentences have to be removed before the
    // object goes away.
    s->ob = owner;
    // New actions go to the head, so the one added last is tried first.
    s->next = cg->actions;
    cg->actions = s;
}

void remove_sent(object* ob, object* user) {
    if (!(user->flags & O_ENABLE_COMMANDS))
        return;
    unlink_sentences_of(user, ob);
}

void free_sentences(object* ob) {
    if (ob->actions) {
        // A verb search running over this list must not go on.
        illegal_sentence_ob = ob;
        illegal_sentence_action = 2;
    }
    while (ob->actions) {
        sentence* s = ob->actions;
        ob->actions = s->next;
        free_sentence(s);
    }
}

void enable_commands(int on) {
    object* ob = current_object;
    if (!ob || (ob->flags & O_DESTRUCTED))
        return;
    if (on) {
        ob->flags |= O_ENABLE_COMMANDS;
        set_command_giver(ob);
        return;
    }
    // The flag is cleared only after the removals, because remove_sent does nothing for an object
    // without it. The actions removed are those defined by the environment, by everything in it,
    // and by the object's own inventory.
    if (ob->flags & O_ENABLE_COMMANDS) {
        if (ob->environment) {
            remove_sent(ob->environment, ob);
            for (object* o = ob->environment->inventory_head; o; o = o->next_sibling)
                remove_sent(o, ob);
        }
        for (object* o = ob->inventory_head; o; o = o->next_sibling)
            remove_sent(o, ob);
    }
    ob->flags &= ~O_ENABLE_COMMANDS;
    if (command_giver == ob)
        set_command_giver(nullptr);
}

// ---------------------------------------------------------------------------
// Snooping.

int new_set_snoop(object* snooper, object* target) {
    if (!snooper || (snooper->flags & O_DESTRUCTED))
        return 0;
    if (target) {
        if (target->flags & O_DESTRUCTED)
            return 0;
        if (!target->interactive)
            error("Second argument of snoop() is not interactive!\n");
        // Follows the chain of those who snoop on the snooper, to keep it from closing into a
        // ring. If A snoops on B and B now asks for A, the walk goes from B to A, finds the target
        // and refuses. Snooping on oneself fails at the first step.
        for (object* o = snooper; o; o = o->interactive ? o->interactive->snooper : nullptr) {
            if (o == target)
                return 0;
            if (!o->interactive)
                break;
        }
    }
    // An object snoops on one connection at a time, so the old link is cut first. This comes after
    // the checks, so a refused request leaves the present snooping as it was.
    if (snooper->flags & O_SNOOPING) {
        for (int i = 0; i < user_slots; i++)
            if (all_users[i] && all_users[i]->snooper == snooper)
                all_users[i]->snooper = nullptr;
        snooper->flags &= ~O_SNOOPING;
    }
    if (!target)
        return 1;
    interactive* ip = target->interactive;
    // The connection has room for one snooper. The one displaced loses its flag, or it would still
    // claim to be snooping.
    if (ip->snooper)
        ip->snooper->flags &= ~O_SNOOPING;
    ip->snooper = snooper;
    snooper->flags |= O_SNOOPING;
    return 1;
}

object* query_snoop(object* ob) {
    if (!ob || (ob->flags & O_DESTRUCTED) || !ob->interactive)
        return nullptr;
    return ob->interactive->snooper;
}

object* query_snooping(object* ob) {
    if (!ob || !(ob->flags & O_SNOOPING))
        return nullptr;
    for (int i = 0; i < user_slots; i++)
        if (all_users[i] && all_users[i]->snooper == ob)
            return all_users[i]->owner;
    // The flag says it snoops, but no connection names it: mend the flag
    // rather than end the process.
    ob->flags &= ~O_SNOOPING;
    return nullptr;
}

void receive_snoop(const char* text, int len, object* snooper) {
    if (!snooper || (snooper->flags & O_DESTRUCTED))
        return;
    // The text is copied by length, so it need not end in a zero byte.
    push_malloced_string(int_string_copy_n(text, len));
    safe_apply("receive_snoop", snooper, 1, ORIGIN_DRIVER);
}

// ---------------------------------------------------------------------------
// Living names.

int num_living_names = 0;

namespace {
object* hashed_living[256];
// Both counters start at 1, so the average in stat_living_objects does not divide by zero before
// the first search.
int num_searches = 1;
int search_length = 1;
}  // namespace

int hash_living_name(const char* name) {
    return whashstr(name, 20) & 255;
}

object* find_living_object(const char* name, int users_only) {
    num_searches++;
    object** link = &hashed_living[hash_living_name(name)];
    for (object* o = *link; o; link = &o->living_chain, o = o->living_chain) {
        search_length++;
        if ((o->flags & O_HIDDEN) && !object_visible(o))
            continue;
        if (!(o->flags & O_ENABLE_COMMANDS))
            continue;
        if (users_only && !(o->flags & O_ONCE_INTERACTIVE))
            continue;
        if (strcmp(o->living_name, name) != 0)
            continue;
        int h = hash_living_name(name);
        // A hit further down is moved to the front of its chain, so repeated searches for it are
        // short. With the chain A, B, C, finding C leaves C, A, B.
        if (link != &hashed_living[h]) {
            *link = o->living_chain;
            o->living_chain = hashed_living[h];
            hashed_living[h] = o;
        }
        return o;
    }
    return nullptr;
}

void set_living_name(object* ob, const char* name) {
    if (!ob || (ob->flags & O_DESTRUCTED))
        return;
    // remove_living_name clears O_ENABLE_COMMANDS, so the flag is remembered here and put back at
    // the end. A rename thus leaves commands enabled or disabled as they were.
    int was_living = ob->flags & O_ENABLE_COMMANDS;
    remove_living_name(ob);
    num_living_names++;
    int h = hash_living_name(name);
    ob->living_chain = hashed_living[h];
    hashed_living[h] = ob;
    ob->living_name = make_shared_string(name);
    ob->flags |= was_living;
}

void remove_living_name(object* ob) {
    ob->flags &= ~O_ENABLE_COMMANDS;
    if (!ob->living_name)
        return;
    num_living_names--;
    // The chain is found from the old name, so the name may be released only after the object has
    // been unlinked.
    object** link = &hashed_living[hash_living_name(ob->living_name)];
    while (*link && *link != ob)
        link = &(*link)->living_chain;
    if (*link)
        *link = ob->living_chain;
    ob->living_chain = nullptr;
    free_string(ob->living_name);
    ob->living_name = nullptr;
}

array* commands(object* ob) {
    int n = 0;
    for (sentence* s = ob->actions; s; s = s->next)
        n++;
    // The list runs from newest to oldest, so when it is cut at max_array_size the oldest actions
    // are left out.
    if (n > max_array_size)
        n = max_array_size;
    array* a = allocate_empty_array(n);
    sentence* s = ob->actions;
    for (int i = 0; i < n; i++, s = s->next) {
        array* row = allocate_empty_array(4);
        row->item[0].type = T_STRING;
        row->item[0].subtype = STRING_SHARED;
        row->item[0].u.string = ref_string(s->verb);
        row->item[1].type = T_NUMBER;
        row->item[1].subtype = 0;
        row->item[1].u.number = s->flags;
        if (s->ob && !(s->ob->flags & O_DESTRUCTED)) {
            row->item[2].type = T_OBJECT;
            row->item[2].subtype = 0;
            row->item[2].u.ob = s->ob;
            add_ref(s->ob, "commands");
        } else {
            // A destructed definer is shown as the number 0 and gets no reference.
            row->item[2] = const0;
        }
        if (s->flags & V_FUNCTION) {
            row->item[3].type = T_STRING;
            row->item[3].subtype = STRING_CONSTANT;
            row->item[3].u.string = const_cast<char*>("<function>");
        } else {
            row->item[3].type = T_STRING;
            row->item[3].subtype = STRING_SHARED;
            row->item[3].u.string = ref_string(s->function.s);
        }
        a->item[i].type = T_ARRAY;
        a->item[i].subtype = 0;
        a->item[i].u.arr = row;
    }
    return a;
}

static array* objects_to_array(object** list, int n) {
    array* a = allocate_empty_array(n);
    for (int i = 0; i < n; i++) {
        a->item[i].type = T_OBJECT;
        a->item[i].subtype = 0;
        a->item[i].u.ob = list[i];
        // The list holds borrowed pointers, so the array takes a reference of its own for each
        // element.
        add_ref(list[i], "livings");
    }
    return a;
}

array* livings() {
    std::vector<object*> found;
    // The search stops once max_array_size objects are found, which keeps the array within the
    // limit.
    for (object* o = obj_list; o && (int)found.size() < max_array_size; o = o->next_all) {
        if (o->flags & O_DESTRUCTED)
            continue;
        if ((o->flags & O_HIDDEN) && !object_visible(o))
            continue;
        if (o->flags & O_ENABLE_COMMANDS)
            found.push_back(o);
    }
    return objects_to_array(found.data(), found.size());
}

array* named_livings() {
    std::vector<object*> found;
    for (int h = 0; h < 256; h++)
        for (object* o = hashed_living[h]; o && (int)found.size() < max_array_size; o = o->living_chain) {
            if (!(o->flags & O_ENABLE_COMMANDS) || (o->flags & O_DESTRUCTED))
                continue;
            if ((o->flags & O_HIDDEN) && !object_visible(o))
                continue;
            found.push_back(o);
        }
    return objects_to_array(found.data(), found.size());
}

void stat_living_objects(char* buf, int size) {
    snprintf(buf, size,
             "Hash table of living objects:\n-----------------------------\n"
             "%d living named objects, average search length: %4.2f\n\n",
             num_living_names, (double)search_length / num_searches);
}
