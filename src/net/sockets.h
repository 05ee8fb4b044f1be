// net/sockets.h - sockets opened by LPC code: the socket table, its
// operations and the read and write handlers the network pass calls.
//
// Every socket is non-blocking and lives in one slot of lpc_socks.  The
// table grows while LPC code runs (a callback may create sockets), so code
// that calls into LPC holds a slot number and the slot's generation, never
// a pointer into the table, and looks the slot up again afterwards
// (slot_unchanged()).  Connecting never waits: the outcome arrives through
// the write handler.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "values/svalue.h"

struct object;

// Flag bits.
constexpr uint16_t SF_RELEASED       = 0x1;
constexpr uint16_t SF_WRITE_PENDING  = 0x2;
constexpr uint16_t SF_AWAIT_LENGTH   = 0x4;
constexpr uint16_t SF_ACCEPT_READY   = 0x8;
constexpr uint16_t SF_BINARY         = 0x10;
constexpr uint16_t SF_READ_FUNCTION  = 0x20;
constexpr uint16_t SF_WRITE_FUNCTION = 0x40;
constexpr uint16_t SF_CLOSE_FUNCTION = 0x80;
constexpr uint16_t SF_CONNECTING     = 0x100;   // a connect awaits its outcome
constexpr uint16_t SF_FAILED         = 0x200;

// Modes as stored (the binary variants are STREAM and DATAGRAM with SF_BINARY).
enum { SOCK_MODE_MUD = 0, SOCK_MODE_STREAM = 1, SOCK_MODE_DATAGRAM = 2,
       SOCK_MODE_STREAM_BINARY = 3, SOCK_MODE_DATAGRAM_BINARY = 4 };

enum { SOCK_CLOSED = 0, SOCK_CLOSING = 1, SOCK_UNBOUND = 2, SOCK_BOUND = 3,
       SOCK_LISTEN = 4, SOCK_DATA_XFER = 5 };

// Result codes (socket_error(code) gives the text).
enum {
    SOCK_EESOCKET = -1, SOCK_EESETSOCKOPT = -2, SOCK_EENONBLOCK = -3, SOCK_EENOSOCKS = -4,
    SOCK_EEFDRANGE = -5, SOCK_EEBADF = -6, SOCK_EESECURITY = -7, SOCK_EEISBOUND = -8,
    SOCK_EEADDRINUSE = -9, SOCK_EEBIND = -10, SOCK_EEGETSOCKNAME = -11, SOCK_EEMODENOTSUPP = -12,
    SOCK_EENOADDR = -13, SOCK_EEISCONN = -14, SOCK_EELISTEN = -15, SOCK_EENOTLISTN = -16,
    SOCK_EEWOULDBLOCK = -17, SOCK_EEINTR = -18, SOCK_EEACCEPT = -19, SOCK_EEISLISTEN = -20,
    SOCK_EEBADADDR = -21, SOCK_EEALREADY = -22, SOCK_EECONNREFUSED = -23, SOCK_EECONNECT = -24,
    SOCK_EENOTCONN = -25, SOCK_EETYPENOTSUPP = -26, SOCK_EESENDTO = -27, SOCK_EESEND = -28,
    SOCK_EECALLBACK = -29, SOCK_EESOCKRLSD = -30, SOCK_EESOCKNOTRLSD = -31, SOCK_EEBADDATA = -32,
};
constexpr int SOCK_ERROR_COUNT = 32;

// Close flags.
constexpr int SC_FORCE = 1;          // skip the owner check
constexpr int SC_DO_CALLBACK = 2;    // call the close callback first
constexpr int SC_FINAL_CLOSE = 4;    // close a CLOSING socket as well

struct lpc_socket {
    int fd;                      // -1 when the slot is free
    uint16_t flags;              // SF_ bits
    int mode;                    // SOCK_MODE_MUD .. SOCK_MODE_DATAGRAM
    int state;                   // SOCK_CLOSED .. SOCK_DATA_XFER
    uint32_t generation;         // changes whenever the slot is cleared
    sockaddr_in local_address;
    sockaddr_in remote_address;
    object* owner;               // uncounted: destruction closes its sockets
    object* release_target;      // during socket_release only
    svalue read_callback;        // shared string, function pointer or 0
    svalue write_callback;
    svalue close_callback;
    unsigned char header[4];     // MUD mode: the length header being read
    char* in_buf;                // MUD mode: the value text being received
    int in_have, in_need;
    char* out_buf;               // the unsent rest of a write
    int out_sent, out_left;
};

extern std::vector<lpc_socket> lpc_socks;
extern const char* const socket_states[6];
extern const char* const socket_modes[5];
extern int inet_socket_in_packets, inet_socket_in_volume;
extern int inet_socket_out_packets, inet_socket_out_volume;

inline int max_lpc_socks() { return (int)lpc_socks.size(); }

// Internal routines; each answers 1 (or a socket number) or a result code.
// The callbacks are borrowed values (a string, a function pointer or 0).
int socket_create(int mode, const svalue* read_cb, const svalue* close_cb);
int socket_bind(int s, int port, const char* addr);
int socket_listen(int s, const svalue* read_cb);
int socket_accept(int s, const svalue* read_cb, const svalue* write_cb);
int socket_connect(int s, const char* addr, const svalue* read_cb, const svalue* write_cb);
int socket_write(int s, const svalue* value, const char* addr);
int socket_close(int s, int flags);
int socket_release(int s, object* ob, const svalue* cb);
int socket_acquire(int s, const svalue* read_cb, const svalue* write_cb, const svalue* close_cb);

// The text of a result code, or "socket_error: invalid error number".
const char* socket_error_text(int code);
// Writes the peer (or with `local` the local) address into host[16] and
// *port; an unknown socket gives "" and 0 (1 when known).
int get_socket_address(int s, char* host, int* port, int local);
object* get_socket_owner(int s);
// The six-element status array of slot s (new reference), or null.
array* socket_status(int s);
// The dotted number, "." and the port, "*" for a zero part.
void inet_address(const sockaddr_in* sin, char* out, size_t size);
// Parses "a.b.c.d port" strictly into *sin; false when malformed.
bool socket_name_to_sin(const char* text, sockaddr_in* sin);

// Permission through the master's valid_socket.
bool check_valid_socket(const char* what, int s, object* owner, const char* addr, int port);

// The network pass: the events slot s wants (0 for none; *fd receives its
// descriptor), and the handling of what the wait found.
short lpc_socket_poll_events(int s, int* fd);
void lpc_socket_ready(int s, int fd, short revents);
void socket_read_select_handler(int s);
void socket_write_select_handler(int s);

// Destruction of ob: its open sockets are closed without callbacks.
void close_referencing_sockets(object* ob);
// Shutdown: every socket is closed.
void close_all_lpc_sockets();
