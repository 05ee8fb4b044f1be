// efuns/strings.cpp - the efuns that build, search and reshape strings:
// case changes, strcmp and strsrch, replace_string, repeat_string, explode
// and implode, pluralize, query_num, base_name and crc32.
//
// Each routine finds its arguments on top of the value stack (st_num_arg of
// them) and leaves its result in their place.  A string is changed in place
// only after unlink_string_svalue() has made it private.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"

namespace {

inline bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline char to_lower(char c) { return is_upper((unsigned char)c) ? char(c + ('a' - 'A')) : c; }

// A new malloced string holding the n bytes at text.
char* new_string_of(const char* text, size_t n) {
    char* s = int_new_string(n);
    std::memcpy(s, text, n);
    s[n] = 0;
    return s;
}

// Replaces the n arguments on top of the stack by the malloced string s.
void return_string(int n, char* s) {
    pop_n_elems(n);
    push_malloced_string(s);
}

// Replaces the n arguments on top of the stack by the value v (its
// reference passes to the stack).
void return_value(int n, svalue v) {
    pop_n_elems(n);
    *++sp = v;   // n >= 1 slots were just freed
}

}  // namespace

// ---------------------------------------------------------------------------
// Case changes.

void f_capitalize() {
    if (is_lower((unsigned char)sp->u.string[0])) {
        unlink_string_svalue(sp);
        sp->u.string[0] = char(sp->u.string[0] - ('a' - 'A'));
    }
}

// Converts every byte for which `test` holds by adding `delta`, making the
// string private only when there is something to change.
static void change_case(bool (*test)(unsigned char), int delta) {
    size_t len = svalue_strlen(sp);
    const char* s = sp->u.string;
    size_t i = 0;
    while (i < len && !test((unsigned char)s[i])) i++;
    if (i == len) return;
    unlink_string_svalue(sp);
    char* w = sp->u.string;
    for (; i < len; i++)
        if (test((unsigned char)w[i])) w[i] = char(w[i] + delta);
}

void f_lower_case() { change_case(is_upper, 'a' - 'A'); }

void f_upper_case() { change_case(is_lower, 'A' - 'a'); }

// ---------------------------------------------------------------------------
// Comparing and searching.

void f_strcmp() {
    int r = std::strcmp(sp[-1].u.string, sp[0].u.string);
    pop_2_elems();
    push_number(r);
}

void f_strsrch() {
    const char* s = sp[-2].u.string;
    size_t slen = svalue_strlen(sp - 2);
    char one[2] = {0, 0};
    const char* pat;
    size_t plen;
    if (sp[-1].type == T_NUMBER) {
        one[0] = char(sp[-1].u.number & 0xff);
        pat = one;
        plen = one[0] ? 1 : 0;
    } else {
        pat = sp[-1].u.string;
        plen = svalue_strlen(sp - 1);
    }
    int dir = sp->u.number;
    long found = -1;
    if (plen != 0 && plen <= slen) {
        if (dir == 0) {
            const char* hit = plen == 1 ? (const char*)std::memchr(s, pat[0], slen)
                                        : (const char*)memmem(s, slen, pat, plen);
            if (hit) found = hit - s;
        } else {
            for (size_t i = slen - plen + 1; i-- > 0;)
                if (s[i] == pat[0] && std::memcmp(s + i, pat, plen) == 0) {
                    found = (long)i;
                    break;
                }
        }
    }
    pop_3_elems();
    push_number((int32_t)found);
}

// ---------------------------------------------------------------------------
// replace_string.

// The Horspool scan for patterns of m >= 2 bytes: each skip entry starts at
// m and becomes m - 1 - i for the pattern byte at index i.  The byte under
// the pattern's last position gives the skip; a zero entry compares the
// whole pattern there, and a mismatch moves on one byte.  `found` is
// called with each occurrence (without overlap) until it answers true.
template <class Skip, class Found>
static void horspool(const char* s, size_t slen, const char* pat, size_t m, Found found) {
    Skip skip[256];
    for (Skip& k : skip) k = (Skip)m;
    for (size_t i = 0; i < m; i++) skip[(unsigned char)pat[i]] = (Skip)(m - 1 - i);
    size_t pos = 0;
    while (pos + m <= slen) {
        size_t k = skip[(unsigned char)s[pos + m - 1]];
        if (k) {
            pos += k;
        } else if (std::memcmp(s + pos, pat, m) == 0) {
            if (found(pos)) return;
            pos += m;
        } else {
            pos++;
        }
    }
}

