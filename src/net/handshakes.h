// net/handshakes.h - accepted sockets that are not connections yet: the
// TLS handshake of a tls port, the HTTP request of a websocket port.
//
// They are stepped inside the backend's one wait like every other socket,
// and nothing in LPC sees them: the master's connect() is called once the
// stage is through.  A slow or hostile peer costs one slot until it fails,
// closes or passes the time limit; a websocket port's page or error answer
// is sent from here and the socket closed.
#pragma once

#include "net/addresses.h"

struct tls_conn;
struct ws_conn;

// Whether sockets accepted on port slot `which` start here.
bool port_needs_handshake(int which);
// A socket accepted on such a port; closed at once when too many are in
// this stage (or too many from its address).
void begin_handshake(int which, int fd, const peer_address& addr);

// Slots 0 .. count-1 for the backend's wait: each one's socket and the
// events it waits for (0: free).  Slots past the time limit are dropped.
int handshake_slots();
short handshake_events(int i, int* fd);
// The wait found slot i's socket ready.
void handshake_ready(int i, int fd, short revents);

// Defined by the connection layer: a socket through its stage, with its
// TLS session and WebSocket state (either may be null).
void new_user_over(int which, int fd, const peer_address& addr, tls_conn* tls, ws_conn* ws);
