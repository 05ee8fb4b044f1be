// net/add_action.h - sentences, the verb parser, the command pass, input
// functions, snooping and the living-name table.
//
// A sentence binds a verb to a function in an object (add_action) or holds
// a pending input_to/get_char.  Verb sentences sit in the `actions` list of
// the living object that may use them, newest first; they are removed when
// their object or the user moves away or is destructed.
#pragma once

#include <cstdint>

#include "values/svalue.h"

struct object;
struct interactive;
struct array;
struct funp;

constexpr int V_SHORT = 1;      // the verb need only begin the command
constexpr int V_NOSPACE = 2;    // the argument may follow the verb directly
constexpr int V_FUNCTION = 4;   // `function` is a function pointer

struct sentence {
    char* verb;                 // shared string; null for input_to
    sentence* next;
    object* ob;                 // owner of the function
    union {
        char* s;                // shared string
        funp* f;                // counted function pointer (V_FUNCTION)
    } function;
    int flags;
};

extern int tot_alloc_sentence;
sentence* alloc_sentence();
void free_sentence(sentence* s);

// The command pass: runs one command of one user.  1 when one was taken.
// May run LPC code.
bool process_user_command();
// The process_input apply, then the verb parser.  May run LPC code.
int process_input(interactive* ip, char* command);
// Finds and calls the verbs of `command` for ob as command giver.
// 1 when a verb function accepted it.  May run LPC code.
int parse_command(char* command, object* ob);

void add_action(svalue* function, const char* verb, int flags);
void remove_sent(object* ob, object* user);
void enable_commands(int on);
void clear_notify(object* user);
// Drops every sentence of ob's own list (destruction of the user).
void free_sentences(object* ob);

extern object* current_interactive;
extern char* last_verb;
extern int illegal_sentence_action;
extern object* illegal_sentence_ob;

// Snooping.
int new_set_snoop(object* snooper, object* target);
object* query_snoop(object* ob);
object* query_snooping(object* ob);
// Passes text to the snooper's receive_snoop.  May run LPC code.
void receive_snoop(const char* text, int len, object* snooper);

// Living names.
extern int num_living_names;
int hash_living_name(const char* name);
object* find_living_object(const char* name, int users_only);
void set_living_name(object* ob, const char* name);
void remove_living_name(object* ob);
array* commands(object* ob);
array* livings();
array* named_livings();
void stat_living_objects(char* buf, int size);

// The command-failure text: the configured "default fail message" with a
// newline, or "What?\n"; a shared string.
extern char* default_fail_message;