// The starting positions of the occurrences of pat in s numbered first to
// last (from 1, left to right, without overlap); the scan stops after the
// one numbered last.
static std::vector<uint32_t> occurrences(const char* s, size_t slen, const char* pat, size_t m, long first,
                                         long last) {
    std::vector<uint32_t> hits;
    long number = 0;
    if (m > slen) return hits;
    auto found = [&](size_t pos) {
        ++number;
        if (number >= first) hits.push_back((uint32_t)pos);
        return number >= last;
    };
    if (m == 1) {
        for (const char* p = s; (p = (const char*)std::memchr(p, pat[0], slen - size_t(p - s))) != nullptr; p++)
            if (found(size_t(p - s))) break;
    } else if (m < 256) {
        horspool<uint8_t>(s, slen, pat, m, found);   // a small table is cheap to fill
    } else {
        horspool<size_t>(s, slen, pat, m, found);
    }
    return hits;
}

void f_replace_string() {
    int n = st_num_arg;
    if (n > 5) error("Too many args to replace_string.\n");
    svalue* arg = sp - n + 1;
    for (int i = 3; i < n; i++)
        if (arg[i].type != T_NUMBER) bad_argument(&arg[i], T_NUMBER, i + 1, EFUN_replace_string);
    long first = 0, last = max_string_length;
    if (n == 4) last = arg[3].u.number;
    if (n == 5) {
        first = arg[3].u.number;
        last = arg[4].u.number;
    }
    if (last == 0) last = max_string_length;
    pop_n_elems(n - 3);

    const char* s = arg[0].u.string;
    size_t slen = svalue_strlen(&arg[0]);
    const char* pat = arg[1].u.string;
    size_t m = svalue_strlen(&arg[1]);
    const char* rep = arg[2].u.string;
    size_t rlen = svalue_strlen(&arg[2]);
    if (first > last || m == 0) {
        pop_2_elems();
        return;
    }
    std::vector<uint32_t> hits = occurrences(s, slen, pat, m, first, last);
    if (hits.empty()) {
        pop_2_elems();
        return;
    }
    size_t len = slen - hits.size() * m + hits.size() * rlen;
    // A longer replacement is built in a work area of max_string_length
    // bytes: a result that would reach that size gives the undefined zero.
    if (rlen > m && len >= (size_t)max_string_length) {
        pop_3_elems();
        push_undefined();
        return;
    }
    char* out = int_new_string(len);
    char* w = out;
    size_t from = 0;
    for (uint32_t pos : hits) {
        std::memcpy(w, s + from, pos - from);
        w += pos - from;
        std::memcpy(w, rep, rlen);
        w += rlen;
        from = pos + m;
    }
    std::memcpy(w, s + from, slen - from);
    out[len] = 0;
    return_string(3, out);
}

// ---------------------------------------------------------------------------
// repeat_string.

void f_repeat_string() {
    size_t len = svalue_strlen(sp - 1);
    long n = sp->u.number;
    if (n <= 0 || len == 0) {
        pop_2_elems();
        push_constant_string("");
        return;
    }
    size_t count = (size_t)n;
    if (count > (size_t)max_string_length / len) count = (size_t)max_string_length / len;
    pop_stack();
    if (count == 1) return;
    if (count == 0) {   // one copy alone passes the limit
        pop_stack();
        push_constant_string("");
        return;
    }
    const char* s = sp->u.string;
    char* out = int_new_string(len * count);
    for (size_t i = 0; i < count; i++) std::memcpy(out + i * len, s, len);
    out[len * count] = 0;
    return_string(1, out);
}

// ---------------------------------------------------------------------------
// explode and implode.

// The first occurrence of d (dlen >= 1) in [p, end), or null.
static const char* find_delimiter(const char* p, const char* end, const char* d, size_t dlen) {
    if (dlen == 1) return (const char*)std::memchr(p, d[0], size_t(end - p));
    return (const char*)memmem(p, size_t(end - p), d, dlen);
}

