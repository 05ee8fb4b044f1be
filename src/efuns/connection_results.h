// efuns/connection_results.h - small helpers of the efuns of connections
// and commands (efuns/users.cpp, efuns/commands.cpp): reading object
// arguments and replacing the value at sp with the result.
#pragma once

#include "efuns/object_results.h"   // gone
#include "net/comm.h"
#include "values/object.h"
#include "values/stack.h"

// Replaces the value at sp with ob (0 for a missing or destructed one).
inline void put_object(object* ob) {
    free_svalue(sp);
    if (gone(ob)) {
        *sp = const0;
        return;
    }
    add_ref(ob, "efun");
    sp->type = T_OBJECT;
    sp->subtype = 0;
    sp->u.ob = ob;
}

inline void put_number(int n) {
    free_svalue(sp);
    sp->type = T_NUMBER;
    sp->subtype = 0;
    sp->u.number = n;
}

inline object* arg_object(svalue* v) {
    return v->type == T_OBJECT && !gone(v->u.ob) ? v->u.ob : nullptr;
}

// The connection of the current object, or null.
inline interactive* current_connection() {
    return gone(current_object) ? nullptr : current_object->interactive;
}

inline interactive* giver_connection() {
    return gone(command_giver) ? nullptr : command_giver->interactive;
}
