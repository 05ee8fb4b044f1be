// world/uids.cpp - the uid table and the uid efuns.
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

static void replace_with_uid_name(userid* u) {
    pop_stack();
    if (u)
        push_shared_string(u->name);
    else
        push_number(0);
}

void f_seteuid() {
    svalue* arg = sp;
    if (arg->type == T_NUMBER) {
        if (arg->u.number != 0)
            bad_arg(1, EFUN_seteuid);
        current_object->euid = nullptr;
        sp->u.number = 1;
        return;
    }
    push_object(current_object);
    copy_and_push_string(arg->u.string);
    svalue* r = apply_master_ob(APPLY_VALID_SETEUID, 2);
    bool ok = r == master_absent || (r && !(r->type == T_NUMBER && r->u.number == 0));
    if (ok)
        current_object->euid = add_uid(sp->u.string);
    pop_stack();
    push_number(ok ? 1 : 0);
}

void f_getuid() {
    object* ob = sp->u.ob;
    userid* u = ob->uid;
    replace_with_uid_name(u);
}

void f_geteuid() {
    userid* u = nullptr;
    if (sp->type == T_OBJECT) {
        u = sp->u.ob->euid;
    } else if (sp->type == T_FUNCTION) {
        object* owner = sp->u.fp->owner;
        if (owner && !(owner->flags & O_DESTRUCTED))
            u = owner->euid;
    }
    replace_with_uid_name(u);
}

void f_export_uid() {
    if (!current_object->euid)
        error("Illegal to export uid 0\n");
    object* ob = sp->u.ob;
    int result = 0;
    if (!ob->euid) {
        ob->uid = current_object->euid;
        result = 1;
    }
    pop_stack();
    push_number(result);
}
