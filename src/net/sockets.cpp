// net/sockets.cpp - sockets opened by LPC code.
//
// Every length that arrives from a peer is untrusted: the MUD-mode header
// is checked against the configured maximum byte transfer before anything
// is allocated, and every receive is bounded by the room left in its
// buffer.  Code that runs a callback keeps the slot number and generation
// and checks afterwards that the slot still holds the same socket.
#include "net/sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/debug_log.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "net/comm.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/master.h"
#include "world/save_object.h"

// Gives LPC code numbered sockets: the number indexes this table, whose entry keeps descriptor,
// state, flags, callbacks and buffers until clear_socket() empties it for reuse. The calls from
// LPC move an entry from UNBOUND to BOUND, LISTEN or DATA_XFER. lpc_socket_poll_events() tells
// what an entry waits for, and lpc_socket_ready() passes the result to the read and write
// handlers, which run the callbacks. Unsent bytes stay in the entry until the socket is writable.
// The table may move when it grows, so a reference into it must not be used after LPC code has
// run.
std::vector<lpc_socket> lpc_socks;
int inet_socket_in_packets = 0, inet_socket_in_volume = 0;
int inet_socket_out_packets = 0, inet_socket_out_volume = 0;

// Indexed directly by the state in socket_status(), so the order must follow the SOCK_ state
// constants.
const char* const socket_states[6] = {"CLOSED", "CLOSING", "UNBOUND", "BOUND", "LISTEN", "DATA_XFER"};
// socket_status() adds 2 to the mode of a binary socket, so each binary name must stay two places
// after its plain one.
const char* const socket_modes[5] = {"MUD", "STREAM", "DATAGRAM", "STREAM_BINARY", "DATAGRAM_BINARY"};

namespace {

// Code -n is found at index n - 1, so the order is fixed by the SOCK_EE codes: -7 gives index 6,
// "Security violation attempted".
const char* const error_strings[SOCK_ERROR_COUNT] = {
    "Problem creating socket", "Problem with setsockopt", "Problem setting non-blocking mode",
    "No more available efun sockets", "Descriptor out of range", "Socket is closed",
    "Security violation attempted", "Socket is already bound", "Address already in use",
    "Problem with bind", "Problem with getsockname", "Socket mode not supported",
    "Socket not bound to an address", "Socket is already connected", "Problem with listen",
    "Socket not listening", "Operation would block", "Interrupted system call",
    "Problem with accept", "Socket is listening", "Problem with address format",
    "Operation already in progress", "Connection refused", "Problem with connect",
    "Socket not connected", "Object type not supported", "Problem with sendto",
    "Problem with send", "Wait for callback", "Socket already released", "Socket not released",
    "Data nested too deeply",
};

// Receive buffers are one byte larger than this, which leaves room for the zero byte put after the
// data.
constexpr int READ_CHUNK = 2047;

// Loops run from CB_READ to CB_CLOSE, so these must stay consecutive and in this order.
enum which_callback { CB_READ, CB_WRITE, CB_CLOSE };

void socket_perror(const char* tag) {
    debug_message("System Error: %s:%s\n", tag, strerror(errno));
}

int set_socket_nonblocking(int fd, bool on) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0)
        return -1;
    return fcntl(fd, F_SETFL, on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK));
}

// An entry's owner may be null as well as destructed; both mean that there is no object to call.
bool gone(const object* ob) {
    return !ob || (ob->flags & O_DESTRUCTED);
}

// clear_socket() raises the generation, so a slot that was closed and taken again during a
// callback is told apart although its number is the same. A socket in CLOSING still counts as
// unchanged.
bool slot_unchanged(int s, uint32_t generation) {
    return s >= 0 && s < max_lpc_socks() && lpc_socks[s].generation == generation &&
           lpc_socks[s].state != SOCK_CLOSED;
}

svalue* callback_slot(lpc_socket& so, int which) {
    return which == CB_READ ? &so.read_callback : which == CB_WRITE ? &so.write_callback : &so.close_callback;
}

uint16_t function_bit(int which) {
    return which == CB_READ ? SF_READ_FUNCTION : which == CB_WRITE ? SF_WRITE_FUNCTION : SF_CLOSE_FUNCTION;
}

// Stores a copy of v (a name becomes a shared string; anything but a name
// or a function pointer means none).  Runs no LPC code.
void set_callback(int s, int which, const svalue* v) {
    lpc_socket& so = lpc_socks[s];
    svalue* slot = callback_slot(so, which);
    free_svalue(slot);
    *slot = const0;
    // The bit says that the slot holds a function pointer, so it is cleared for a name or for no
    // callback.
    so.flags &= ~function_bit(which);
    if (!v)
        return;
    if (v->type == T_STRING) {
        slot->type = T_STRING;
        slot->subtype = STRING_SHARED;
        slot->u.string = make_shared_string(v->u.string);
    } else if (v->type == T_FUNCTION) {
        assign_svalue_no_free(slot, v);
        so.flags |= function_bit(which);
    }
}

// Raises msg under its own error context, so that it is reported but
// goes no further.
void report_caught(const char* msg) {
    error_context econ;
    if (!save_context(&econ))
        return;
    try {
        // The message is passed as an argument, not as the format, so a percent sign in it is
        // harmless.
        error("%s", msg);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
    }
    pop_context(&econ);
}

