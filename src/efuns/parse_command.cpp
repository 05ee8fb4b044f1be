// efuns/parse_command.cpp - the matcher behind parse_command: a command
// line against a pattern of literal words, optional words, numbers,
// objects, livings, prepositions and free text.
//
// The objects' names, plural names and adjectives are asked for lazily,
// once per object and call, through their own parse_command_*_list
// functions; the master adds global lists, the prepositions and the word
// meaning "all".  Those calls may parse again, so each call has its own
// state, released by an error-handler value on the stack whether the
// parse ends normally or by an error.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "efuns/parse_command.h"
#include "net/add_action.h"
#include "values/array.h"
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/eoperators.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "world/master.h"

namespace {

// What an object said about itself: not asked yet, nothing usable, or a list.
struct word_list {
    // Kept apart from list because null is also a valid answer: an object that returned nothing
    // usable is not asked again during this parse.
    bool asked = false;
    array* list = nullptr;   // counted reference, or null
};

struct parse_state {
    // These vectors run parallel to candidates: entry k describes candidates->item[k]. parse()
    // sizes them once, so the candidate array must keep its size and order until the state is
    // released.
    std::vector<word_list> ids, plurals, adjectives;
    std::vector<char> plurals_derived;   // the object gave no plural names
    array* global_ids = nullptr;
    array* global_plurals = nullptr;
    array* global_adjectives = nullptr;
    array* prepositions = nullptr;
    std::string all_word;
    bool has_all_word = false;
    std::vector<std::string> words;      // the command
    std::vector<std::string> pattern;
    array* candidates = nullptr;
    // The state of the parse that was running when this one began, or null. It becomes the current
    // state again on clean-up.
    parse_state* enclosing = nullptr;
};

// The state of the innermost running parse, which the helpers read instead of taking it as a
// parameter. A nested parse started from an apply() has to put the outer state back before it
// returns, or the outer parse would go on with the wrong words and lists.
parse_state* globals = nullptr;

void release(array*& a) {
    if (a)
        free_array(a);
    a = nullptr;
}

// The error-handler routine: releases the innermost state.
void parse_clean_up(svalue*) {
    // The argument is ignored: handlers lie on the value stack in the order the parses began, so
    // the one being released belongs to the innermost state. That state is unlinked first, then
    // its lists are dropped and it is deleted.
    parse_state* st = globals;
    if (!st)
        return;
    globals = st->enclosing;
    for (auto* v : {&st->ids, &st->plurals, &st->adjectives})
        for (word_list& w : *v)
            release(w.list);
    release(st->global_ids);
    release(st->global_plurals);
    release(st->global_adjectives);
    release(st->prepositions);
    release(st->candidates);
    delete st;
}

// Splits at each single blank. Two blanks in a row inside the text give an empty word, so "get
// lamp" becomes "get", "" and "lamp"; a single blank at the end adds nothing, and a text of one
// blank gives no words.
std::vector<std::string> split_words(const char* text) {
    std::vector<std::string> out;
    const char* p = text;
    // One leading blank is a delimiter, not an empty first word.
    if (*p == ' ')
        p++;
    for (;;) {
        const char* e = strchr(p, ' ');
        if (!e) {
            if (*p)
                out.emplace_back(p);
            break;
        }
        out.emplace_back(p, e - p);
        p = e + 1;
    }
    return out;
}

// Joins the words from..to-1 with single blanks; an empty range gives an empty string.
std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; i++) {
        if (i > from)
            s += ' ';
        s += w[i];
    }
    return s;
}

// An array result of apply(), with a reference of its own; else null.
array* array_result(svalue* r) {
    // master_absent is a marker and not a real result, so it is ruled out before the type is read.
    // The reference added below is the one that release() later drops.
    if (!r || r == master_absent || r->type != T_ARRAY)
        return nullptr;
    r->u.arr->ref++;
    return r->u.arr;
}

bool member_string(const std::string& word, const array* list) {
    if (!list)
        return false;
    for (int i = 0; i < list->size; i++)
        if (list->item[i].type == T_STRING && word == list->item[i].u.string)
            return true;
    return false;
}

