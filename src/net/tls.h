// net/tls.h - TLS under a connection: the handshake stage and the byte
// shim under the connection's reads and writes.
//
// OpenSSL runs on memory buffers only; this file moves bytes between them
// and the non-blocking socket.  Nothing here ever waits: a handshake is
// stepped whenever the backend's one wait finds its socket ready, and a
// connection is handed to the connection layer (connect(), logon()) only
// once its handshake is complete.  Above the shim the port's own protocol
// (telnet, binary, ascii, MUD) runs unchanged.
#pragma once

#include "net/addresses.h"
#include <poll.h>
#include <sys/types.h>

struct tls_conn;

// Loads the certificate and key named in the configuration when a port has
// the word tls.  A missing or unusable file ends the process with a
// message naming the file (never anything read from the key).
void tls_init();

// A socket accepted on a tls port: its handshake starts.  The socket is
// closed at once when too many handshakes are in flight.
void tls_begin_handshake(int port_slot, int fd, const peer_address& addr);

// The handshake stage in the backend's wait: slots 0 .. count-1, each with
// its socket and the events it waits for (0: slot free).  Handshakes
// older than the time limit are dropped here.
int tls_handshake_slots();
short tls_handshake_events(int i, int* fd);
// The wait found slot i's socket ready: steps its handshake.  A finished
// handshake becomes a connection through new_user_over_tls().
void tls_handshake_ready(int i, int fd, short revents);

// Defined by the connection layer: a connection whose handshake is done.
void new_user_over_tls(int port_slot, int fd, const peer_address& addr, tls_conn* tls);

// The shim.  tls_recv and tls_send answer like recv and send on a
// non-blocking socket (-1 with errno EAGAIN when nothing can be done now;
// 0 from tls_recv at the end of the stream).
ssize_t tls_recv(tls_conn* t, int fd, void* buf, size_t n);
ssize_t tls_send(tls_conn* t, int fd, const void* buf, size_t n);
// Sends what the shim holds already encrypted: 1 sent or would block, 0
// when the connection failed.
int tls_drain(tls_conn* t, int fd);
// Whether encrypted bytes wait for the socket (the wait must watch it for
// writing), and whether decrypted bytes wait to be read (the wait must not
// sleep: the socket will not tell).
bool tls_wants_write(const tls_conn* t);
bool tls_buffered(const tls_conn* t);
// Ends the session (a close notice, sent if the socket takes it) and frees
// it; the socket stays open for the caller to close.
void tls_end(tls_conn* t, int fd);
