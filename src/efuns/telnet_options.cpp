// efuns/telnet_options.cpp - the efuns of the mud-client options:
// send_gmcp() and telnet_options().
#include "net/client_options.h"
#include "net/comm.h"
#include "net/gmcp.h"
#include "net/mccp.h"
#include "values/mapping.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/interpret.h"

namespace {

interactive* connection_of(const svalue* v) {
    if (v->type != T_OBJECT || (v->u.ob->flags & O_DESTRUCTED))
        return nullptr;
    return v->u.ob->interactive;
}

}  // namespace

// send_gmcp(object user, string package, void|mixed value): 1 when the
// message was queued, 0 when the user's client has not agreed to GMCP.
void f_send_gmcp() {
    int n = st_num_arg;
    svalue* args = sp - n + 1;
    interactive* ip = connection_of(&args[0]);
    int sent = 0;
    if (ip && !(ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD)))
        sent = gmcp_send(ip, args[1].u.string, n >= 3 ? &args[2] : nullptr);
    pop_n_elems(n);
    push_number(sent);
}

// telnet_options(void|object user): what the user's client agreed to and
// told about itself, or 0 for an object without a connection on a port
// with the client options.
void f_telnet_options() {
    object* ob = command_giver;
    if (st_num_arg > 0)
        ob = sp->type == T_OBJECT ? sp->u.ob : nullptr;
    interactive* ip = ob && !(ob->flags & O_DESTRUCTED) ? ob->interactive : nullptr;
    client_options* co = ip ? ip->options : nullptr;
    if (st_num_arg > 0)
        pop_stack();
    if (!co) {
        push_number(0);
        return;
    }
    mapping* m = allocate_mapping(16);
    add_mapping_pair(m, "gmcp", (co->agreed & CO_GMCP) != 0);
    add_mapping_pair(m, "mssp", (co->agreed & CO_MSSP) != 0);
    add_mapping_pair(m, "mccp", co->zs != nullptr);
    add_mapping_pair(m, "eor", (co->agreed & CO_EOR) != 0);
    add_mapping_pair(m, "utf8", (co->agreed & CO_UTF8) != 0);
    add_mapping_pair(m, "binary_in", (co->agreed & CO_BINARY_IN) != 0);
    add_mapping_pair(m, "binary_out", (co->agreed & CO_BINARY_OUT) != 0);
    add_mapping_string(m, "client", co->ttype[0].c_str());
    add_mapping_string(m, "terminal", co->ttype[1].c_str());
    add_mapping_pair(m, "mtts", co->mtts);
    add_mapping_pair(m, "width", co->width);
    add_mapping_pair(m, "height", co->height);
    push_refed_mapping(m);
}
