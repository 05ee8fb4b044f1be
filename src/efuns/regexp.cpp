// efuns/regexp.cpp - the pattern efuns regexp and reg_assoc on the
// regular-expression engine.
//
// Patterns are compiled in the efuns' mode (regexp_user 1, plain
// parentheses group) and a compile error is raised with the engine's
// message.  A match can raise the evaluation-cost abort, so compiled
// expressions are held by owners that let go of them however the efun ends.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "vm/regexp.h"

namespace {

// Recently compiled patterns: mudlib code matches the same few patterns
// over and over, and compiling costs more than most matches.  An entry in
// use is never evicted; a borrowed expression is given back by its
// `compiled` holder however the efun ends.
struct cached_pattern {
    std::string text;
    regexp* re = nullptr;
    int busy = 0;          // holders borrowing it
    uint64_t used = 0;     // for least-recently-used eviction
};
constexpr int PATTERN_CACHE_SIZE = 16;
cached_pattern pattern_cache[PATTERN_CACHE_SIZE];
uint64_t pattern_clock = 0;

// A compiled expression held for one efun call: borrowed from the cache,
// or owned when every cache entry was busy.
struct compiled {
    regexp* re = nullptr;
    cached_pattern* entry = nullptr;

    compiled() = default;
    compiled(const compiled&) = delete;
    compiled& operator=(const compiled&) = delete;
    compiled(compiled&& o) noexcept : re(o.re), entry(o.entry) { o.re = nullptr, o.entry = nullptr; }
    ~compiled() {
        if (entry)
            entry->busy--;
        else
            regfree(re);
    }
    regexp* get() const { return re; }
    regexp* operator->() const { return re; }
};

// The compiled pattern (efun mode: plain parentheses group), raising the
// engine's message when it does not compile.
compiled compile(const char* pattern) {
    compiled c;
    cached_pattern* slot = nullptr;
    for (cached_pattern& e : pattern_cache) {
        if (e.re && e.text == pattern) {
            e.busy++;
            e.used = ++pattern_clock;
            c.re = e.re;
            c.entry = &e;
            return c;
        }
        if (!e.busy && (!slot || (slot->re && (!e.re || e.used < slot->used)))) slot = &e;
    }
    regexp_user = 1;
    regexp* re = regcomp(pattern, 0);
    if (!re) error("%s", regexp_error);
    c.re = re;
    if (slot) {
        regfree(slot->re);
        slot->text = pattern;
        slot->re = re;
        slot->busy = 1;
        slot->used = ++pattern_clock;
        c.entry = slot;
    }
    return c;
}

// Flag bits of regexp(array, pattern, flags).
constexpr int REGEXP_WITH_INDEX = 1;   // each selected element preceded by its 1-based index
constexpr int REGEXP_EXCLUDE = 2;      // select the elements that do not match

// The elements of arr selected by the pattern.
array* match_regexp(array* arr, const char* pattern, int flags) {
    if (arr->size == 0) return allocate_empty_array(0);
    compiled re = compile(pattern);
    std::vector<int> chosen;
    for (int i = 0; i < arr->size; i++) {
        const svalue* v = &arr->item[i];
        if (v->type != T_STRING) continue;
        bool hit = regexec(re.get(), v->u.string) != 0;
        if (hit != ((flags & REGEXP_EXCLUDE) != 0)) chosen.push_back(i);
    }
    int per = (flags & REGEXP_WITH_INDEX) ? 2 : 1;
    array* out = allocate_empty_array((int)chosen.size() * per);
    svalue* w = out->item;
    for (int i : chosen) {
        if (per == 2) {
            *w = const0;
            (w++)->u.number = i + 1;
        }
        assign_svalue_no_free(w++, &arr->item[i]);
    }
    return out;
}

// A new malloced string of the bytes [from, to).
svalue piece(const char* from, const char* to) {
    svalue v;
    v.type = T_STRING;
    v.subtype = STRING_MALLOC;
    v.u.string = int_string_copy_n(from, size_t(to - from));
    return v;
}

}  // namespace

void f_regexp() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    int flags = 0;
    if (n == 3) {
        if (args[2].type != T_NUMBER) error("Bad argument 3 to regexp()\n");
        if (args[0].type == T_STRING) error("3rd argument illegal for regexp(string, string)\n");
        flags = args[2].u.number;
        pop_stack();
    }
    if (args[0].type == T_STRING) {
        compiled re = compile(args[1].u.string);
        int hit = regexec(re.get(), args[0].u.string) != 0;
        pop_2_elems();
        push_number(hit);
        return;
    }
    array* out = match_regexp(args[0].u.arr, args[1].u.string, flags);
    pop_2_elems();
    push_refed_array(out);
}

// Splits the string into the matches of the patterns and the text between
// them.  At each position the pattern whose match starts right there wins
// at once; otherwise the earliest match, the lower index on a tie.  The
// result is ({ pieces, tokens }): 2n + 1 pieces for n matches, the matches
// at the odd places with their pattern's token, the rest with the default.
void f_reg_assoc() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    if (args[2].type != T_ARRAY) error("Bad argument 3 to reg_assoc()\n");
    array* pats = args[1].u.arr;
    array* toks = args[2].u.arr;
    if (pats->size != toks->size) error("Pattern and token array sizes must be identical.\n");
    for (int i = 0; i < pats->size; i++)
        if (pats->item[i].type != T_STRING) error("Non-string found in pattern array.\n");
    const svalue* deflt = n == 4 ? &args[3] : &const0;
    const char* str = args[0].u.string;

    struct found {
        int pattern;
        const char* start;
        const char* end;
    };
    std::vector<found> matches;
    if (pats->size > 0) {
        std::vector<compiled> res;
        res.reserve(pats->size);
        for (int i = 0; i < pats->size; i++) res.push_back(compile(pats->item[i].u.string));
        for (const char* at = str; *at;) {
            int best = -1;
            const char* best_start = nullptr;
            for (int i = 0; i < (int)res.size(); i++) {
                if (!regexec(res[i].get(), at)) continue;
                const char* s = res[i]->startp[0];
                if (best < 0 || s < best_start) {
                    best = i;
                    best_start = s;
                }
                if (s == at) break;
            }
            if (best < 0) break;
            const char* end = res[best]->endp[0];
            matches.push_back({best, best_start, end});
            at = end;
            if (best_start == end) {
                if (!*at) break;
                at++;
            }
        }
    }

    int count = (int)matches.size();
    array* texts = allocate_empty_array(2 * count + 1);
    // Filled before the next allocation can raise, so both stay sound.
    const char* from = str;
    for (int i = 0; i < count; i++) {
        texts->item[2 * i] = piece(from, matches[i].start);
        texts->item[2 * i + 1] = piece(matches[i].start, matches[i].end);
        from = matches[i].end;
    }
    texts->item[2 * count] = piece(from, from + std::strlen(from));
    push_refed_array(texts);
    array* tokens = allocate_empty_array(2 * count + 1);
    for (int i = 0; i < count; i++) {
        assign_svalue_no_free(&tokens->item[2 * i], deflt);
        assign_svalue_no_free(&tokens->item[2 * i + 1], &toks->item[matches[i].pattern]);
    }
    assign_svalue_no_free(&tokens->item[2 * count], deflt);
    push_refed_array(tokens);
    array* result = allocate_empty_array(2);
    result->item[0] = sp[-1];
    result->item[1] = sp[0];
    sp -= 2;
    pop_n_elems(n);
    push_refed_array(result);
}
