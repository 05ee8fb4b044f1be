// world/net_hooks.h - what the world asks of the floors above it: the
// connection and command layers (net/), the line editor and LPC sockets.
//
// The world never names those floors.  Each entry is filled in before the
// driver starts (net/links.cpp for the network's own, driver/links.cpp for
// the line editor's).
#pragma once

struct object;

struct net_hook_table {
    // Text for a connected user's output (after shadows' catch_tell).
    void (*add_message)(object* who, const char* data, int len);
    // Closes an interactive object's connection (destruction).
    void (*remove_interactive)(object* ob, int dested);
    // Saves an open editor buffer of an interactive object.
    void (*save_ed_buffer)(object* ob);
    // Removes the add_action sentences that `of` gave `from`.
    void (*remove_sent)(object* of, object* from);
    // Frees an object's sentence list.
    void (*free_sentences)(object* ob);
    // Removes a living name (also clears O_ENABLE_COMMANDS).
    void (*remove_living_name)(object* ob);
    // Users snooped by ob lose their snooper.
    void (*clear_snoops_by)(object* ob);
    // Closes the LPC sockets of ob.
    void (*close_referencing_sockets)(object* ob);
    // Tries the address server again, unless it is never to be contacted.
    void (*retry_addr_server)();
};
extern net_hook_table net_hooks;