// Calls function value cb with the n values on the stack in ob (for a
// name), catching errors.  The n values are consumed in every case.
void call_value(const svalue* cb, object* ob, int n) {
    svalue held;
    assign_svalue_no_free(&held, cb);   // the slot may be changed by the call
    if (held.type == T_FUNCTION) {
        safe_call_function_pointer(held.u.fp, n);
    } else if (held.type == T_STRING) {
        // A name starting with '#' is refused with a reported error instead of being applied.
        if (held.u.string[0] == '#') {
            pop_n_elems(n);
            report_caught("Illegal function name.\n");
        } else if (!gone(ob)) {
            safe_apply(held.u.string, ob, n, ORIGIN_INTERNAL);
        } else {
            pop_n_elems(n);
        }
    } else {
        pop_n_elems(n);
    }
    free_svalue(&held);
}

// The callback of slot s with the n values already pushed.
void call_callback(int s, int which, int n) {
    // Slot and owner are read before any LPC code runs. Afterwards so may refer to moved memory,
    // so nothing touches it after the call.
    lpc_socket& so = lpc_socks[s];
    call_value(callback_slot(so, which), so.owner, n);
}

int take_slot() {
    // Returns the lowest closed slot, or grows the table by ten: with ten slots in use it returns
    // 10 and leaves 11 to 19 free. The slot is not marked as taken until fill_slot(), so a caller
    // that fails before that has nothing to undo.
    for (int i = 0; i < max_lpc_socks(); i++)
        if (lpc_socks[i].state == SOCK_CLOSED)
            return i;
    int first = max_lpc_socks();
    lpc_socks.resize(first + 10);
    for (int i = first; i < first + 10; i++) {
        lpc_socket& so = lpc_socks[i];
        // Zeroing makes the slot count as closed, so SOCK_CLOSED has to be the zero state.
        memset(&so, 0, sizeof so);
        // Zero is a valid descriptor, so an empty slot needs -1.
        so.fd = -1;
        so.read_callback = so.write_callback = so.close_callback = const0;
    }
    return first;
}

// Leaves the callbacks and the generation alone: the callers set the callbacks next, and the
// generation must go on counting across uses of the slot.
void fill_slot(int s, int fd, uint16_t flags, int mode, int state) {
    lpc_socket& so = lpc_socks[s];
    so.fd = fd;
    so.flags = flags;
    so.mode = mode;
    so.state = state;
    memset(&so.local_address, 0, sizeof so.local_address);
    memset(&so.remote_address, 0, sizeof so.remote_address);
    so.local_address.sin_family = so.remote_address.sin_family = AF_INET;
    // No reference is taken for the owner; close_referencing_sockets() is what clears this
    // pointer.
    so.owner = current_object;
    so.release_target = nullptr;
    so.in_buf = so.out_buf = nullptr;
    so.in_have = so.in_need = so.out_sent = so.out_left = 0;
    if (current_object)
        current_object->flags |= O_HAS_SOCKETS;
}

// Releases everything the slot owns and makes it free for take_slot(). It runs no callback and
// does not send bytes still waiting in out_buf.
void clear_socket(int s) {
    lpc_socket& so = lpc_socks[s];
    if (so.fd >= 0)
        close(so.fd);   // Linux releases the descriptor even when interrupted
    free(so.in_buf);
    free(so.out_buf);
    for (int w = CB_READ; w <= CB_CLOSE; w++) {
        free_svalue(callback_slot(so, w));
        *callback_slot(so, w) = const0;
    }
    // The count is carried over the memset below. If it was 4 when a callback started, it is 5
    // now, and slot_unchanged() answers false.
    uint32_t generation = so.generation + 1;
    memset(&so, 0, sizeof so);
    so.read_callback = so.write_callback = so.close_callback = const0;
    so.fd = -1;
    so.generation = generation;
}

// Common checks: -5, -6, -7 or 0.
int common_checks(int s) {
    // The range is checked before the table is read. A socket in CLOSING counts as closed for LPC,
    // and the owner is compared last.
    if (s < 0 || s >= max_lpc_socks())
        return SOCK_EEFDRANGE;
    if (lpc_socks[s].state == SOCK_CLOSED || lpc_socks[s].state == SOCK_CLOSING)
        return SOCK_EEBADF;
    if (lpc_socks[s].owner != current_object)
        return SOCK_EESECURITY;
    return 0;
}

// The counters wrap around instead of overflowing.
void bump(int* counter, int n) {
    *counter = (int)((unsigned)*counter + (unsigned)n);
}

// Socket traffic is counted twice, in the totals for LPC sockets and in those for the whole
// network.
void count_in(int n) {
    bump(&inet_socket_in_packets, 1);
    bump(&inet_socket_in_volume, n);
    bump(&inet_in_packets, 1);
    bump(&inet_in_volume, n);
}

void count_out(int n) {
    bump(&inet_socket_out_packets, 1);
    bump(&inet_socket_out_volume, n);
    bump(&inet_out_packets, 1);
    bump(&inet_out_volume, n);
}

// A handler found the socket broken: closed with its close callback.
void fail_socket(int s) {
    // Set before closing, so that socket_close() does not keep the slot in CLOSING to send a rest
    // that can no longer go out.
    lpc_socks[s].flags |= SF_FAILED;
    socket_close(s, SC_FORCE | SC_DO_CALLBACK | SC_FINAL_CLOSE);
}

// Received bytes as LPC sees them: a buffer in binary mode, else the
// text up to the first zero byte.
void push_received(int s, const char* bytes, int n) {
    if (lpc_socks[s].flags & SF_BINARY) {
        buffer* b = n > 0 ? allocate_buffer(n) : null_buffer();
        // Something must be pushed in every case, because the caller has a fixed argument count
        // for the callback.
        if (!b) {
            push_number(0);
            return;
        }
        if (n > 0)
            memcpy(b->item, bytes, n);
        push_refed_buffer(b);
    } else {
        push_malloced_string(int_string_copy_n(bytes, strnlen(bytes, n)));
    }
}

