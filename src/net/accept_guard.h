// net/accept_guard.h - what keeps a flood of connections from hurting the
// driver: a pause in accepting when the process runs out of descriptors,
// and a limit on the connections from one address that are at the login.
//
// A connection is at the login from its accept until it is moved to
// another object with exec(), or its object calls enable_commands(): a
// login object that does neither is still asking for a name and password.
#pragma once

#include "net/addresses.h"

struct interactive;

// Whether the listening sockets are left out of the wait just now.
bool accept_paused();

// accept() failed with errno `err`.  Lack of descriptors pauses accepting
// for a second; every failure is logged at most once a minute, with the
// number of failures since the last line.
void note_accept_failure(int err);

// Whether a new connection from `addr` would be one more at the login
// than the configured limit allows.
bool too_many_logins_from(const peer_address& addr);

// Tells the peer of the new socket `fd` why it is refused and closes it;
// logged at most once a minute with a count.
void refuse_surplus_login(int fd, const peer_address& addr);