// ---- numbers ------------------------------------------------------------------

const char* const num1[20] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                              "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                              "seventeen", "eighteen", "nineteen"};
// The first two entries are empty because numbers below 20 come whole from num1. From 20 on, the
// tens word is joined directly to the unit, as in "twentyone".
const char* const num10[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const ord1[20] = {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth",
                              "ninth", "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth",
                              "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
const char* const ord10[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const sord10[10] = {"", "", "twentieth", "thirtieth", "fortieth", "fiftieth", "sixtieth",
                                "seventieth", "eightieth", "ninetieth"};

// The number a word stands for: counts are 0 or more, ordinals negative.
bool number_parse(const std::string& word, int* out) {
    const char* p = word.c_str();
    while (*p == ' ' || *p == '\t')
        p++;
    const char* q = p;
    if (*q == '+' || *q == '-')
        q++;
    if (*q >= '0' && *q <= '9') {
        // strtol() stops at the first character that is no digit, so "3rd" counts as 3. A negative
        // numeral is refused, which leaves negative results to the ordinals, and large values are
        // capped at the largest int.
        long v = strtol(p, nullptr, 10);
        if (v < 0)
            return false;
        *out = v > 0x7fffffff ? 0x7fffffff : (int)v;
        return true;
    }
    // The word for "all" gives 0, the same count as the numeral 0; item_parse() treats both as a
    // request for everything that matches.
    if (globals->has_all_word && word == globals->all_word) {
        *out = 0;
        return true;
    }
    for (int t = 0; t < 10; t++)
        for (int u = 0; u < 10; u++) {
            // Builds each spelling from 0 to 99 and compares. For t = 1 and u = 3 the word is
            // num1[13], "thirteen"; for t = 4 and u = 2 it is "forty" plus "two", so "fortytwo"
            // gives 42.
            std::string w = std::string(num10[t]) + (t < 2 ? num1[10 * t + u] : num1[u]);
            if (w == word) {
                *out = 10 * t + u;
                return true;
            }
        }
    for (int t = 0; t < 10; t++)
        for (int u = 0; u < 10; u++) {
            std::string w;
            // Round tens have ordinal forms of their own: t = 2 and u = 0 gives "twentieth" and
            // -20. Otherwise the tens word is followed by the unit's ordinal, so "twentyfirst"
            // gives -21 and "third" gives -3.
            if (u == 0)
                w = std::string(sord10[t]) + (t < 2 ? ord1[10 * t] : "");
            else
                w = std::string(ord10[t]) + (t < 2 ? ord1[10 * t + u] : ord1[u]);
            if (w == word) {
                *out = -(10 * t + u);
                return true;
            }
        }
    return false;
}

// ---- plurals ------------------------------------------------------------------

bool is_vowel(char c) {
    return strchr("aeiou", c) != nullptr;
}

std::string parse_one_plural(const std::string& w) {
    // Words shorter than 3 or longer than 91 characters are returned unchanged, which also keeps
    // the substr() lengths below from wrapping round.
    size_t n = w.size();
    if (n < 3 || n > 91)
        return w;
    std::string stem = w.substr(0, n - 1), stem2 = w.substr(0, n - 2);
    char last = w[n - 1], before = w[n - 2];
    // The endings are tried in order and the first that fits decides: "knife" gives "knives",
    // "wolf" "wolves", "torch" "torches" and "box" "boxes".
    if (before == 'f' && last == 'e')
        return stem2 + "ves";
    if (last == 'f')
        return stem + "ves";
    if ((before == 's' || before == 'c') && last == 'h')
        return w + "es";
    if (last == 's' || last == 'x')
        return w + "es";
    // A vowel before the y keeps it, so "key" falls through to "keys" while "ruby" gives "rubies".
    // The u of "quy" does not count as a vowel: "soliloquy" gives "soliloquies".
    if (last == 'y' && (!is_vowel(before) || (before == 'u' && n >= 3 && w[n - 3] == 'q')))
        return stem + "ies";
    // Reached only by words that none of the endings above caught, so a new entry ending in f, fe,
    // s, x, sh or ch would have no effect here. The whole word must match an entry.
    static const char* const irregular[][2] = {
        {"corpse", "corpses"}, {"tooth", "teeth"}, {"foot", "feet"}, {"man", "men"},
        {"woman", "women"}, {"child", "children"}, {"sheep", "sheep"}, {"goose", "geese"},
        {"mouse", "mice"}, {"deer", "deer"}, {"moose", "moose"},
    };
    for (const auto& pair : irregular)
        if (w == pair[0])
            return pair[1];
    return w + "s";
}

// The plural of a name: a single word directly; in a name of several
// words each word before "of" ('bottle of wine' -> 'bottles of wine'),
// and without "of" the last word ('red sword' -> 'red swords').
std::string plural_of_name(const std::string& name) {
    if (name.find(' ') == std::string::npos)
        return parse_one_plural(name);
    std::vector<std::string> w = split_words(name.c_str());
    bool has_of = false;
    for (size_t i = 0; i + 1 < w.size(); i++)
        if (w[i + 1] == "of") {
            w[i] = parse_one_plural(w[i]);
            has_of = true;
        }
    if (!has_of && !w.empty())
        w.back() = parse_one_plural(w.back());
    return join(w, 0, w.size());
}

// ---- what the objects say about themselves ---------------------------------------

object* candidate(int k) {
    // Returns null once the slot no longer holds a live object. The pointer is not counted, and
    // any apply() may destruct the object, so callers ask again after each step that may run LPC
    // code.
    svalue* v = &globals->candidates->item[k];
    return v->type == T_OBJECT && !(v->u.ob->flags & O_DESTRUCTED) ? v->u.ob : nullptr;
}

array* ask(object* ob, const char* fun) {
    return array_result(apply(fun, ob, 0, ORIGIN_DRIVER));
}

// Fills the three lists of candidate k on first use. The plurals come first because the step for
// the ids must know whether the object gave any: if not, plurals are derived from the ids. An
// object with ids "sword" and "red blade" and no plural list gets "swords" and "red blades".
void load_lpc_info(int k) {
    object* ob = candidate(k);
    if (!ob)
        return;
    if (!globals->plurals[k].asked) {
        array* a = ask(ob, "parse_command_plural_id_list");
        globals->plurals[k].asked = true;
        globals->plurals[k].list = a;
        globals->plurals_derived[k] = a == nullptr;
    }
    if (!globals->ids[k].asked) {
        array* a = ask(ob, "parse_command_id_list");
        globals->ids[k].asked = true;
        globals->ids[k].list = a;
        if (a && globals->plurals_derived[k] && !globals->plurals[k].list) {
            // The derived list has the size of the id list. Slots for entries that are not strings
            // are left as allocated, and match_object() skips them.
            array* p = allocate_array(a->size);
            for (int i = 0; i < a->size; i++)
                if (a->item[i].type == T_STRING) {
                    std::string pl = plural_of_name(a->item[i].u.string);
                    p->item[i].type = T_STRING;
                    p->item[i].subtype = STRING_MALLOC;
                    p->item[i].u.string = int_string_copy(pl.c_str());
                }
            globals->plurals[k].list = p;
        }
    }
    if (!globals->adjectives[k].asked) {
        globals->adjectives[k].list = ask(ob, "parse_command_adjective_id_list");
        globals->adjectives[k].asked = true;
    }
}

bool is_adjective(int k, const std::string& w) {
    return member_string(w, globals->adjectives[k].list) || member_string(w, globals->global_adjectives);
}

// The words from..to-1 covered by adjective phrases, the longest first.
bool adjectives_cover(int k, size_t from, size_t to) {
    // At each position the longest phrase is taken and the search goes on behind it, without going
    // back to try a shorter one. With the adjectives "very big" and "red", the words "very big
    // red" are covered in two steps. An empty range counts as covered, so a bare name matches.
    const std::vector<std::string>& w = globals->words;
    size_t i = from;
    while (i < to) {
        // 0 can stand for "none found", because j is greater than i and so at least 1.
        size_t best = 0;
        for (size_t j = to; j > i; j--)
            if (is_adjective(k, join(w, i, j))) {
                best = j;
                break;
            }
        if (!best)
            return false;
        i = best;
    }
    return true;
}

// Candidate k named from word c on: the position of the name's last word,
// or -1.  A match through a plural list sets *plural.
int match_object(int k, int c, bool* plural) {
    const std::vector<std::string>& w = globals->words;
    // Singular lists come first and plural lists second, so index 2 and above means a plural. If
    // *plural is already set on entry, the singular lists are skipped.
    array* lists[4] = {globals->global_ids, globals->ids[k].list, globals->global_plurals, globals->plurals[k].list};
    for (int l = *plural ? 2 : 0; l < 4; l++) {
        array* list = lists[l];
        if (!list)
            continue;
        for (int n = 0; n < list->size; n++) {
            if (list->item[n].type != T_STRING)
                continue;
            std::vector<std::string> name = split_words(list->item[n].u.string);
            if (name.empty())
                continue;
            // The name may start at c or later, but the words between must all be adjectives. In
            // "red sword" with c = 0 and the name "sword", the name is found at e = 1, word 0 has
            // to be an adjective, and the result is 1. If the adjectives fail, the next name in
            // the list is tried.
            for (size_t e = c; e + name.size() <= w.size(); e++) {
                bool same = true;
                for (size_t i = 0; i < name.size() && same; i++)
                    same = w[e + i] == name[i];
                if (!same)
                    continue;
                if (!adjectives_cover(k, c, e))
                    break;   // the first place the name appears decides
                if (l >= 2)
                    *plural = true;
                return (int)(e + name.size() - 1);
            }
        }
    }
    return -1;
}

// ---- elements -----------------------------------------------------------------

svalue array_of_objects(int count, const std::vector<object*>& obs) {
    // Element 0 holds the count and the objects follow from index 1, each with a reference of its
    // own. The caller owns the returned value and with it the array.
    array* a = allocate_array((int)obs.size() + 1);
    a->item[0].u.number = count;
    for (size_t i = 0; i < obs.size(); i++) {
        a->item[i + 1].type = T_OBJECT;
        a->item[i + 1].u.ob = obs[i];
        add_ref(obs[i], "parse_command");
    }
    svalue v;
    v.type = T_ARRAY;
    v.subtype = 0;
    v.u.arr = a;
    return v;
}

svalue object_value(object* ob) {
    svalue v;
    v.type = T_OBJECT;
    v.subtype = 0;
    v.u.ob = ob;
    add_ref(ob, "parse_command");
    return v;
}

svalue string_value(const std::string& s) {
    svalue v;
    v.type = T_STRING;
    v.subtype = STRING_MALLOC;
    v.u.string = int_string_copy(s.c_str());
    return v;
}

// A group of candidates (those with only_living set: the livings), with an
// optional number in front.
bool item_parse(int* c, svalue* value, bool only_living) {
    // The first word is read without a range check, so *c must lie within the command. *c and
    // *value are written only on success.
    const std::vector<std::string>& w = globals->words;
    int pos = *c, count = 0;
    bool numbered = number_parse(w[pos], &count);
    if (numbered)
        pos++;
    // 0 and counts above 1 restrict the match to the plural lists: "two swords" needs "swords".
    // One, an ordinal such as "third" (-3), or no number at all lets the singular lists be tried
    // first.
    bool plural_asked = numbered && (count == 0 || count > 1);
    std::vector<object*> found;
    int furthest = -1;
    bool any_plural = false;
    for (int k = 0; k < globals->candidates->size; k++) {
        object* ob = candidate(k);
        if (!ob || (only_living && !(ob->flags & O_ENABLE_COMMANDS)))
            continue;
        // A lone "all" at the end of the command takes each live candidate, or each living one if
        // only_living is set, without asking for names.
        if (numbered && count == 0 && pos >= (int)w.size()) {
            found.push_back(ob);
            continue;
        }
        if (pos >= (int)w.size())
            continue;
        load_lpc_info(k);
        if (!candidate(k))
            continue;   // destructed while it described itself
        bool plural = plural_asked;
        int e = match_object(k, pos, &plural);
        if (e < 0)
            continue;
        found.push_back(candidate(k));
        any_plural |= plural;
        // Candidates may match names of different lengths, and all of them are kept. The longest
        // match decides where the command goes on, so its words are not left over for the next
        // pattern element.
        if (e > furthest)
            furthest = e;
    }
    if (found.empty())
        return false;
    if (furthest >= 0)
        pos = furthest + 1;
    // Without a number the wording decides: "sword" gives 1 and "swords" gives 0, meaning all. The
    // count is only reported; the list of found objects is not cut down to it.
    if (!numbered)
        count = any_plural ? 0 : 1;
    *c = pos;
    *value = array_of_objects(count, found);
    return true;
}

bool single_object(int* c, svalue* value) {
    for (int k = 0; k < globals->candidates->size; k++) {
        if (!candidate(k))
            continue;
        load_lpc_info(k);
        if (!candidate(k))
            continue;
        // The first candidate in array order that matches wins, and its value is the object itself
        // and not an array. plural starts as false, so singular and plural names are both
        // accepted, and the flag is not used afterwards.
        bool plural = false;
        int e = match_object(k, *c, &plural);
        if (e >= 0) {
            *value = object_value(candidate(k));
            *c = e + 1;
            return true;
        }
    }
    return false;
}

bool living_parse(int* c, svalue* value) {
    // The value's form depends on the way it was found: a match among the candidates gives an
    // array with the count first, while the lookup by living name below gives a single object,
    // which need not be a candidate, and uses up one word.
    if (item_parse(c, value, true))
        return true;
    const char* name = globals->words[*c].c_str();
    object* ob = find_living_object(name, 1);
    if (!ob)
        ob = find_living_object(name, 0);
    if (!ob || (ob->flags & O_DESTRUCTED))
        return false;
    *value = object_value(ob);
    (*c)++;
    return true;
}

bool preposition_parse(int* c, svalue* value) {
    array* list = globals->prepositions;
    if (!list)
        return false;
    const std::vector<std::string>& w = globals->words;
    // The first entry that fits wins, not the longest. For "in front of" to be taken as a whole it
    // must stand before "in" in the master's list.
    for (int i = 0; i < list->size; i++) {
        if (list->item[i].type != T_STRING)
            continue;
        std::vector<std::string> p = split_words(list->item[i].u.string);
        if (p.empty() || *c + p.size() > w.size())
            continue;
        bool same = true;
        for (size_t j = 0; j < p.size() && same; j++)
            same = w[*c + j] == p[j];
        if (same) {
            *value = string_value(list->item[i].u.string);
            *c += (int)p.size();
            return true;
        }
    }
    return false;
}

// One pattern element at command word *c.  *has_value tells whether
// *value was filled (the caller owns it then).
bool one_parse(const std::string& pat, int* c, svalue* value, bool* has_value) {
    const std::vector<std::string>& w = globals->words;
    *has_value = false;
    // Takes the rest of the command and succeeds even when no words are left, giving an empty
    // string. It is tested before the range check below for that reason.
    if (pat == "%s") {
        *value = string_value(join(w, *c, w.size()));
        *has_value = true;
        *c = (int)w.size();
        return true;
    }
    // All cases below read w[*c], so the end of the command has to be ruled out here.
    if (*c >= (int)w.size())
        return false;
    if (pat.size() >= 2 && pat[0] == '%') {
        bool ok = false;
        // Setting bit 0x20 makes the letter lower case, so "%W" works like "%w". Characters after
        // the letter are not looked at.
        switch (pat[1] | 0x20) {
        case 'w':
            *value = string_value(w[*c]);
            (*c)++;
            ok = true;
            break;
        case 'd': {
            int n;
            if (number_parse(w[*c], &n)) {
                value->type = T_NUMBER;
                value->subtype = 0;
                value->u.number = n;
                (*c)++;
                ok = true;
            }
            break;
        }
        case 'i': ok = item_parse(c, value, false); break;
        case 'o': ok = single_object(c, value); break;
        case 'l': ok = living_parse(c, value); break;
        case 'p': ok = preposition_parse(c, value); break;
        default: return true;   // not an element: ignored
        }
        *has_value = ok;
        return ok;
    }
    if (pat[0] == '\'' || pat[0] == '[') {
        // The first and last characters are cut off, so 'get' and [get] both stand for the word
        // get. The pattern was split at blanks, so such an element holds a single word.
        std::string text = pat.size() >= 2 ? pat.substr(1, pat.size() - 2) : std::string();
        if (w[*c] == text) {
            (*c)++;
            return true;
        }
        // A word that does not match ends a quoted element, whereas a bracketed one still succeeds
        // and leaves *c where it was.
        return pat[0] == '[';
    }
    return true;   // any other word is ignored
}

// Element i with its alternatives ("a / b / c").  *next receives the
// pattern index after the chain.
bool sub_parse(size_t i, int* c, svalue* value, bool* has_value, size_t* next) {
    const std::vector<std::string>& p = globals->pattern;
    bool ok = false;
    size_t at = i;
    for (;;) {
        // Each alternative starts from the same command word, and *c moves only when one succeeds.
        // For the pattern 'get' / 'take' %i, either word matches element 0 and *next becomes 3,
        // the index of %i.
        int pos = *c;
        if (one_parse(p[at], &pos, value, has_value)) {
            *c = pos;
            ok = true;
            break;
        }
        if (at + 2 < p.size() && p[at + 1] == "/")
            at += 2;
        else
            break;
    }
    // Skip the rest of the chain.
    while (at + 2 < p.size() && p[at + 1] == "/")
        at += 2;
    *next = at + 1;
    return ok;
}

void store_value(svalue* slots, int num_arg, int* j, svalue* v) {
    // Ownership of *v passes to the slot, whose old value is freed first, or *v is freed when the
    // slots have run out. *j counts on in both cases, so surplus values are dropped without
    // stopping the match.
    if (*j < num_arg) {
        free_svalue(&slots[*j]);
        slots[*j] = *v;
    } else {
        free_svalue(v);
    }
    (*j)++;
}

bool match_all(svalue* slots, int num_arg) {
    const std::vector<std::string>& p = globals->pattern;
    const std::vector<std::string>& w = globals->words;
    size_t i = 0;
    int c = 0, j = 0;
    while (i < p.size()) {
        // Holds a value only when has_value is true after sub_parse(); otherwise it is
        // uninitialised and must not be stored or freed.
        svalue v;
        bool has_value;
        size_t next;
        if (p[i] == "%s") {
            if (i + 1 == p.size()) {
                svalue s = string_value(join(w, c, w.size()));
                store_value(slots, num_arg, &j, &s);
                c = (int)w.size();
                i++;
                continue;
            }
            bool found = false;
            // Free text before another element is as short as possible: the next element is tried
            // at each word from c on. For 'put' %s 'in' %i and "put red ball in box", c is 1 and
            // 'in' fits at k = 3, so %s becomes "red ball" and c becomes 4. The first fit is
            // final; a later failure does not lead back here.
            for (int k = c; k < (int)w.size(); k++) {
                int pos = k;
                if (!sub_parse(i + 1, &pos, &v, &has_value, &next))
                    continue;
                // The text is stored before the value of the element behind it, so the slots
                // follow the order of the pattern.
                svalue s = string_value(join(w, c, k));
                store_value(slots, num_arg, &j, &s);
                if (has_value)
                    store_value(slots, num_arg, &j, &v);
                c = pos;
                i = next;
                found = true;
                break;
            }
            if (!found)
                return false;
            continue;
        }
        if (p[i] == "/") {
            i++;
            continue;
        }
        if (!sub_parse(i, &c, &v, &has_value, &next))
            return false;
        if (has_value)
            store_value(slots, num_arg, &j, &v);
        i = next;
    }
    // Leftover words make the match fail: "get lamp now" does not fit 'get' %i when %i ends at
    // "lamp". Slots filled before a failure keep their new values.
    return c == (int)w.size();
}

// Candidates: the object and everything inside it, depth first.
void deep_inventory(object* ob, std::vector<object*>* out) {
    for (object* o = ob->inventory_head; o; o = o->next_sibling) {
        out->push_back(o);
        deep_inventory(o, out);
    }
}

array* candidates_of(svalue* v) {
    if (v->type == T_ARRAY) {
        // A copy is used because names are asked for by running LPC code, which may change the
        // caller's array while the parse still relies on its size and order.
        array* a = copy_array(v->u.arr);
        check_for_destr(a);
        return a;
    }
    if (v->type == T_OBJECT && !(v->u.ob->flags & O_DESTRUCTED)) {
        std::vector<object*> obs{v->u.ob};
        deep_inventory(v->u.ob, &obs);
        array* a = allocate_array((int)obs.size());
        for (size_t i = 0; i < obs.size(); i++) {
            a->item[i].type = T_OBJECT;
            a->item[i].u.ob = obs[i];
            add_ref(obs[i], "parse_command");
        }
        return a;
    }
    error("Bad second argument to parse_command()\n");
}

array* master_list(const char* fun) {
    if (!master_ob || (master_ob->flags & O_DESTRUCTED))
        return nullptr;
    return array_result(apply(fun, master_ob, 0, ORIGIN_DRIVER));
}

}  // namespace

int parse(svalue* cmd, svalue* ob_or_array, svalue* pattern, svalue* slots, int num_arg) {
    if (cmd->type != T_STRING || pattern->type != T_STRING || !*cmd->u.string || !*pattern->u.string)
        return 0;
    // This may raise an error, so it runs before the state exists and there is nothing to release
    // yet.
    array* cands = candidates_of(ob_or_array);
    parse_state* st = new parse_state;
    st->enclosing = globals;
    globals = st;
    st->candidates = cands;
    if (sp + 1 >= end_of_stack) {
        // The handler value is not on the stack at this point, so the state has to be released by
        // hand before the overflow is raised.
        parse_clean_up(nullptr);
        stack_overflow();
    }
    ++sp;
    // From here on the state belongs to this stack value: popping it, at the normal end or while
    // an error unwinds the stack, runs parse_clean_up(). Nothing below may delete the state
    // directly.
    sp->type = T_ERROR_HANDLER;
    sp->subtype = 0;
    sp->u.error_handler = parse_clean_up;
    svalue* handler = sp;

    st->words = split_words(cmd->u.string);
    st->pattern = split_words(pattern->u.string);
    size_t n = cands->size;
    st->ids.resize(n);
    st->plurals.resize(n);
    st->adjectives.resize(n);
    st->plurals_derived.assign(n, 0);

    st->global_ids = master_list("parse_command_id_list");
    st->global_plurals = master_list("parse_command_plural_id_list");
    st->global_adjectives = master_list("parse_command_adjective_id_list");
    st->prepositions = array_result(apply_master_ob(APPLY_PARSE_COMMAND_PREPOS_LIST, 0));
    svalue* all = apply_master_ob(APPLY_PARSE_COMMAND_ALL_WORD, 0);
    if (all && all != master_absent && all->type == T_STRING) {
        // The word is copied into the state, so it does not depend on how long the result of the
        // apply stays valid.
        st->all_word = all->u.string;
        st->has_all_word = true;
    }

    bool ok = match_all(slots, num_arg);
    // The handler value is on top again: popping it releases the state.
    if (sp != handler)
        pop_n_elems((int)(sp - handler));
    pop_stack();
    return ok ? 1 : 0;
}
