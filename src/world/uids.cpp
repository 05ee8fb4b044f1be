// world/uids.cpp - the uid table.
//
// Entries are kept in an ordered set keyed by the identity of their shared
// name string, so two entries never share a name and renaming an entry
// (root and backbone) moves every object holding it along.
#include "world/uids.h"

#include <set>

#include "vm/efun_table.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "values/object.h"

userid* root_uid = nullptr;
userid* backbone_uid = nullptr;

namespace {
struct by_name {
    bool operator()(const userid* a, const userid* b) const { return a->name < b->name; }
};
// Never destroyed: entries live as long as the process.
std::set<userid*, by_name>& uids = *new std::set<userid*, by_name>;
}  // namespace

userid* add_uid(const char* name) {
    char* shared = make_shared_string(name);
    userid probe{shared};
    auto it = uids.find(&probe);
    if (it != uids.end()) {
        free_string(shared);
        return *it;
    }
    userid* u = new userid{shared};
    uids.insert(u);
    return u;
}

static userid* rename_uid(userid* u, const char* name) {
    if (!u)
        return add_uid(name);
    uids.erase(u);
    free_string(u->name);
    u->name = make_shared_string(name);
    userid* existing = nullptr;
    auto it = uids.find(u);
    if (it != uids.end())
        existing = *it;
    if (existing)   // the name already has an entry: keep that one findable
        return u;
    uids.insert(u);
    return u;
}

userid* set_root_uid(const char* name) {
    root_uid = rename_uid(root_uid, name);
    return root_uid;
}

userid* set_backbone_uid(const char* name) {
    backbone_uid = rename_uid(backbone_uid, name);
    return backbone_uid;
}
