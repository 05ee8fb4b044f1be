// net/links.cpp - the network's answers to the questions of the floors
// below it, filled into their tables once before the driver starts.
#include "net/links.h"

#include "base/fatal.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "net/editor_hooks.h"
#include "net/sockets.h"
#include "world/net_hooks.h"

editor_hook_table editor_hooks = {};

void install_net_links() {
    fatal_hooks.flush_output = flush_all_user_output;
    net_hooks.add_message = add_message;
    net_hooks.remove_interactive = remove_interactive;
    net_hooks.remove_sent = remove_sent;
    net_hooks.free_sentences = free_sentences;
    net_hooks.remove_living_name = remove_living_name;
    net_hooks.clear_snoops_by = clear_snoops_by;
    net_hooks.retry_addr_server = retry_addr_server;
    net_hooks.close_referencing_sockets = close_referencing_sockets;
}
