// world/simul_efun.cpp - binding the simul_efun object.
//
// A simul_efun keeps its index for the whole run: code compiled against an
// older simul_efun object still calls the right function, and a function
// that disappears on a reload leaves an empty entry.
#include "world/simul_efun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/ident.h"
#include "values/program.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simulate.h"

// Binds the functions of one object's program to the indexes that compiled code uses.
// set_simul_efun first blanks the function pointers, then walks the program: a name met before
// gets its old index back, a new one is appended. simul_names leads from name to index while
// simul_table and simul_types are addressed by that index, so the three grow together and the
// shared pointer simuls is refreshed after the walk. mark_ident keeps the compiler's identifier
// entries in step.
int num_simul_efun = 0;

namespace {
struct simul_name {
    char* name;   // shared string
    int index;    // into simuls
};
std::vector<simul_name> simul_names;   // sorted by string identity
std::vector<simul_info> simul_table;
std::vector<int> simul_types;          // return types by index

// The function flags that make a function unusable from outside.
constexpr uint16_t SIMUL_EXCLUDED = 0x870a;

// Binary search that compares addresses, which works because equal shared strings are one string.
// When the name is missing, the returned position is where it must be inserted to keep the order.
size_t find_slot(const char* shared, bool* found) {
    size_t lo = 0, hi = simul_names.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (simul_names[mid].name < shared)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < simul_names.size() && simul_names[lo].name == shared;
    return lo;
}

void mark_ident(const char* name, int index) {
    // The simul_efun meaning counts once among the name's meanings.
    ident_entry* e = find_or_add_perm_ident(name);
    // Only a change of the flag moves the count: a reload that unmarks and then marks a name takes
    // a count of 1 to 0 and back to 1, not to 2.
    bool had = (e->token & IHE_SIMUL) != 0;
    e->simul_efun = static_cast<int16_t>(index);
    if (index >= 0) {
        e->token |= IHE_SIMUL;
        if (!had)
            e->meanings++;
    } else {
        e->token &= static_cast<uint16_t>(~IHE_SIMUL);
        if (had && e->meanings > 0)
            e->meanings--;
    }
}
}  // namespace

void set_simul_efun(object* ob) {
    for (simul_info& s : simul_table)
        s.func = nullptr;
    for (simul_name& n : simul_names)
        mark_ident(n.name, -1);
    program* prog = ob->prog;
    unsigned total = num_function_indexes(prog);
    // A program without functions drops the names with their references and restarts the numbering
    // at 0.
    if (total == 0) {
        for (simul_name& n : simul_names)
            free_string(n.name);
        simul_names.clear();
        simul_table.clear();
        simul_types.clear();
        num_simul_efun = 0;
    }
    for (unsigned i = 0; i < total; i++) {
        uint16_t flags = prog->func_flags[i];
        if (flags & SIMUL_EXCLUDED)
            continue;
        const program* defining = nullptr;
        const function_entry* fe = find_func_entry(prog, i, &defining);
        if (!fe || !fe->name)
            continue;
        char* shared = findstring(fe->name);
        if (!shared)
            shared = fe->name;
        bool found;
        size_t at = find_slot(shared, &found);
        int index;
        if (found) {
            index = simul_names[at].index;
        } else {
            index = num_simul_efun++;
            // The table takes its own reference on the name: the string's address is the sort key
            // and must stay in use as long as the entry exists.
            simul_names.insert(simul_names.begin() + static_cast<long>(at), simul_name{ref_string(shared), index});
            simul_table.push_back(simul_info{nullptr, 0});
            simul_types.push_back(0);
        }
        simul_table[static_cast<size_t>(index)].func = const_cast<function_entry*>(fe);
        simul_table[static_cast<size_t>(index)].index = static_cast<int>(i);
        simul_types[static_cast<size_t>(index)] = fe->return_type;
        mark_ident(shared, index);
    }
    // push_back may have moved the storage, so the address is taken after the last one; an empty
    // table is published as null.
    simuls = simul_table.empty() ? nullptr : simul_table.data();
    // Binding the same object again must not count it twice. The reference on a replaced object is
    // given up by the caller, as replace_vital_object does.
    if (simul_efun_ob != ob) {
        add_ref(ob, "set_simul_efun");
        simul_efun_ob = ob;
    }
}

void init_simul_efun(const char* file) {
    if (!file || !file[0]) {
        fprintf(stderr, "No simul_efun\n");
        return;
    }
    char name[512];
    // A failure is raised: start-up reports it and ends the process.
    if (!strip_name(file, name, sizeof name - 2))
        error("The simul_efun file %s was not loaded.\n", file);
    object* ob = find_object(name);
    if (!ob)
        error("The simul_efun file %s was not loaded.\n", file);
    set_simul_efun(ob);
}

int simul_efun_index_of(const char* name) {
    char* shared = findstring(name);
    if (!shared)
        return -1;
    bool found;
    size_t at = find_slot(shared, &found);
    return found ? simul_names[at].index : -1;
}

const char* simul_efun_name(int index) {
    for (const simul_name& n : simul_names)
        if (n.index == index)
            return n.name;
    return nullptr;
}

int simul_efun_return_type(int index) {
    if (index < 0 || index >= num_simul_efun)
        return 1;   // mixed
    return simul_types[static_cast<size_t>(index)];
}

program* simul_efun_program() {
    if (simul_efun_ob && simul_efun_ob->name && simul_efun_ob->name[0])
        return simul_efun_ob->prog;
    return nullptr;
}
