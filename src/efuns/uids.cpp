// efuns/uids.cpp - the uid efuns: seteuid, getuid, geteuid, export_uid.
#include "values/object.h"
#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/error.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "world/uids.h"

// Reads and changes the uid and euid of objects, and answers with their names. Each function takes
// what it needs from the argument at sp before popping it, since the pop may release the value the
// uid came from. A null uid is answered as the number 0, so callers need no test of their own.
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
    // A null result or the number 0 refuses. master_absent and every other value, a string
    // included, consent, and sp is then back at the name.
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