// The pieces of s between the occurrences of d.  One leading delimiter is
// dropped, and so is the empty piece after a trailing one.  At most
// max_array_size pieces are returned: the first ones.
array* explode_string(const char* s, size_t slen, const char* d, size_t dlen) {
    if (slen == 0) return allocate_empty_array(0);
    if (dlen == 0) {
        int n = slen < (size_t)max_array_size ? (int)slen : max_array_size;
        array* a = allocate_empty_array(n);
        for (int i = 0; i < n; i++) {
            a->item[i].type = T_STRING;
            a->item[i].subtype = STRING_MALLOC;
            a->item[i].u.string = new_string_of(s + i, 1);
        }
        return a;
    }
    const char* p = s;
    const char* end = s + slen;
    if (slen >= dlen && std::memcmp(s, d, dlen) == 0) p += dlen;
    if (p == end) return allocate_empty_array(0);
    // The end of each piece, found in one scan.  Nothing here runs LPC code,
    // so one list serves every call.
    static std::vector<const char*> stops;
    stops.clear();
    const char* q = p;
    for (const char* hit; (int)stops.size() < max_array_size && (hit = find_delimiter(q, end, d, dlen)) != nullptr;
         q = hit + dlen)
        stops.push_back(hit);
    if (q != end && (int)stops.size() < max_array_size) stops.push_back(end);
    int n = (int)stops.size();
    array* a = allocate_empty_array(n);
    for (int i = 0; i < n; i++) {
        a->item[i].type = T_STRING;
        a->item[i].subtype = STRING_MALLOC;
        a->item[i].u.string = new_string_of(p, size_t(stops[i] - p));
        if (stops[i] != end) p = stops[i] + dlen;
    }
    return a;
}

void f_explode() {
    array* a = explode_string(sp[-1].u.string, svalue_strlen(sp - 1), sp->u.string, svalue_strlen(sp));
    pop_2_elems();
    push_refed_array(a);
}

// The string elements of arr joined with d between neighbours; other
// elements take no part.  Raises the concatenation error when the result
// would pass max_string_length.
char* implode_string(array* arr, const char* d, size_t dlen) {
    size_t total = 0;
    int strings = 0;
    for (int i = 0; i < arr->size; i++) {
        if (arr->item[i].type != T_STRING) continue;
        total += svalue_strlen(&arr->item[i]) + (strings++ ? dlen : 0);
        if (total > (size_t)max_string_length) error("Maximum string length exceeded in concatenation.\n");
    }
    char* out = int_new_string(total);
    char* w = out;
    bool any = false;
    for (int i = 0; i < arr->size; i++) {
        const svalue* v = &arr->item[i];
        if (v->type != T_STRING) continue;
        if (any) {
            std::memcpy(w, d, dlen);
            w += dlen;
        }
        any = true;
        size_t n = svalue_strlen(v);
        std::memcpy(w, v->u.string, n);
        w += n;
    }
    *w = 0;
    return out;
}

// Folds the array of args[0] with the function args[1], starting from
// args[2] when `has_start`.  The walk is over a copy of the elements, so
// the function may change the array.  May run LPC code.
static void implode_array(svalue* args, int n, bool has_start) {
    array* a = args[0].u.arr;
    funp* f = args[1].u.fp;
    if (a->size == 0) {
        svalue start = const0;
        if (has_start) {
            start = args[2];
            args[2] = const0;   // its reference moves to the result
        }
        return_value(n, start);
        return;
    }
    push_refed_array(copy_array(a));
    array* snap = sp->u.arr;
    int i = 0;
    svalue* acc = sp + 1;
    if (has_start) {
        push_some_svalues(&args[2], 1);
    } else {
        push_some_svalues(&snap->item[0], 1);
        i = 1;
    }
    for (; i < snap->size; i++) {
        transfer_push_some_svalues(acc, 1);
        *acc = const0;
        push_some_svalues(&snap->item[i], 1);
        svalue* r = call_function_pointer(f, 2);
        if (!r) break;   // no result: the efun yields 0
        *acc = *r;
        *r = const0;
    }
    svalue result = *acc;
    *acc = const0;
    pop_n_elems(2);   // acc and the copy
    return_value(n, result);
}

void f_implode() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    check_for_destr(args[0].u.arr);
    if (args[1].type == T_FUNCTION) {
        implode_array(args, n, n == 3);
        return;
    }
    if (n == 3) error("Third argument to implode() is illegal with implode(array, string)\n");
    char* s = implode_string(args[0].u.arr, args[1].u.string, svalue_strlen(&args[1]));
    return_string(n, s);
}

