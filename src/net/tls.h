// net/tls.h - TLS under a connection: sessions, their handshakes, and the
// byte shim under the connection's reads and writes.
//
// OpenSSL runs on memory buffers only; this file moves bytes between them
// and the non-blocking socket.  Nothing here ever waits: a handshake is
// stepped (net/handshakes.cpp) whenever the backend's one wait finds its
// socket ready, and a connection reaches the connection layer (connect(),
// logon()) only once its handshake is complete.  Above the shim the port's
// own protocol (telnet, binary, ascii, MUD) runs unchanged.
#pragma once

#include <poll.h>
#include <sys/types.h>

struct tls_conn;

// Loads the certificate and key named in the configuration when a port has
// the word tls.  A missing or unusable file ends the process with a
// message naming the file (never anything read from the key).
void tls_init();

// Whether tls_init() set TLS up.
bool tls_ready();
// A new server session for an accepted socket, or null (no TLS set up, or
// out of memory).
tls_conn* tls_new();
// Steps the handshake of t on its socket after the wait reported
// `revents`: -1 failed (the peer closed, sent garbage or the socket
// failed), 0 not done yet, 1 done.
int tls_handshake_step(tls_conn* t, int fd, short revents);
// Frees a session without a word to the peer.
void tls_free(tls_conn* t);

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

// The byte stream under a connection's protocol: the socket itself, or
// through the TLS session t when there is one.
ssize_t stream_recv(tls_conn* t, int fd, void* buf, size_t n);
ssize_t stream_send(tls_conn* t, int fd, const void* buf, size_t n, int flags);