void push_address_text(const sockaddr_in* sin) {
    char text[40];
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sin->sin_addr, host, sizeof host);
    snprintf(text, sizeof text, "%s %d", host, ntohs(sin->sin_port));
    copy_and_push_string(text);
}

// These errors mean that nothing happened yet; the socket stays open and is tried again after a
// later wait.
bool transient(int err) {
    return err == EINTR || err == EAGAIN || err == EWOULDBLOCK;
}

// One value from the value text; the undefined value when it does not parse.
void push_value_text(char* text) {
    // Starts as the undefined value, so that it can be freed in the failure paths and pushed as it
    // is when no context could be saved.
    svalue v = const0u;
    error_context econ;
    if (save_context(&econ)) {
        try {
            // Bad text can show itself as a nonzero result or as a raised error; both end with the
            // undefined value pushed.
            if (restore_svalue(text, &v) != 0) {
                free_svalue(&v);
                v = const0u;
            }
        } catch (const lpc_unwind&) {
            restore_context(&econ);
            free_svalue(&v);
            v = const0u;
        }
        pop_context(&econ);
    }
    check_stack_room(1);
    *++sp = v;
}

void read_datagram(int s) {
    char buf[READ_CHUNK + 1];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // At most 2047 bytes are taken; the kernel discards the rest of a longer datagram.
    ssize_t n = recvfrom(lpc_socks[s].fd, buf, READ_CHUNK, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
        // A refusal here reports an earlier datagram that found no listener, so it is no reason to
        // close the socket.
        if (!transient(errno) && errno != ECONNREFUSED)
            fail_socket(s);
        return;
    }
    // An empty datagram is a datagram, not a closed peer.
    count_in((int)n);
    buf[n] = '\0';
    // The callback gets the socket number, the data and the sender's address, hence the count of
    // 3.
    push_number(s);
    push_received(s, buf, (int)n);
    push_address_text(&from);
    call_callback(s, CB_READ, 3);
}

// Receives into dst at most `room` bytes: the count, or -1 after closing
// the socket (peer gone or failed), or 0 when nothing is there yet.
int receive_some(int s, void* dst, int room) {
    // room must be above zero: a receive of no bytes returns 0, which is taken below for a closed
    // peer.
    ssize_t n = recv(lpc_socks[s].fd, dst, room, 0);
    if (n > 0) {
        count_in((int)n);
        return (int)n;
    }
    if (n < 0 && transient(errno))
        return 0;
    fail_socket(s);
    return -1;
}

void read_stream(int s) {
    char buf[READ_CHUNK + 1];
    int n = receive_some(s, buf, READ_CHUNK);
    // On -1 the socket is already closed and its close callback has run, so there is nothing left
    // to do with the slot.
    if (n <= 0)
        return;
    buf[n] = '\0';
    push_number(s);
    push_received(s, buf, n);
    call_callback(s, CB_READ, 2);
}

void read_mud(int s) {
    lpc_socket* so = &lpc_socks[s];
    // Reads in two phases, a four-byte length and then that many bytes. Each may arrive in pieces
    // over several calls, and in_have counts the bytes of the current phase.
    if (so->flags & SF_AWAIT_LENGTH) {
        int n = receive_some(s, so->header + so->in_have, 4 - so->in_have);
        if (n <= 0)
            return;
        so->in_have += n;
        if (so->in_have < 4)
            return;
        uint32_t be;
        memcpy(&be, so->header, 4);
        int32_t need = (int32_t)ntohl(be);
        // The length includes the text's zero byte, so 0 cannot be right. A header with its top
        // bit set turns negative and is refused here too, before any allocation.
        if (need <= 0 || need > config_int[CFG_MAX_BYTE_TRANSFER]) {
            fail_socket(s);
            return;
        }
        so->flags &= ~SF_AWAIT_LENGTH;
        so->in_need = need;
        so->in_have = 0;
        // One byte more than announced, for the terminator set once the body is complete.
        so->in_buf = static_cast<char*>(malloc((size_t)need + 1));
        if (!so->in_buf)
            fatal("Out of memory");
    }
    // The body is tried at once after the header. If nothing is there yet, the slot remembers how
    // far it got.
    int n = receive_some(s, so->in_buf + so->in_have, so->in_need - so->in_have);
    if (n <= 0)
        return;
    so = &lpc_socks[s];
    so->in_have += n;
    if (so->in_have < so->in_need)
        return;
    // The buffer is taken out of the slot, and the slot made ready for the next header, before the
    // callback runs. A callback that closes the socket then cannot free the text a second time.
    char* text = so->in_buf;
    text[so->in_need] = '\0';
    so->in_buf = nullptr;
    so->in_have = so->in_need = 0;
    so->flags |= SF_AWAIT_LENGTH;
    push_number(s);
    push_value_text(text);
    free(text);
    call_callback(s, CB_READ, 2);
}

// Sends the pending rest: 1 when all went, 0 when some is left, -1 after
// the socket was closed as failed.
int send_rest(int s) {
    lpc_socket& so = lpc_socks[s];
    // Continues where the last send stopped. With 5000 bytes left and 3000 accepted, out_sent
    // grows by 3000, out_left falls to 2000 and the answer is 0.
    ssize_t n = send(so.fd, so.out_buf + so.out_sent, so.out_left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && transient(errno))
        return 0;
    if (n <= 0) {
        // A closing socket has already lost its callbacks, so it is closed without calling one.
        // Clearing the pending bit and setting SF_FAILED makes socket_close() empty the slot at
        // once.
        if (so.state == SOCK_CLOSING) {
            so.flags &= ~SF_WRITE_PENDING;
            so.flags |= SF_FAILED;
            socket_close(s, SC_FORCE | SC_FINAL_CLOSE);
        } else {
            fail_socket(s);
        }
        return -1;
    }
    count_out((int)n);
    so.out_sent += (int)n;
    so.out_left -= (int)n;
    if (so.out_left > 0)
        return 0;
    free(so.out_buf);
    so.out_buf = nullptr;
    so.out_sent = 0;
    return 1;
}