// ---------------------------------------------------------------------------
// pluralize.

namespace {

struct plural_exception {
    char first;            // first byte of the word (lower case)
    const char* rest;      // the rest of the word, compared ignoring case
    int cut;               // k: see pluralize_text
    const char* suffix;
};

const plural_exception plural_exceptions[] = {
    {'a', "re", 5, "is"},       {'b', "us", 1, "es"},         {'b', "onus", 1, "es"},
    {'c', "hild", 1, "ren"},    {'c', "liff", 1, "s"},        {'d', "atum", 4, "a"},
    {'d', "ie", 3, "ce"},       {'d', "eer", 2, ""},          {'d', "o", 1, "es"},
    {'d', "ynamo", 1, "s"},     {'f', "oot", 5, "eet"},       {'f', "ish", 2, ""},
    {'f', "orum", 4, "a"},      {'f', "ife", 1, "s"},         {'g', "oose", 6, "eese"},
    {'g', "o", 1, "es"},        {'g', "um", 1, "s"},          {'g', "iraffe", 1, "s"},
    {'h', "uman", 1, "s"},      {'h', "ave", 4, "s"},         {'i', "ndex", 4, "ices"},
    {'l', "ouse", 6, "ice"},    {'l', "otus", 1, "s"},        {'m', "ackerel", 2, ""},
    {'m', "oose", 2, ""},       {'m', "ouse", 6, "ice"},      {'m', "atrix", 3, "ces"},
    {'o', "x", 1, "en"},        {'p', "ants", 2, ""},         {'q', "uaff", 1, "s"},
    {'r', "oof", 1, "s"},       {'s', "niff", 1, "s"},        {'s', "heep", 2, ""},
    {'s', "phinx", 3, "ges"},   {'s', "taff", 4, "ves"},      {'s', "afe", 1, "s"},
    {'s', "haman", 1, "s"},     {'t', "hief", 3, "ves"},      {'t', "ooth", 6, "eeth"},
    {'t', "alisman", 1, "s"},   {'v', "ax", 1, "en"},         {'v', "irus", 1, "es"},
    {'w', "as", 4, "ere"},
};

bool same_ignoring_case(const char* a, size_t n, const char* b) {
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; i++)
        if (to_lower(a[i]) != b[i]) return false;
    return true;
}

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The cut k and suffix the ending of head asks for (no exception matched).
void plural_ending(const std::string& head, int* k, const char** suffix) {
    size_t n = head.size();
    *k = 0;
    *suffix = "s";
    if (n == 0) return;
    char last = to_lower(head[n - 1]);
    bool has_before = n >= 2;
    char before = has_before ? head[n - 2] : 0;
    switch (last) {
    case 'e':
        if (to_lower(before) == 'f') *k = 4, *suffix = "ves";
        break;
    case 'f':
        if (!has_before || to_lower(before) != 'e') *k = to_lower(before) == 'f' ? 4 : 3, *suffix = "ves";
        break;
    case 'h':
        if (before == 's' || before == 'c') *suffix = "es";
        break;
    case 'n':
        if (n >= 3 && head[n - 3] == 'm' && before == 'a') *k = 5, *suffix = "men";
        break;
    case 'o':
        if (has_before && before != 'o') *suffix = "es";
        break;
    case 's':
        if (before == 'i')
            *k = 4, *suffix = "es";
        else if (before == 'u')
            *k = 4, *suffix = "i";
        else if (before == 'a' || before == 'e' || before == 'o')
            *suffix = "ses";
        else
            *suffix = "es";
        break;
    case 'x':
        *suffix = "es";
        break;
    case 'y':
        if (has_before && !is_vowel(before)) *k = 3, *suffix = "ies";
        break;
    case 'z':
        *suffix = has_before && is_vowel(before) ? "zes" : "es";
        break;
    default:
        break;
    }
}

}  // namespace

