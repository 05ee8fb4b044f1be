// world/otable.cpp - the object name table and name normalisation.
#include "world/otable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/rc.h"
#include "values/stralloc.h"
#include "values/object.h"
#include "base/xalloc.h"

// Keeps objects findable by name in a hash table whose chains are linked through the objects' own
// name_chain fields, so entering one allocates nothing. init_otable must run before anything is
// entered, since the insert functions index the table unchecked. Lookups reorder chains as they
// go, and removal relies on that reordering. The counters are shared by lookups and removals and
// feed the status report.
static object** obj_table = nullptr;
static int otable_size = 0;
static int otable_size_minus_one = 0;
static int otable_configured = 0;

static unsigned long obj_searches = 0, obj_probes = 0, objs_found = 0;
static unsigned long user_obj_lookups = 0, user_obj_found = 0;
int objs_in_table = 0;

bool strip_name(const char* src, char* dest, size_t size) {
    while (*src == '/')
        src++;
    size_t n = 0;
    // Repeated slashes are dropped before the size check, so they take no room: "a//b" needs four
    // bytes, terminator included. A trailing ".c" is still counted here, because it is stripped
    // only afterwards.
    for (const char* p = src; *p; p++) {
        if (*p == '/' && n > 0 && dest[n - 1] == '/')
            continue;
        if (n + 1 >= size) {
            dest[0] = '\0';
            return false;
        }
        dest[n++] = *p;
    }
    dest[n] = '\0';
    // "a.c.c" becomes "a", but a bare ".c" stays, as n > 2 keeps at least one character.
    while (n > 2 && dest[n - 2] == '.' && dest[n - 1] == 'c') {
        n -= 2;
        dest[n] = '\0';
    }
    return true;
}

void init_otable() {
    int want = config_int[CFG_OBJECT_TABLE_SIZE];
    if (want < 1)
        want = 1;
    otable_configured = want;
    int size = 1;
    while (size < want)
        size <<= 1;
    otable_size = size;
    otable_size_minus_one = size - 1;
    obj_table = static_cast<object**>(xalloc(static_cast<size_t>(size) * sizeof(object*)));
    memset(obj_table, 0, static_cast<size_t>(size) * sizeof(object*));
}

static inline int chain_of(const char* name) {
    return static_cast<int>(whashstr(name, 40)) & otable_size_minus_one;
}

object* find_obj_n(const char* name) {
    if (!obj_table)
        return nullptr;
    int h = chain_of(name);
    obj_searches++;
    object* prev = nullptr;
    for (object* cur = obj_table[h]; cur; prev = cur, cur = cur->name_chain) {
        obj_probes++;
        if (std::strcmp(cur->name, name) == 0) {
            // With chain A, B, C and a hit on C, B is unlinked from C first, then C points to A
            // and becomes the head.
            if (prev) {   // move to the front of the chain
                prev->name_chain = cur->name_chain;
                cur->name_chain = obj_table[h];
                obj_table[h] = cur;
            }
            objs_found++;
            return cur;
        }
    }
    return nullptr;
}

object* lookup_object_hash(const char* name) {
    object* ob = find_obj_n(name);
    // find_obj_n has already counted this search, so the external counters are a subset of the
    // totals.
    user_obj_lookups++;
    if (ob)
        user_obj_found++;
    return ob;
}

// Duplicates are not checked for; a second object of the same name hides the first.
void enter_object_hash(object* ob) {
    int h = chain_of(ob->name);
    ob->name_chain = obj_table[h];
    obj_table[h] = ob;
    objs_in_table++;
}

void enter_object_hash_at_end(object* ob) {
    int h = chain_of(ob->name);
    ob->name_chain = nullptr;
    // Following the address of each link lets an empty chain and a long one end in the same store.
    object** link = &obj_table[h];
    while (*link)
        link = &(*link)->name_chain;
    *link = ob;
    objs_in_table++;
}

void remove_object_hash(object* ob) {
    int h = chain_of(ob->name);
    // A successful find leaves ob at the head of its chain, which is why unlinking only has to
    // replace the head.
    object* s = find_obj_n(ob->name);
    if (s != ob)
        fatal("couldn't find object %s in obj_table", ob->name);
    obj_table[h] = ob->name_chain;
    ob->name_chain = nullptr;
    objs_in_table--;
}

int show_otable_status(std::string* out, int verbose) {
    char buf[256];
    int starts = otable_configured;
    if (verbose) {
        out->append("Object name hash table status:\n");
        out->append("------------------------------\n");
        char num[64];
        snprintf(num, sizeof num, "%10.2f", starts ? static_cast<double>(objs_in_table) / starts : 0.0);
        snprintf(buf, sizeof buf, "Average hash chain length:       %s\n", num);
        out->append(buf);
        snprintf(num, sizeof num, "%10.2f",
                 obj_searches ? static_cast<double>(obj_probes) / static_cast<double>(obj_searches) : 0.0);
        snprintf(buf, sizeof buf, "Average search length:           %s\n", num);
        out->append(buf);
        // Internal figures are the totals less the external ones, and include the searches made by
        // remove_object_hash.
        snprintf(buf, sizeof buf, "Internal lookups (succeeded):    %lu (%lu)\n", obj_searches - user_obj_lookups,
                 objs_found - user_obj_found);
        out->append(buf);
        snprintf(buf, sizeof buf, "External lookups (succeeded):    %lu (%lu)\n", user_obj_lookups, user_obj_found);
        out->append(buf);
    }
    int overhead = 4 * (starts + 24 * objs_in_table);
    if (!verbose) {
        snprintf(buf, sizeof buf, "Obj table overhead:\t\t%8d %8d\n", 4 * starts, overhead);
        out->append(buf);
    }
    return overhead;
}