// The outcome of a connect without waiting: true when it succeeded.
bool finish_connect(int s) {
    lpc_socket& so = lpc_socks[s];
    int err = 0;
    socklen_t len = sizeof err;
    // A non-blocking connect leaves its result in SO_ERROR: 0 means connected, anything else is
    // the errno of the failure.
    if (getsockopt(so.fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
        err = errno;
    if (err) {
        so.flags &= ~(SF_WRITE_PENDING | SF_CONNECTING);
        if (so.state == SOCK_CLOSING) {
            so.flags |= SF_FAILED;
            socket_close(s, SC_FORCE | SC_FINAL_CLOSE);
        } else {
            fail_socket(s);
        }
        return false;
    }
    so.flags &= ~SF_CONNECTING;
    socklen_t alen = sizeof so.local_address;
    // The kernel may have chosen the local address and port during the connect, so they are read
    // now.
    getsockname(so.fd, reinterpret_cast<sockaddr*>(&so.local_address), &alen);
    return true;
}

// Sends the whole of data, keeping an unsent rest: 1, -29 or an error code.
int send_data(int s, char* data, int len) {
    // Takes over data: it is freed on every path except a partial send, where the slot keeps it as
    // out_buf.
    lpc_socket& so = lpc_socks[s];
    if (len == 0) {
        free(data);
        return 1;
    }
    ssize_t n = send(so.fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Nothing was sent and nothing is kept, so the LPC caller has to write again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        free(data);
        return SOCK_EEWOULDBLOCK;
    }
    if (n < 0 && errno == EINTR) {
        free(data);
        return SOCK_EEINTR;
    }
    if (n <= 0) {
        free(data);
        socket_perror("socket_write: send");
        // Runs the close callback before the write returns, so so must not be used after this.
        fail_socket(s);
        return SOCK_EESEND;
    }
    count_out((int)n);
    if (n == len) {
        free(data);
        return 1;
    }
    // The whole block is kept together with an offset. Of 10000 bytes with 4096 sent, 5904 stay in
    // out_left, and further writes are refused until the write handler has sent them.
    so.out_buf = data;
    so.out_sent = (int)n;
    so.out_left = len - (int)n;
    so.flags |= SF_WRITE_PENDING;
    return SOCK_EECALLBACK;
}

// The bytes a STREAM write of v sends (malloced), or null for a type that
// cannot be sent.
char* stream_bytes(const svalue* v, int* len) {
    if (v->type == T_STRING) {
        *len = (int)strlen(v->u.string);
        // The extra byte keeps the size above zero for an empty string, as malloc(0) may return
        // null, which here means an unsupported type. It is not sent.
        char* d = static_cast<char*>(malloc(*len + 1));
        memcpy(d, v->u.string, *len);
        return d;
    }
    if (v->type == T_BUFFER) {
        *len = (int)v->u.buf->size;
        char* d = static_cast<char*>(malloc(*len + 1));
        memcpy(d, v->u.buf->item, *len);
        return d;
    }
    if (v->type == T_ARRAY) {
        int n = v->u.arr->size;
        *len = n * 4;
        // Each element takes four bytes in host order. Zeroed memory stands for elements that are
        // neither int nor float, so ({ 1, 2.5, "x" }) gives 12 bytes, the last four zero.
        char* d = static_cast<char*>(calloc((size_t)n * 4 + 1, 1));
        for (int i = 0; i < n; i++) {
            const svalue* e = &v->u.arr->item[i];
            if (e->type == T_NUMBER) {
                int32_t x = e->u.number;
                memcpy(d + 4 * i, &x, 4);
            } else if (e->type == T_REAL) {
                float x = e->u.real;
                memcpy(d + 4 * i, &x, 4);
            }
        }
        return d;
    }
    return nullptr;
}

// The MUD frame of v: the length of the text plus its zero byte in
// network order, the text and the zero byte.  Raises the nesting error.
char* mud_frame(const svalue* v, int* len) {
    char* text = save_variable(v);
    size_t tlen = strlen(text);
    char* d = static_cast<char*>(malloc(tlen + 5));
    // The counterpart of read_mud(). A text of 3 bytes gives a header value of 4, and 4 + 3 + 1 =
    // 8 bytes in all.
    uint32_t be = htonl((uint32_t)(tlen + 1));
    memcpy(d, &be, 4);
    memcpy(d + 4, text, tlen + 1);
    free_malloced_string(text);
    *len = (int)tlen + 5;
    return d;
}

}  // namespace

const char* socket_error_text(int code) {
    // Codes outside the table, 0 and positive ones included, get the text below.
    if (code >= -SOCK_ERROR_COUNT && code <= -1)
        return error_strings[-code - 1];
    return "socket_error: invalid error number";
}

bool socket_name_to_sin(const char* text, sockaddr_in* sin) {
    char copy[65];
    // Text beyond 64 characters is cut off before it is looked at.
    size_t n = strnlen(text, 64);
    memcpy(copy, text, n);
    copy[n] = '\0';
    char* blank = strchr(copy, ' ');
    if (!blank)
        return false;
    *blank = '\0';
    const char* port = blank + 1;
    // At most five digits, so p stays below 100000 and cannot overflow before the range check. A
    // second blank fails the digit test.
    if (!*port || strlen(port) > 5)
        return false;
    long p = 0;
    for (const char* c = port; *c; c++) {
        if (*c < '0' || *c > '9')
            return false;
        p = p * 10 + (*c - '0');
    }
    if (p > 65535)
        return false;
    in_addr a{};
    // Takes numeric addresses only. No host name is looked up, so this cannot wait for a name
    // server.
    if (inet_pton(AF_INET, copy, &a) != 1)
        return false;
    // Written only when everything was valid; on failure the caller's address is unchanged.
    memset(sin, 0, sizeof *sin);
    sin->sin_family = AF_INET;
    sin->sin_addr = a;
    sin->sin_port = htons((uint16_t)p);
    return true;
}

// Joins address and port with a dot, unlike push_address_text(). A zero part shows as a star: a
// socket bound to port 4000 on all addresses gives "*.4000".
void inet_address(const sockaddr_in* sin, char* out, size_t size) {
    char host[INET_ADDRSTRLEN] = "*";
    if (sin->sin_addr.s_addr != 0)
        inet_ntop(AF_INET, &sin->sin_addr, host, sizeof host);
    int port = ntohs(sin->sin_port);
    if (port)
        snprintf(out, size, "%s.%d", host, port);
    else
        snprintf(out, size, "%s.*", host);
}

int get_socket_address(int s, char* host, int* port, int local) {
    if (s < 0 || s >= max_lpc_socks()) {
        host[0] = '\0';
        *port = 0;
        return 0;
    }
    const sockaddr_in* sin = local ? &lpc_socks[s].local_address : &lpc_socks[s].remote_address;
    inet_ntop(AF_INET, &sin->sin_addr, host, INET_ADDRSTRLEN);
    *port = ntohs(sin->sin_port);
    return 1;
}

// The result can be null for a valid number too, when the slot is free or its owner has gone.
object* get_socket_owner(int s) {
    if (s < 0 || s >= max_lpc_socks())
        return nullptr;
    return lpc_socks[s].owner;
}

bool check_valid_socket(const char* what, int s, object* owner, const char* addr, int port) {
    array* info = allocate_array(4);
    // New arrays are filled with zeros, so the number entries need just their value, and the owner
    // entry stays 0 when there is no living owner.
    info->item[0].u.number = s;
    if (!gone(owner)) {
        info->item[1].type = T_OBJECT;
        info->item[1].u.ob = owner;
        // The array releases its elements when it is freed, so it needs a reference of its own.
        add_ref(owner, "valid_socket");
    }
    info->item[2].type = T_STRING;
    info->item[2].subtype = STRING_MALLOC;
    info->item[2].u.string = int_string_copy(addr);
    info->item[3].u.number = port;
    push_object(current_object);
    push_constant_string(what);
    push_refed_array(info);
    return master_permits(apply_master_ob(APPLY_VALID_SOCKET, 3));
}

int socket_create(int mode, const svalue* read_cb, const svalue* close_cb) {
    uint16_t flags = SF_AWAIT_LENGTH;
    int type;
    switch (mode) {
    case SOCK_MODE_MUD: case SOCK_MODE_STREAM: type = SOCK_STREAM; break;
    case SOCK_MODE_DATAGRAM: type = SOCK_DGRAM; break;
    // Binary modes become a plain mode plus SF_BINARY, so tests of so.mode elsewhere cover both
    // kinds.
    case SOCK_MODE_STREAM_BINARY: type = SOCK_STREAM; flags |= SF_BINARY; mode = SOCK_MODE_STREAM; break;
    case SOCK_MODE_DATAGRAM_BINARY: type = SOCK_DGRAM; flags |= SF_BINARY; mode = SOCK_MODE_DATAGRAM; break;
    default: return SOCK_EEMODENOTSUPP;
    }
    int s = take_slot();
    // Close-on-exec keeps the descriptor out of programs the driver may start.
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        socket_perror("socket_create: socket");
        return SOCK_EESOCKET;
    }
    int one = 1;
    // Allows a port to be bound again while old connections on it are still in TIME_WAIT.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0) {
        socket_perror("socket_create: setsockopt");
        close(fd);
        return SOCK_EESETSOCKOPT;
    }
    if (set_socket_nonblocking(fd, true) < 0) {
        socket_perror("socket_create: set_socket_nonblocking");
        close(fd);
        return SOCK_EENONBLOCK;
    }
    fill_slot(s, fd, flags, mode, SOCK_UNBOUND);
    set_callback(s, CB_READ, read_cb);
    // The write callback comes later, with socket_connect() or socket_accept().
    set_callback(s, CB_WRITE, nullptr);
    // A datagram socket has no peer that could close it, so its close callback is ignored.
    set_callback(s, CB_CLOSE, mode == SOCK_MODE_DATAGRAM ? nullptr : close_cb);
    return s;
}