// The plural of a noun phrase: "a sword" -> "swords", "a pair of boots" ->
// "pairs of boots".  The last word of the part before " of " is changed:
// k = 0 or 1 appends the suffix, k = 2 keeps the head as it is, k >= 3
// replaces the last k - 2 bytes by the suffix.
std::string pluralize_text(const char* phrase, size_t len) {
    std::string text(phrase, len);
    size_t of = text.find(" of ");
    std::string tail = of == std::string::npos ? "" : text.substr(of);
    std::string head = of == std::string::npos ? text : text.substr(0, of);
    if (head.size() >= 3 && (head.compare(0, 3, "an ") == 0 || head.compare(0, 3, "An ") == 0))
        head.erase(0, 3);
    else if (head.compare(0, 2, "a ") == 0 || head.compare(0, 2, "A ") == 0)
        head.erase(0, 2);

    size_t space = head.rfind(' ');
    const char* word = head.c_str() + (space == std::string::npos ? 0 : space + 1);
    size_t wlen = head.size() - size_t(word - head.c_str());
    int k = 0;
    const char* suffix = "s";
    if (wlen > 0) {
        char first = to_lower(word[0]);
        for (const plural_exception& e : plural_exceptions)
            if (e.first == first && same_ignoring_case(word + 1, wlen - 1, e.rest)) {
                k = e.cut;
                suffix = e.suffix;
                break;
            }
    }
    if (k == 0) plural_ending(head, &k, &suffix);

    std::string out;
    if (k == 2)
        out = head;
    else if (k >= 3)
        out = head.substr(0, head.size() >= size_t(k - 2) ? head.size() - size_t(k - 2) : 0) + suffix;
    else
        out = head + suffix;
    return out + tail;
}

void f_pluralize() {
    size_t len = svalue_strlen(sp);
    if (len == 0) {
        pop_stack();
        push_number(0);
        return;
    }
    std::string p = pluralize_text(sp->u.string, len);
    if (p.size() > (size_t)max_string_length) p.resize((size_t)max_string_length);
    return_string(1, new_string_of(p.data(), p.size()));
}

// ---------------------------------------------------------------------------
// query_num.

// Appends the English words for 0 <= n <= 99.
void number_as_string(std::string& out, int n) {
    static const char* const units[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    static const char* const teens[] = {"ten", "eleven", "twelve", "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (n == 0) {
        out += "zero";
        return;
    }
    if (n >= 10 && n < 20) {
        out += teens[n - 10];
        return;
    }
    out += tens[n / 10];
    if (n > 20 && n % 10) out += "-";
    out += units[n % 10];
}

void f_query_num() {
    int n = sp[-1].u.number;
    int limit = sp->u.number;
    pop_2_elems();
    if ((limit && n > limit) || n < 0 || n > 99999) {
        push_constant_string("many");
        return;
    }
    std::string out;
    int thousands = n / 1000, rest = n % 1000, hundreds = rest / 100, units = rest % 100;
    bool before = false;
    if (thousands) {
        number_as_string(out, thousands);
        out += " thousand";
        before = true;
    }
    if (thousands && rest == 0) {
        push_malloced_string(new_string_of(out.data(), out.size()));
        return;
    }
    if (hundreds) {
        if (before) out += units == 0 ? " and " : ", ";
        number_as_string(out, hundreds);
        out += " hundred";
        before = true;
    }
    if (!hundreds || units) {
        if (before) out += " and ";
        number_as_string(out, units);
    }
    push_malloced_string(new_string_of(out.data(), out.size()));
}

// ---------------------------------------------------------------------------
// base_name and crc32.

void f_base_name() {
    std::string name;
    if (sp->type == T_OBJECT) {
        if (sp->u.ob->flags & O_DESTRUCTED) {
            pop_stack();
            push_number(0);
            return;
        }
        name = std::string("/") + sp->u.ob->name;
    } else if (sp->type == T_STRING) {
        name.assign(sp->u.string, svalue_strlen(sp));
    } else {   // a destructed object read as 0
        pop_stack();
        push_number(0);
        return;
    }
    size_t hash = name.find('#');
    if (hash != std::string::npos) name.resize(hash);
    return_string(1, new_string_of(name.data(), name.size()));
}

void f_crc32() {
    uint32_t crc;
    if (sp->type == T_STRING)
        crc = compute_crc32((const unsigned char*)sp->u.string, svalue_strlen(sp));
    else
        crc = compute_crc32(sp->u.buf->item, sp->u.buf->size);
    pop_stack();
    push_number((int32_t)crc);
}