int socket_bind(int s, int port, const char* addr) {
    if (int e = common_checks(s))
        return e;
    lpc_socket& so = lpc_socks[s];
    if (so.state != SOCK_UNBOUND)
        return SOCK_EEISBOUND;
    sockaddr_in sin{};
    if (addr) {
        if (!socket_name_to_sin(addr, &sin))
            return SOCK_EEBADADDR;
    } else {
        sin.sin_family = AF_INET;
        sin.sin_port = htons((uint16_t)port);
        const char* ip = config_str[CFG_MUD_IP];
        // A missing, empty or unreadable configured address falls back to all interfaces.
        if (!ip || !*ip || inet_pton(AF_INET, ip, &sin.sin_addr) != 1)
            sin.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    if (bind(so.fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) < 0) {
        if (errno == EADDRINUSE)
            return SOCK_EEADDRINUSE;
        socket_perror("socket_bind: bind");
        return SOCK_EEBIND;
    }
    socklen_t len = sizeof so.local_address;
    // Port 0 lets the kernel choose one, so the address is read back to show the real port.
    if (getsockname(so.fd, reinterpret_cast<sockaddr*>(&so.local_address), &len) < 0) {
        socket_perror("socket_bind: getsockname");
        return SOCK_EEGETSOCKNAME;
    }
    so.state = SOCK_BOUND;
    return 1;
}

int socket_listen(int s, const svalue* read_cb) {
    if (int e = common_checks(s))
        return e;
    lpc_socket& so = lpc_socks[s];
    if (so.mode == SOCK_MODE_DATAGRAM)
        return SOCK_EEMODENOTSUPP;
    if (so.state == SOCK_UNBOUND)
        return SOCK_EENOADDR;
    if (so.state != SOCK_BOUND)
        return SOCK_EEISCONN;
    if (listen(so.fd, 5) < 0) {
        socket_perror("socket_listen: listen");
        return SOCK_EELISTEN;
    }
    so.state = SOCK_LISTEN;
    // From now on the read callback means that a connection is waiting; it gets just the socket
    // number.
    set_callback(s, CB_READ, read_cb);
    current_object->flags |= O_HAS_SOCKETS;
    return 1;
}

int socket_accept(int s, const svalue* read_cb, const svalue* write_cb) {
    if (int e = common_checks(s))
        return e;
    if (lpc_socks[s].mode == SOCK_MODE_DATAGRAM)
        return SOCK_EEMODENOTSUPP;
    if (lpc_socks[s].state != SOCK_LISTEN)
        return SOCK_EENOTLISTN;
    // The listening socket is watched again from here on, whether or not the accept below
    // succeeds.
    lpc_socks[s].flags &= ~SF_ACCEPT_READY;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = accept4(lpc_socks[s].fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EINTR)
            return SOCK_EEINTR;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return SOCK_EEWOULDBLOCK;
        socket_perror("socket_accept: accept");
        return SOCK_EEACCEPT;
    }
    if (set_socket_nonblocking(fd, true) < 0) {
        socket_perror("socket_accept: set_socket_nonblocking 1");
        close(fd);
        return SOCK_EENONBLOCK;
    }
    int n = take_slot();   // may grow the table
    // The reference is taken only after take_slot(), which may have moved the table.
    lpc_socket& ls = lpc_socks[s];
    uint16_t flags = SF_AWAIT_LENGTH | (ls.flags & SF_BINARY);
    // Asks without waiting whether the new socket can be written to. If not, SF_WRITE_PENDING
    // makes the write callback report when it can, and refuses writes until then.
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT))
        flags |= SF_WRITE_PENDING;
    sockaddr_in listener_local = ls.local_address;
    int mode = ls.mode;
    fill_slot(n, fd, flags, mode, SOCK_DATA_XFER);
    lpc_socket& ns = lpc_socks[n];
    socklen_t alen = sizeof ns.local_address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ns.local_address), &alen) < 0)
        ns.local_address = listener_local;
    ns.remote_address = peer;
    set_callback(n, CB_READ, read_cb);
    set_callback(n, CB_WRITE, write_cb);
    // The new socket inherits the listener's close callback, since accept has no argument for one.
    set_callback(n, CB_CLOSE, &lpc_socks[s].close_callback);
    return n;
}

int socket_connect(int s, const char* addr, const svalue* read_cb, const svalue* write_cb) {
    if (int e = common_checks(s))
        return e;
    lpc_socket& so = lpc_socks[s];
    if (so.mode == SOCK_MODE_DATAGRAM)
        return SOCK_EEMODENOTSUPP;
    if (so.state == SOCK_LISTEN)
        return SOCK_EEISLISTEN;
    if (so.state == SOCK_DATA_XFER)
        return SOCK_EEISCONN;
    if (!socket_name_to_sin(addr, &so.remote_address))
        return SOCK_EEBADADDR;
    set_callback(s, CB_READ, read_cb);
    set_callback(s, CB_WRITE, write_cb);
    current_object->flags |= O_HAS_SOCKETS;
    // The socket stays non-blocking: the outcome is read by the write
    // handler once the wait finds the socket writable.
    if (connect(so.fd, reinterpret_cast<sockaddr*>(&so.remote_address), sizeof so.remote_address) < 0) {
        switch (errno) {
        // The normal case for a non-blocking connect. One that succeeds at once takes the same
        // path, so the write callback reports both.
        case EINPROGRESS: break;
        case EINTR: return SOCK_EEINTR;
        case EALREADY: return SOCK_EEALREADY;
        case EADDRINUSE: return SOCK_EEADDRINUSE;
        case ECONNREFUSED: return SOCK_EECONNREFUSED;
        default:
            socket_perror("socket_connect: connect");
            return SOCK_EECONNECT;
        }
    }
    so.state = SOCK_DATA_XFER;
    // SF_WRITE_PENDING also makes socket_write() refuse data until the outcome is known.
    so.flags |= SF_WRITE_PENDING | SF_CONNECTING;
    return 1;
}

int socket_write(int s, const svalue* value, const char* addr) {
    if (int e = common_checks(s))
        return e;
    lpc_socket& so = lpc_socks[s];
    if (so.mode == SOCK_MODE_DATAGRAM) {
        if (!addr)
            return SOCK_EENOADDR;
        sockaddr_in to;
        if (!socket_name_to_sin(addr, &to))
            return SOCK_EEBADADDR;
        const char* bytes;
        size_t len;
        if (value->type == T_STRING) {
            bytes = value->u.string;
            // A string sent as a datagram includes its zero byte, so "hi" is 3 bytes; on a stream
            // it is 2.
            len = strlen(bytes) + 1;
        } else if (value->type == T_BUFFER) {
            bytes = reinterpret_cast<const char*>(value->u.buf->item);
            len = value->u.buf->size;
        } else {
            return SOCK_EETYPENOTSUPP;
        }
        ssize_t n = sendto(so.fd, bytes, len, MSG_NOSIGNAL | MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n < 0) {
            socket_perror("socket_write: sendto");
            return SOCK_EESENDTO;
        }
        count_out((int)n);
        return 1;
    }
    if (so.state != SOCK_DATA_XFER)
        return SOCK_EENOTCONN;
    if (addr)
        return SOCK_EEBADADDR;
    // The slot has room for one unsent rest, so a second write must wait for the write callback.
    if (so.flags & SF_WRITE_PENDING)
        return SOCK_EEALREADY;
    int len = 0;
    char* data;
    if (so.mode == SOCK_MODE_MUD) {
        if (value->type == T_OBJECT)
            return SOCK_EETYPENOTSUPP;
        save_svalue_depth = 0;
        data = mud_frame(value, &len);
    } else {
        data = stream_bytes(value, &len);
        if (!data)
            return SOCK_EETYPENOTSUPP;
    }
    return send_data(s, data, len);
}

int socket_close(int s, int flags) {
    if (s < 0 || s >= max_lpc_socks())
        return SOCK_EEFDRANGE;
    // A socket in CLOSING is left to the write handler; only a call with SC_FINAL_CLOSE may finish
    // it.
    int state = lpc_socks[s].state;
    if (state == SOCK_CLOSED || (state == SOCK_CLOSING && !(flags & SC_FINAL_CLOSE)))
        return SOCK_EEBADF;
    if (!(flags & SC_FORCE) && lpc_socks[s].owner != current_object)
        return SOCK_EESECURITY;
    if (flags & SC_DO_CALLBACK) {
        // The close callback runs while the slot is still filled and may close the socket itself,
        // so the generation is kept for comparison.
        uint32_t generation = lpc_socks[s].generation;
        push_number(s);
        call_callback(s, CB_CLOSE, 1);
        if (!slot_unchanged(s, generation))
            return 1;   // the callback closed it already
    }
    lpc_socket& so = lpc_socks[s];
    // Dropped before the slot can enter CLOSING, so that no LPC code runs for the socket while its
    // last bytes go out.
    for (int w = CB_READ; w <= CB_CLOSE; w++)
        set_callback(s, w, nullptr);
    // The descriptor stays open until the write handler has sent the rest. It then clears
    // SF_WRITE_PENDING and calls here again, which reaches clear_socket().
    if (so.out_left > 0 && (so.flags & SF_WRITE_PENDING) && !(so.flags & SF_FAILED)) {
        so.state = SOCK_CLOSING;
        return 1;
    }
    clear_socket(s);
    return 1;
}

int socket_release(int s, object* ob, const svalue* cb) {
    if (int e = common_checks(s))
        return e;
    if (lpc_socks[s].flags & SF_RELEASED)
        return SOCK_EESOCKRLSD;
    uint32_t generation = lpc_socks[s].generation;
    lpc_socks[s].release_target = ob;
    lpc_socks[s].flags |= SF_RELEASED;
    // The offer holds only during this callback: the receiving object has to call socket_acquire()
    // before it returns.
    push_number(s);
    push_object(ob);
    call_value(cb, ob, 2);
    if (!slot_unchanged(s, generation))
        return SOCK_EESOCKNOTRLSD;
    lpc_socket& so = lpc_socks[s];
    // socket_acquire() clears the flag, so a cleared flag means that the socket was taken over.
    // Otherwise the offer is withdrawn below.
    if (!(so.flags & SF_RELEASED))
        return 1;
    so.flags &= ~SF_RELEASED;
    so.release_target = nullptr;
    return SOCK_EESOCKNOTRLSD;
}

int socket_acquire(int s, const svalue* read_cb, const svalue* write_cb, const svalue* close_cb) {
    if (s < 0 || s >= max_lpc_socks())
        return SOCK_EEFDRANGE;
    lpc_socket& so = lpc_socks[s];
    if (so.state == SOCK_CLOSED || so.state == SOCK_CLOSING)
        return SOCK_EEBADF;
    if (!(so.flags & SF_RELEASED))
        return SOCK_EESOCKNOTRLSD;
    // The caller is not the owner yet, so common_checks() cannot be used; being the object named
    // in the release is what allows the change.
    if (so.release_target != current_object)
        return SOCK_EESECURITY;
    so.owner = current_object;
    current_object->flags |= O_HAS_SOCKETS;
    so.flags &= ~SF_RELEASED;
    so.release_target = nullptr;
    set_callback(s, CB_READ, read_cb);
    set_callback(s, CB_WRITE, write_cb);
    set_callback(s, CB_CLOSE, close_cb);
    return 1;
}

array* socket_status(int s) {
    if (s < 0 || s >= max_lpc_socks())
        return nullptr;
    const lpc_socket& so = lpc_socks[s];
    // The six entries are descriptor, state, mode, local address, remote address and owner; the
    // owner stays 0 when it is gone.
    array* a = allocate_array(6);
    a->item[0].u.number = so.fd;
    a->item[1].type = T_STRING;
    // Marked constant because the text lies in the static table and must not be freed with the
    // array.
    a->item[1].subtype = STRING_CONSTANT;
    a->item[1].u.string = const_cast<char*>(socket_states[so.state]);
    int m = so.mode + ((so.flags & SF_BINARY) ? 2 : 0);
    a->item[2].type = T_STRING;
    a->item[2].subtype = STRING_CONSTANT;
    a->item[2].u.string = const_cast<char*>(socket_modes[m]);
    char text[32];
    for (int i = 0; i < 2; i++) {
        inet_address(i ? &so.remote_address : &so.local_address, text, sizeof text);
        a->item[3 + i].type = T_STRING;
        a->item[3 + i].subtype = STRING_MALLOC;
        a->item[3 + i].u.string = int_string_copy(text);
    }
    if (!gone(so.owner)) {
        a->item[5].type = T_OBJECT;
        a->item[5].u.ob = so.owner;
        add_ref(so.owner, "socket_status");
    }
    return a;
}

short lpc_socket_poll_events(int s, int* fd) {
    const lpc_socket& so = lpc_socks[s];
    if (so.state == SOCK_CLOSED || so.fd < 0)
        return 0;
    *fd = so.fd;
    short ev = 0;
    // While connecting, only writability matters, as it signals the outcome; reading starts after
    // that.
    if (so.flags & SF_CONNECTING)
        return POLLOUT;
    // A listening socket is left out once its callback has been told, or a connection not yet
    // accepted would call it again on every wait.
    if ((so.state == SOCK_BOUND && so.mode == SOCK_MODE_DATAGRAM) || so.state == SOCK_DATA_XFER ||
        (so.state == SOCK_LISTEN && !(so.flags & SF_ACCEPT_READY)))
        ev |= POLLIN;
    if ((so.flags & SF_WRITE_PENDING) && !(so.flags & SF_FAILED))
        ev |= POLLOUT;
    return ev;
}

void lpc_socket_ready(int s, int fd, short revents) {
    // A callback run earlier in the same round may have closed this slot or given it to another
    // socket; the descriptor no longer matches then.
    if (s >= max_lpc_socks() || lpc_socks[s].fd != fd || lpc_socks[s].state == SOCK_CLOSED)
        return;
    uint32_t generation = lpc_socks[s].generation;
    int dummy;
    // Asked again because flags and state may have changed since the wait began.
    short wanted = lpc_socket_poll_events(s, &dummy);
    // Hang-ups and errors go through the read handler, whose receive then finds the end of the
    // stream or the error and closes the socket.
    if ((wanted & POLLIN) && (revents & (POLLIN | POLLHUP | POLLERR))) {
        socket_read_select_handler(s);
        if (!slot_unchanged(s, generation))
            return;
    }
    if ((revents & (POLLOUT | POLLHUP | POLLERR)) && (lpc_socks[s].flags & SF_WRITE_PENDING))
        socket_write_select_handler(s);
}

void socket_read_select_handler(int s) {
    lpc_socket& so = lpc_socks[s];
    switch (so.state) {
    case SOCK_UNBOUND:
        debug_message("socket_read_select_handler: read on unbound socket %i\n", s);
        fail_socket(s);
        return;
    case SOCK_BOUND:
        if (so.mode == SOCK_MODE_DATAGRAM)
            read_datagram(s);
        else
            fail_socket(s);
        return;
    case SOCK_LISTEN:
        // Set before the callback, because a socket_accept() inside it clears the flag again.
        so.flags |= SF_ACCEPT_READY;
        push_number(s);
        call_callback(s, CB_READ, 1);
        return;
    case SOCK_DATA_XFER:
        if (so.mode == SOCK_MODE_MUD)
            read_mud(s);
        else
            read_stream(s);
        return;
    default:
        return;
    }
}

void socket_write_select_handler(int s) {
    lpc_socket& so = lpc_socks[s];
    if (!(so.flags & SF_WRITE_PENDING) || (so.flags & SF_FAILED))
        return;
    // The outcome of a connect comes before any data. On false the socket has already been closed.
    if ((so.flags & SF_CONNECTING) && !finish_connect(s))
        return;
    // 0 leaves the flag set, so the rest is tried again at a later wait; -1 means that the slot is
    // gone. Without a buffer, after a connect or an accept, the callback follows directly.
    if (lpc_socks[s].out_buf && send_rest(s) <= 0)
        return;
    lpc_socket& so2 = lpc_socks[s];
    // Cleared before the callback, which may then write again at once.
    so2.flags &= ~SF_WRITE_PENDING;
    if (so2.state == SOCK_CLOSING) {
        socket_close(s, SC_FORCE | SC_FINAL_CLOSE);
        return;
    }
    push_number(s);
    call_callback(s, CB_WRITE, 1);
}

void close_referencing_sockets(object* ob) {
    for (int s = 0; s < max_lpc_socks(); s++) {
        lpc_socket& so = lpc_socks[s];
        if (so.owner != ob)
            continue;
        if (so.state == SOCK_CLOSING) {
            so.owner = nullptr;   // it finishes its write on its own
            continue;
        }
        // Closed without SC_DO_CALLBACK, so no close callback runs in an object that is going
        // away.
        if (so.state != SOCK_CLOSED)
            socket_close(s, SC_FORCE);
        // The close may have left the slot in CLOSING with its owner still set, so the pointer is
        // cleared here.
        if (lpc_socks[s].owner == ob)
            lpc_socks[s].owner = nullptr;
    }
    // Offers made to ob by other owners lose their target, so no pointer to it stays in the table.
    for (lpc_socket& so : lpc_socks)
        if (so.release_target == ob)
            so.release_target = nullptr;
}

// Empties the slots directly: no close callback runs, and rests not yet sent are dropped.
void close_all_lpc_sockets() {
    for (int s = 0; s < max_lpc_socks(); s++)
        if (lpc_socks[s].state != SOCK_CLOSED)
            clear_socket(s);
}
