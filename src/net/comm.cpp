// net/comm.cpp - listening ports, accepting, reading, the output ring and
// the network pass.
//
// The wait covers every socket with poll(): the set is rebuilt each turn
// by make_selectmasks() together with what each entry stands for, so that
// process_io() can find the connection again by slot and descriptor even
// when LPC code run for an earlier entry has removed or replaced it.
// Sends use MSG_NOSIGNAL: a peer that went away never raises SIGPIPE.
#include "net/comm.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/debug_log.h"
#include "base/rc.h"
#include "base/signals.h"
#include "net/accept_guard.h"
#include "net/add_action.h"
#include "net/client_options.h"
#include "net/mccp.h"
#include "net/sockets.h"
#include "net/telnet.h"
#include "net/handshakes.h"
#include "net/tls.h"
#include "net/websocket.h"
#include "base/clock.h"
#include "world/net_hooks.h"
#include "world/master.h"
#include "world/save_object.h"
#include "world/simulate.h"
#include "values/array.h"
#include "values/buffer.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "values/object.h"
#include "base/fatal.h"

// Indexed by slot, with null where nobody is connected. user_slots is the allocated size, num_user
// the number of connections.
interactive** all_users = nullptr;
int user_slots = 0;
int num_user = 0;
int add_message_calls = 0;
int inet_packets = 0, inet_volume = 0;
int inet_out_packets = 0, inet_out_volume = 0;
int inet_in_packets = 0, inet_in_volume = 0;
int inherited_fd6 = -1;

namespace {

// What one entry of the poll set stands for.
enum poll_kind : uint8_t { PK_LISTEN, PK_USER, PK_ADDR, PK_LPC_SOCKET, PK_HANDSHAKE };

// Entry k describes entry k of poll_set, so the two vectors must be filled and cleared together.
// PK_ADDR does not use the index.
struct poll_who {
    poll_kind kind;
    int index;     // port slot or user slot
};

std::vector<pollfd> poll_set;
std::vector<poll_who> poll_whom;

[[noreturn]] void port_failure(const char* tag, int status) {
    debug_message("System Error: %s:%s\n", tag, strerror(errno));
    stop_driver(status);
}

int set_nonblocking(int fd) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0)
        return -1;
    return fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// Takes the lowest free slot or adds ten: with 10 slots all taken, user_slots becomes 20, slots 10
// to 19 are cleared and 10 is returned. realloc() may move the table, so no pointer into it may be
// kept across this call; the records themselves stay put.
int free_user_slot() {
    for (int i = 0; i < user_slots; i++)
        if (!all_users[i])
            return i;
    int old = user_slots;
    user_slots += 10;
    all_users = static_cast<interactive**>(realloc(all_users, user_slots * sizeof(interactive*)));
    for (int i = old; i < user_slots; i++)
        all_users[i] = nullptr;
    return old;
}

void count_in(interactive* ip, int n) {
    inet_in_packets++;
    inet_in_volume += n;
    external_port[ip->port_slot].in_packets++;
    external_port[ip->port_slot].in_volume += n;
}

// Whether ob still holds connection ip after LPC code ran.
bool still_holds(object* ob, interactive* ip) {
    // ip is compared but not read, so it may already be freed. ob is read and must still be valid
    // memory; read_ascii() and read_user() hold a reference for that.
    return !(ob->flags & O_DESTRUCTED) && ob->interactive == ip;
}

void new_user(int which, int fd, const peer_address& addr, tls_conn* tls, ws_conn* ws);

// Accepts one connection on port slot `which`; false when none was waiting.
bool new_user_handler(int which) {
    sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    if (external_port[which].fd < 0)
        return false;
    int fd = accept(external_port[which].fd, reinterpret_cast<sockaddr*>(&ss), &len);
    if (fd < 0) {
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)
            note_accept_failure(errno);
        return false;
    }
    peer_address addr = peer_from(ss);
    if (too_many_logins_from(addr)) {
        refuse_surplus_login(fd, addr);
        return true;
    }
    if (set_nonblocking(fd) < 0) {
        debug_message("System Error: %s:%s\n", "new_user_handler: set_socket_nonblocking 1",
                      strerror(errno));
        close(fd);
        return true;
    }
    if (port_needs_handshake(which))
        begin_handshake(which, fd, addr);   // a user once it is through
    else
        new_user(which, fd, addr, nullptr, nullptr);
    return true;
}

// Closes a socket that never became a connection.
void drop_socket(int fd, tls_conn* tls, ws_conn* ws) {
    if (ws) {
        ws_end(ws, tls, fd);
        ws_free(ws);
    }
    if (tls)
        tls_end(tls, fd);
    close(fd);
}

// Makes the connection of an accepted socket (its TLS handshake done, on
// a tls port) and offers it to the master.
void new_user(int which, int fd, const peer_address& addr, tls_conn* tls, ws_conn* ws) {
    if (!master_ob || (master_ob->flags & O_DESTRUCTED)) {
        drop_socket(fd, tls, ws);
        return;
    }
    int slot = free_user_slot();
    interactive* ip = static_cast<interactive*>(calloc(1, sizeof(interactive)));
    ip->owner = master_ob;
    ip->port_kind = external_port[which].kind;
    ip->fd = fd;
    ip->tls = tls;
    ip->ws = ws;
    ip->addr = addr.v4;
    ip->peer = addr;
    ip->local_port = external_port[which].port;
    ip->port_slot = which;
    ip->prompt = make_shared_string("> ");
    ip->last_command_time = current_time;
    ip->fail_message = const0;
    ip->mud_expect = -1;
    ip->slot = slot;
    ip->conn_flags = CF_AT_LOGIN;
    for (int i = 0; i < NUM_SLC; i++) {
        ip->special_chars[i][0] = telnet::slc_default_flags[i];
        ip->special_chars[i][1] = telnet::slc_default_chars[i];
    }
    all_users[slot] = ip;
    num_user++;

    object* master = master_ob;
    // The connection holds the master until connect() has answered; the
    // guard keeps the record readable even if connect() destructs it.
    struct object_guard {
        object* ob;
        ~object_guard() { free_object(ob, "new_user guard"); }
    } guard{master};
    add_ref(master, "new_user guard");
    add_ref(master, "new_user");
    if (master->interactive) {
        // The master already holds a connection being set up: refuse.
        free_object(master, "new_user");
        all_users[slot] = nullptr;
        num_user--;
        free_string(ip->prompt);
        drop_socket(fd, tls, ws);
        free(ip);
        return;
    }
    master->interactive = ip;
    master->flags |= O_ONCE_INTERACTIVE;

    save_command_giver(master);
    push_number(external_port[which].port);
    svalue* ret = safe_apply_master_ob(APPLY_CONNECT, 1);
    if (ret == master_absent)
        ret = nullptr;
    restore_command_giver();

    object* ob = nullptr;
    if (ret && ret->type == T_OBJECT && !object_is_gone(ret->u.ob))
        ob = ret->u.ob;
    // An object that already has a connection of its own is refused as if
    // connect() had named none: its record stays where it is.
    if (ob && ob != master && ob->interactive)
        ob = nullptr;
    if (ob && master->interactive == ip) {
        if (ob != master) {
            master->interactive = nullptr;
            master->flags &= ~O_ONCE_INTERACTIVE;
            ob->interactive = ip;
            ob->flags |= O_ONCE_INTERACTIVE;
        }
        ip->owner = ob;
        if (ob->flags & O_HIDDEN)
            num_hidden_users++;
        ip->conn_flags |= CF_TRY_PROCESS_INPUT | CF_TRY_WRITE_PROMPT;
        add_ref(ob, "new_user");
        free_object(master, "new_user");
        save_command_giver(ob);
        query_addr_name(ob);
        if (ip->port_kind == PORT_TELNET) {
            send_seq(ip, telnet::do_ttype);
            send_seq(ip, telnet::do_naws);
            send_seq(ip, telnet::do_mxp);
            if (port_client_options[which])
                client_options_start(ip);
            flush_message(ip);
        }
        if (!(ob->flags & O_DESTRUCTED)) {
            svalue* r = safe_apply("logon", ob, 0, ORIGIN_DRIVER);
            (void)r;
            // The login prompt is marked like every other prompt.
            // ip may be gone: only compared until an owner is seen to hold it.
            object* now = still_holds(ob, ip) ? ob : command_giver;
            if (now && still_holds(now, ip) && ip->options)
                send_prompt_mark(ip);
        }
        restore_command_giver();
        return;
    }
    if (master->interactive == ip) {
        remove_interactive(master, 0);
    } else if (all_users[slot] == ip) {
        // connect() moved the connection with exec(): it lives on with its
        // new owner, which holds the reference now.
        return;
    }
    // Otherwise the connection was removed while connect() ran (the master
    // was destructed): the reference went with it, so none is released here.
    debug_message("Connection from %s aborted.\n", addr.text);
    return;
}

// One value in the saved-value text; undefined when it cannot be read.
svalue read_value_text(char* text) {
    // Starts as undefined so that it can be freed wherever parsing stopped. An LPC error in the
    // text is caught here and does not unwind the network pass. The caller owns the result.
    svalue v = const0u;
    error_context econ;
    if (!save_context(&econ))
        return v;
    try {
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
    return v;
}

// The value must be on top of the stack, where the apply takes it as its one argument. ip may be
// freed by the time this returns, so a caller must check before using it again.
void deliver_value(interactive* ip, svalue* v) {
    object* ob = ip->owner;
    // v is on the stack already.
    save_command_giver(ob);
    safe_apply("process_input", ob, 1, ORIGIN_DRIVER);
    restore_command_giver();
    (void)v;
}

void read_binary(interactive* ip, const unsigned char* bytes, int n) {
    // One recv() gives one buffer. TCP keeps no message boundaries, so a peer's message may arrive
    // split or joined with the next.
    buffer* b = allocate_buffer(n);
    memcpy(b->item, bytes, n);
    push_refed_buffer(b);
    deliver_value(ip, sp);
}

// Moves the unread input to the start of the buffer.
void move_input_to_front(interactive* ip) {
    // The ranges may overlap, hence memmove(). With input_start 100 and input_end 150, the 50
    // bytes land at 0 and input_end becomes 50.
    memmove(ip->input_buf, ip->input_buf + ip->input_start, ip->input_end - ip->input_start);
    ip->input_end -= ip->input_start;
    ip->input_start = 0;
}

// Passes each complete line of an ascii port to process_input at once.
void read_ascii(interactive* ip) {
    object* ob = ip->owner;
    // Keeps ob readable for still_holds() even when process_input destructs it.
    add_ref(ob, "read_ascii");
    for (;;) {
        char* start = ip->input_buf + ip->input_start;
        char* nl = static_cast<char*>(memchr(start, '\n', ip->input_end - ip->input_start));
        if (!nl)
            break;
        int len = nl - start;
        // The line is consumed before LPC code runs. For "look\r\n" len is 5, so input_start moves
        // by 6; the '\r' is then cut off and "look" is passed on.
        ip->input_start += len + 1;
        // This newline ends a line that drop_long_line() gave up on, so its tail is thrown away
        // and normal reading resumes.
        if (ip->conn_flags & CF_DISCARD_LINE) {
            ip->conn_flags &= ~CF_DISCARD_LINE;
            continue;
        }
        if (len > 0 && start[len - 1] == '\r')
            len--;
        push_malloced_string(int_string_copy_n(start, len));
        deliver_value(ip, sp);
        if (!still_holds(ob, ip)) {
            free_object(ob, "read_ascii");
            return;
        }
    }
    free_object(ob, "read_ascii");
    // A partial last line moves to the front, because read_user() counts the free room from
    // input_end alone.
    if (ip->input_start >= ip->input_end) {
        ip->input_start = ip->input_end = 0;
    } else if (ip->input_start > 0) {
        move_input_to_front(ip);
    }
}

// The flag is set first so that remove_interactive() does not try to flush to a dead socket. ip
// must not be used afterwards.
void link_dead(interactive* ip) {
    ip->conn_flags |= CF_LINK_DEAD;
    remove_interactive(ip->owner, 0);
}

// A line longer than the buffer: empties the buffer and drops the rest of
// that line as it arrives.  The room for the next read.
int drop_long_line(interactive* ip) {
    ip->input_start = ip->input_end = 0;
    ip->conn_flags |= CF_DISCARD_LINE;
    return INPUT_BUF_SIZE - 1;
}

void read_user(interactive* ip) {
    static unsigned char scratch[INPUT_BUF_SIZE];
    int want;
    char* into;
    switch (ip->port_kind) {
    case PORT_MUD:
        if (ip->mud_expect < 0) {
            want = 4 - ip->input_end;
        } else {
            want = 4 + ip->mud_expect - ip->input_end;
        }
        into = ip->input_buf + ip->input_end;
        break;
    case PORT_ASCII:
        // Only the free room: a partial line stays in front.
        want = INPUT_BUF_SIZE - 1 - ip->input_end;
        if (want <= 0)
            want = drop_long_line(ip);
        into = ip->input_buf + ip->input_end;
        break;
    case PORT_BINARY:
        want = INPUT_BUF_SIZE;
        into = reinterpret_cast<char*>(scratch);
        break;
    default:
        want = INPUT_BUF_SIZE - 1 - ip->input_end;
        if (want <= 127 && ip->input_start > 0) {
            move_input_to_front(ip);
            want = INPUT_BUF_SIZE - 1 - ip->input_end;
        }
        if (want <= 127)
            want = drop_long_line(ip);
        into = reinterpret_cast<char*>(scratch);
        break;
    }
    ssize_t n = user_recv(ip, into, want);
    if (n == 0 || (n < 0 && errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)) {
        link_dead(ip);
        return;
    }
    if (n < 0)
        return;
    count_in(ip, n);

    switch (ip->port_kind) {
    case PORT_BINARY:
        read_binary(ip, scratch, n);
        return;
    case PORT_ASCII:
        ip->input_end += n;
        read_ascii(ip);
        return;
    case PORT_MUD: {
        ip->input_end += n;
        if (ip->mud_expect < 0) {
            if (ip->input_end < 4)
                return;
            uint32_t len;
            memcpy(&len, ip->input_buf, 4);
            len = ntohl(len);
            if (len > (uint32_t)MUD_MAX_MESSAGE) {
                link_dead(ip);
                return;
            }
            ip->mud_expect = len;
        }
        if (ip->input_end < 4 + ip->mud_expect)
            return;
        ip->input_buf[ip->input_end] = '\0';
        svalue v = read_value_text(ip->input_buf + 4);
        ip->input_start = ip->input_end = 0;
        ip->mud_expect = -1;
        check_stack_room(1);
        *++sp = v;
        deliver_value(ip, sp);
        return;
    }
    default: {
        object* ob = ip->owner;
        int before = ip->input_end;
        add_ref(ob, "read_user");
        telnet_receive(ip, scratch, n);
        if (!still_holds(ob, ip)) {
            free_object(ob, "read_user");
            return;
        }
        if (ip->input_end > before && !(ip->conn_flags & CF_NO_ECHO) && ip->snooper)
            receive_snoop(ip->input_buf + before, ip->input_end - before, ip->snooper);
        if (still_holds(ob, ip) && cmd_in_buf(ip))
            ip->conn_flags |= CF_COMMAND_READY;
        free_object(ob, "read_user");
        return;
    }
    }
}

// Puts one byte into the ring, flushing when fewer than `keep` + 1 slots
// are free (`keep` holds room for the byte a prefix belongs to).  False
// when the connection died or the socket would block.
bool ring_put_byte(interactive* ip, char c, int keep) {
    // With keep 1 a prefix enters only when two slots are free, so a '\r' or the first of two 255
    // bytes cannot end up in the ring without its partner.
    if (ip->out_length >= OUT_RING_SIZE - keep) {
        if (!flush_message(ip))
            return false;
        // flush_message() also returns 1 when the socket would block, so the room has to be tested
        // again.
        if (ip->out_length >= OUT_RING_SIZE - keep)
            return false;
    }
    ip->out_ring[ip->out_write] = c;
    ip->out_write = (ip->out_write + 1) % OUT_RING_SIZE;
    ip->out_length++;
    return true;
}

// Appends bytes to the ring, flushing when it fills.  Returns false when
// the connection died or the rest had to be dropped.
bool ring_put(interactive* ip, const char* text, int len, bool add_cr, bool double_iac = false) {
    // With add_cr, "hi\n" takes four slots: h, i, '\r', '\n'. Bytes stored before a false return
    // stay in the ring and are still sent if the connection lives.
    for (int i = 0; i < len; i++) {
        char c = text[i];
        if (double_iac && static_cast<unsigned char>(c) == 255 && !ring_put_byte(ip, c, 1))
            return false;
        if (add_cr && c == '\n' && !ring_put_byte(ip, '\r', 1))
            return false;
        if (!ring_put_byte(ip, c, 0))
            return false;   // the socket would block: drop the rest
    }
    return true;
}

// Input that was read from the socket but not yet by the connection.
bool user_input_held(interactive* ip) {
    bool held = (ip->ws && ws_buffered(ip->ws)) || (!ip->ws && ip->tls && tls_buffered(ip->tls));
    return held && !(ip->conn_flags & (CF_CLOSING | CF_COMMAND_READY));
}

int ring_room(interactive* ip) {
    return OUT_RING_SIZE - ip->out_length;
}

}  // namespace

void new_user_over(int which, int fd, const peer_address& addr, tls_conn* tls, ws_conn* ws) {
    new_user(which, fd, addr, tls, ws);
}

ssize_t user_recv(interactive* ip, void* buf, size_t n) {
    return ip->ws ? ws_recv(ip->ws, ip->tls, ip->fd, buf, n) : stream_recv(ip->tls, ip->fd, buf, n);
}

ssize_t user_send(interactive* ip, const void* buf, size_t n, int flags) {
    return ip->ws ? ws_send(ip->ws, ip->tls, ip->fd, buf, n) : stream_send(ip->tls, ip->fd, buf, n, flags);
}

void check_inherited_fd6() {
    // Descriptor 6 may be closed or be some other file, so it is taken only when it is a stream
    // socket that is already listening.
    inherited_fd6 = -1;
    struct stat st;
    if (fstat(6, &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    int type = 0, listening = 0;
    socklen_t len = sizeof(type);
    if (getsockopt(6, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
        return;
    len = sizeof(listening);
    if (getsockopt(6, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening)
        return;
    inherited_fd6 = 6;
}

void init_user_conn() {
    // Start-up opens the ports before the world loads; the first network
    // pass finds them open.
    static bool opened = false;
    if (opened)
        return;
    opened = true;
    // Thousands of users need as many descriptors as the system allows.
    rlimit lim;
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    tls_init();
    websocket_init();
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++) {
        port_def* p = &external_port[i];
        p->in_packets = p->in_volume = p->out_packets = p->out_volume = 0;
        p->fd = -1;
        if (!p->port)
            continue;
        const char* tag = "";
        int status = 0;
        int fd = open_listener(port_family[i], p->port, config_str[CFG_MUD_IP], &tag, &status);
        if (fd < 0) {
            if (status == 3) {
                int e = errno;
                debug_message("Cannot listen on port %d: %s.  Is another driver running?\n",
                              p->port, strerror(e));
                errno = e;
            }
            port_failure(tag, status);
        }
        p->fd = fd;
    }
    if (inherited_fd6 < 0)
        return;
    int slot = -1;
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        if (!external_port[i].port) {
            slot = i;
            break;
        }
    if (slot < 0) {
        debug_message("No more ports available; fd #6 ignored.\n");
        return;
    }
    if (config_int[CFG_FD6_KIND] != PORT_UNDEFINED && config_int[CFG_FD6_PORT] > 0) {
        debug_message("Accepting connections on fd 6 (port %d).\n", config_int[CFG_FD6_PORT]);
        if (set_nonblocking(inherited_fd6) < 0) {
            debug_message("System Error: %s:%s\n", "init_user_conn: set_socket_nonblocking 1",
                          strerror(errno));
            return;
        }
        external_port[slot].kind = config_int[CFG_FD6_KIND];
        external_port[slot].port = config_int[CFG_FD6_PORT];
        external_port[slot].fd = inherited_fd6;
    } else {
        debug_message("Socket passed to fd 6 ignored (support is disabled).\n");
    }
}

// The -1 makes make_selectmasks() and new_user_handler() pass over the port. Connected users are
// not touched.
void ipc_remove() {
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        if (external_port[i].fd >= 0) {
            close(external_port[i].fd);
            external_port[i].fd = -1;
        }
    debug_message("closed external ports\n");
}

void make_selectmasks() {
    poll_set.clear();
    poll_whom.clear();
    bool paused = accept_paused();
    for (int i = 0; i < NUM_EXTERNAL_PORTS && !paused; i++)
        if (external_port[i].port && external_port[i].fd >= 0) {
            poll_set.push_back({external_port[i].fd, POLLIN, 0});
            poll_whom.push_back({PK_LISTEN, i});
        }
    for (int i = 0; i < user_slots; i++) {
        interactive* ip = all_users[i];
        if (!ip)
            continue;
        short ev = 0;
        if (!(ip->conn_flags & (CF_CLOSING | CF_COMMAND_READY)))
            ev |= POLLIN;
        if (ip->out_length > 0 || mccp_wire_waiting(ip) || (ip->tls && tls_wants_write(ip->tls)) ||
            (ip->ws && ws_wants_write(ip->ws)))
            ev |= POLLOUT;
        if (ip->conn_flags & CF_LINK_DEAD)
            ev |= POLLIN;   // seen at once, so that it is removed
        if (!ev)
            continue;
        poll_set.push_back({ip->fd, ev, 0});
        poll_whom.push_back({PK_USER, i});
    }
    for (int i = 0; i < handshake_slots(); i++) {
        int fd = -1;
        if (short ev = handshake_events(i, &fd)) {
            poll_set.push_back({fd, ev, 0});
            poll_whom.push_back({PK_HANDSHAKE, i});
        }
    }
    if (addr_server_fd >= 0) {
        poll_set.push_back({addr_server_fd, POLLIN, 0});
        poll_whom.push_back({PK_ADDR, 0});
    }
    for (int i = 0; i < max_lpc_socks(); i++) {
        int fd = -1;
        if (short ev = lpc_socket_poll_events(i, &fd)) {
            poll_set.push_back({fd, ev, 0});
            poll_whom.push_back({PK_LPC_SOCKET, i});
        }
    }
}

int wait_for_sockets(int timeout_ms) {
    // No waiting while there is work: a link-dead user to remove, or a
    // command already in a buffer (it runs in this turn's command pass),
    // or input decrypted already, of which the socket will say nothing.
    for (int i = 0; i < user_slots && timeout_ms > 0; i++)
        if (all_users[i] && ((all_users[i]->conn_flags & (CF_LINK_DEAD | CF_COMMAND_READY)) ||
                             user_input_held(all_users[i])))
            timeout_ms = 0;
    int n = poll(poll_set.data(), poll_set.size(), timeout_ms);
    if (n < 0) {
        for (pollfd& p : poll_set)
            p.revents = 0;
        return 0;
    }
    return n;
}

void process_io() {
    size_t count = poll_set.size();
    // Several accepts per pass, so that a crowd arriving at once is taken
    // in quickly; bounded, so that the others are still served.
    for (size_t k = 0; k < count; k++)
        if (poll_whom[k].kind == PK_LISTEN && (poll_set[k].revents & POLLIN))
            for (int i = 0; i < 32 && new_user_handler(poll_whom[k].index); i++) {
            }
    for (size_t k = 0; k < count; k++) {
        if (poll_whom[k].kind != PK_USER)
            continue;
        interactive* ip = all_users[poll_whom[k].index];
        if (!ip || ip->fd != poll_set[k].fd)
            continue;   // removed or replaced by code run for an earlier entry
        if (ip->conn_flags & (CF_CLOSING | CF_COMMAND_READY))
            continue;
        if (ip->conn_flags & CF_LINK_DEAD) {
            remove_interactive(ip->owner, 0);
            continue;
        }
        short rev = poll_set[k].revents;
        if ((rev & (POLLIN | POLLHUP | POLLERR)) || user_input_held(ip)) {
            read_user(ip);
            ip = all_users[poll_whom[k].index];
            if (!ip || ip->fd != poll_set[k].fd)
                continue;
        }
        if ((rev & POLLOUT) && !(ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD)))
            flush_message(ip);
    }
    for (size_t k = 0; k < count; k++)
        if (poll_whom[k].kind == PK_HANDSHAKE && poll_set[k].revents)
            handshake_ready(poll_whom[k].index, poll_set[k].fd, poll_set[k].revents);
    for (size_t k = 0; k < count; k++)
        if (poll_whom[k].kind == PK_ADDR && (poll_set[k].revents & (POLLIN | POLLHUP | POLLERR)) &&
            addr_server_fd == poll_set[k].fd)
            hname_handler();
    for (size_t k = 0; k < count; k++)
        if (poll_whom[k].kind == PK_LPC_SOCKET && poll_set[k].revents)
            lpc_socket_ready(poll_whom[k].index, poll_set[k].fd, poll_set[k].revents);
}

// The size of the slot table, not the number of users: a bound for loops over all_users, in which
// entries may be null.
int max_users() {
    return user_slots;
}

// The link runs from the snooped connection to its snooper, so the whole table is searched for ob.
void clear_snoops_by(object* ob) {
    for (int i = 0; i < user_slots; i++)
        if (all_users[i] && all_users[i]->snooper == ob)
            all_users[i]->snooper = nullptr;
    ob->flags &= ~O_SNOOPING;
}

// Has no effect while a connection is open, as init_addr_server() then returns at once.
void reconnect_addr_server() {
    init_addr_server(config_str[CFG_ADDR_SERVER_IP], config_int[CFG_ADDR_SERVER_PORT]);
}

void process_network(int timeout_ms) {
    // The ports are opened on the first pass, so check_inherited_fd6() must have run before it for
    // a socket on fd 6 to be used.
    static bool opened = false;
    if (!opened) {
        opened = true;
        init_user_conn();
    }
    // Built right before the wait, because code run since the last pass may have closed or added
    // descriptors.
    make_selectmasks();
    int ready = wait_for_sockets(timeout_ms);
    // A termination request that arrived during the wait is acted on
    // here, where no LPC code runs.  The handler also asked a running
    // evaluation to stop; none runs now, and the master's crash apply
    // must be able to run.
    if (pending_signal) {
        outoftime = 0;
        check_pending_signal();
    }
    if (ready > 0)
        process_io();
}

bool clean_buf(interactive* ip) {
    while (ip->input_start < ip->input_end && ip->input_buf[ip->input_start] == '\0')
        ip->input_start++;
    if ((ip->conn_flags & CF_AFTER_CR) && ip->input_start < ip->input_end) {
        // CR and LF of one line end came in separate reads.
        ip->conn_flags &= ~CF_AFTER_CR;
        if (ip->input_buf[ip->input_start] == '\n')
            ip->input_start++;
    }
    if (ip->conn_flags & CF_DISCARD_LINE) {
        while (ip->input_start < ip->input_end) {
            char c = ip->input_buf[ip->input_start++];
            if (c == '\r' || c == '\n') {
                ip->conn_flags &= ~CF_DISCARD_LINE;
                break;
            }
        }
        while (ip->input_start < ip->input_end && ip->input_buf[ip->input_start] == '\0')
            ip->input_start++;
    }
    if (ip->input_start >= ip->input_end) {
        ip->input_start = ip->input_end = 0;
        return false;
    }
    return true;
}

bool cmd_in_buf(interactive* ip) {
    if (!clean_buf(ip))
        return false;
    // In character mode a single byte is a command; otherwise a '\r' or '\n' must have arrived.
    // Leading zero bytes do not count, as clean_buf() has just skipped them.
    if (ip->conn_flags & CF_CHAR_MODE)
        return true;
    for (int i = ip->input_start; i < ip->input_end; i++)
        if (ip->input_buf[i] == '\r' || ip->input_buf[i] == '\n')
            return true;
    return false;
}

int flush_message(interactive* ip) {
    if (ip->ws ? !ws_drain(ip->ws, ip->tls, ip->fd) : ip->tls && !tls_drain(ip->tls, ip->fd)) {
        ip->conn_flags |= CF_LINK_DEAD;
        return 0;
    }
    if (mccp_busy(ip))
        return mccp_flush(ip);
    while (ip->out_length > 0) {
        int chunk = ip->out_write > ip->out_read ? ip->out_write - ip->out_read
                                                 : OUT_RING_SIZE - ip->out_read;
        if (chunk > ip->out_length)
            chunk = ip->out_length;
        int flags = MSG_NOSIGNAL;
        if (ip->urgent_next) {
            flags |= MSG_OOB;
            ip->urgent_next = 0;
        }
        ssize_t n = user_send(ip, ip->out_ring + ip->out_read, chunk, flags);
        if (n < 0) {
            if (errno == EWOULDBLOCK || errno == EAGAIN)
                return 1;
            if (errno == EINTR)
                continue;
            ip->conn_flags |= CF_LINK_DEAD;
            return 0;
        }
        if (n == 0) {
            ip->conn_flags |= CF_LINK_DEAD;
            return 0;
        }
        ip->out_read = (ip->out_read + n) % OUT_RING_SIZE;
        ip->out_length -= n;
        inet_packets++;
        inet_volume += n;
        inet_out_packets++;
        inet_out_volume += n;
        external_port[ip->port_slot].out_packets++;
        external_port[ip->port_slot].out_volume += n;
    }
    ip->out_read = ip->out_write = 0;
    return 1;
}

void flush_all_user_output() {
    for (int i = 0; i < user_slots; i++)
        if (all_users[i] && !(all_users[i]->conn_flags & (CF_CLOSING | CF_LINK_DEAD)))
            flush_message(all_users[i]);
}

void send_telnet(interactive* ip, const unsigned char* bytes, int len) {
    if (ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD))
        return;
    // A telnet sequence is stored whole or not at all, since after a cut one the client would take
    // the following text for its rest. Its 255 bytes are not doubled, as they introduce commands.
    if (ring_room(ip) < len) {
        flush_message(ip);
        if (ring_room(ip) < len)
            return;
    }
    ring_put(ip, reinterpret_cast<const char*>(bytes), len, false);
}

int shadow_catch_message(object* ob, const char* text) {
    // The text is offered the way a call by name would be: from the
    // outermost shadow inwards, and for a shadow that tells the object it
    // shadows, from the one below that shadow (so it cannot take its own
    // text again).  The first shadow that defines catch_tell takes it;
    // when that catch_tell fails, the text goes on to the connection.  The
    // object's own catch_tell is no shadow's and is not asked.
    object* sh = ob;
    while (sh->shadowed_by && sh->shadowed_by != current_object && !(sh->shadowed_by->flags & O_DESTRUCTED))
        sh = sh->shadowed_by;
    for (; sh != ob; sh = sh->shadowing) {
        if ((sh->flags & O_DESTRUCTED) || !function_exists("catch_tell", sh, 1))
            continue;
        copy_and_push_string(text);
        add_ref(sh, "catch_tell");
        bool took = safe_apply("catch_tell", sh, 1, ORIGIN_DRIVER) != nullptr;
        free_object(sh, "catch_tell");
        return took || (ob->flags & O_DESTRUCTED) ? 1 : 0;
    }
    return 0;
}

// Frames one message for a MUD port: the length in network byte order and
// the value text of the string.
static void add_mud_message(interactive* ip, const char* text, int len) {
    svalue v;
    v.type = T_STRING;
    v.subtype = STRING_MALLOC;
    v.u.string = int_string_copy_n(text, len);
    char* framed = nullptr;
    {
        // An LPC error from save_variable() is caught so that v can be freed; framed then stays
        // null and the message is dropped.
        error_context econ;
        if (!save_context(&econ)) {
            free_string_svalue(&v);
            return;
        }
        try {
            framed = save_variable(&v);
        } catch (const lpc_unwind&) {
            restore_context(&econ);
        }
        pop_context(&econ);
    }
    free_string_svalue(&v);
    if (!framed)
        return;
    int n = strlen(framed);
    // Larger than an empty ring, so no flush could make room for it.
    if (n + 4 > OUT_RING_SIZE) {
        free_malloced_string(framed);
        return;
    }
    // Stored whole or dropped whole: after a partial frame the receiver would read text as a
    // length. A value text of 6 bytes is announced as 6, without its zero byte, and needs 10
    // slots.
    if (ring_room(ip) < n + 4)
        flush_message(ip);
    if (ring_room(ip) >= n + 4) {
        uint32_t be = htonl(n);
        ring_put(ip, reinterpret_cast<const char*>(&be), 4, false);
        ring_put(ip, framed, n, false);
    }
    free_malloced_string(framed);
}

void add_message(object* ob, const char* text, int len) {
    interactive* ip = ob && !(ob->flags & O_DESTRUCTED) ? ob->interactive : nullptr;
    // Text for an object without a usable connection goes to standard error behind a ']'. That
    // includes what ob is sent during net_dead(), as CF_CLOSING is set by then.
    if (!ip || (ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD))) {
        fprintf(stderr, "]%.*s", len, text);
        return;
    }
    if (ob->shadowed_by) {
        // catch_tell needs a zero-terminated string, while text comes with a length.
        std::string copy(text, len);
        if (shadow_catch_message(ob, copy.c_str()))
            return;
        // catch_tell may have run and moved or removed the connection, in which case ip may be
        // freed.
        if (!still_holds(ob, ip))
            return;
    }
    if (ip->port_kind == PORT_MUD)
        add_mud_message(ip, text, len);
    else
        // On telnet ports a byte 255 in text is sent doubled: text that a
        // user typed can never reach another user's client as a command.
        ring_put(ip, text, len, ip->port_kind != PORT_BINARY, ip->port_kind == PORT_TELNET);
    // The snooper gets the text as written, without added '\r' or doubled 255, even if part of it
    // found no room in the ring. Text taken by a shadow does not get this far.
    if (still_holds(ob, ip) && ip->snooper)
        receive_snoop(text, len, ip->snooper);
    add_message_calls++;
}

void add_vmessage(object* ob, const char* fmt, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    // vsnprintf() returns the length it would have needed, say 9000, while buf holds 8191 bytes
    // and a zero. Without the cut add_message() would read past buf.
    if (n >= (int)sizeof(buf))
        n = sizeof(buf) - 1;
    add_message(ob, buf, n);
}

// Passes by shadows, the snooper, the '\r' and the doubling of 255, so the bytes are sent as
// given. Without a connection they are silently dropped.
void add_binary_message(object* ob, const unsigned char* bytes, int len) {
    interactive* ip = ob && !(ob->flags & O_DESTRUCTED) ? ob->interactive : nullptr;
    if (!ip || (ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD)))
        return;
    ring_put(ip, reinterpret_cast<const char*>(bytes), len, false);
    flush_message(ip);
}

void remove_interactive(object* ob, int destructed) {
    interactive* ip = ob ? ob->interactive : nullptr;
    if (!ip)
        return;
    if (ip->conn_flags & CF_CLOSING) {
        if (!destructed)
            debug_message("Double call to remove_interactive()\n");
        return;
    }
    if (!(ip->conn_flags & CF_LINK_DEAD)) {
        mccp_end(ip);   // a compressed stream ends properly before the close
        flush_message(ip);
    }
    ip->conn_flags |= CF_CLOSING;
    if (ip->editor)
        net_hooks.save_ed_buffer(ob);
    if (!destructed) {
        save_command_giver(ob);
        safe_apply("net_dead", ob, 0, ORIGIN_DRIVER);
        restore_command_giver();
    }
    if (ip->snooper) {
        ip->snooper->flags &= ~O_SNOOPING;
        ip->snooper = nullptr;
    }
    if (ip->ws) {
        ws_end(ip->ws, ip->tls, ip->fd);
        ws_free(ip->ws);
        ip->ws = nullptr;
    }
    if (ip->tls) {
        tls_end(ip->tls, ip->fd);
        ip->tls = nullptr;
    }
    if (close(ip->fd) < 0)
        debug_message("System Error: %s:%s\n", "remove_interactive: close", strerror(errno));
    if (ob->flags & O_HIDDEN)
        num_hidden_users--;
    num_user--;
    free_svalue(&ip->fail_message);
    ip->fail_message = const0;
    if (ip->pending_input) {
        sentence* s = ip->pending_input;
        ip->pending_input = nullptr;
        if (s->ob)
            free_object(s->ob, "remove_interactive");
        s->ob = nullptr;
        free_sentence(s);
    }
    if (ip->input_args) {
        free_array(ip->input_args);
        ip->input_args = nullptr;
    }
    if (ip->prompt)
        free_string(ip->prompt);
    client_options_free(ip);
    all_users[ip->slot] = nullptr;
    // The owner may have changed through exec() during net_dead().
    object* owner = ip->owner;
    owner->interactive = nullptr;
    free(ip);
    free_object(owner, "remove_interactive");
}

int replace_interactive(object* new_ob, object* old) {
    if (new_ob->interactive)
        error("Bad argument 1 to exec()\n");
    if (!old->interactive)
        error("Bad argument 2 to exec()\n");
    interactive* ip = old->interactive;
    if (old->flags & O_HIDDEN)
        num_hidden_users--;
    if (new_ob->flags & O_HIDDEN)
        num_hidden_users++;
    new_ob->interactive = ip;
    new_ob->flags |= O_ONCE_INTERACTIVE;
    old->interactive = nullptr;
    old->flags &= ~O_ONCE_INTERACTIVE;
    ip->owner = new_ob;
    ip->conn_flags |= CF_TRY_PROCESS_INPUT | CF_TRY_WRITE_PROMPT;
    ip->conn_flags &= ~CF_AT_LOGIN;
    add_ref(new_ob, "exec");
    if (command_giver == old)
        set_command_giver(new_ob);
    free_object(old, "exec");
    return 1;
}

void set_prompt(const char* text) {
    if (!command_giver || (command_giver->flags & O_DESTRUCTED) || !command_giver->interactive)
        return;
    interactive* ip = command_giver->interactive;
    // Made before the old prompt is freed, so that text may be the current prompt itself.
    char* s = make_shared_string(text);
    if (ip->prompt)
        free_string(ip->prompt);
    ip->prompt = s;
}

// Only sends the request to the client. CF_CHAR_MODE, which cmd_in_buf() goes by, is set
// separately in set_call().
void set_charmode(interactive* ip) {
    if (ip->conn_flags & CF_LINEMODE)
        send_seq(ip, telnet::char_mode);
    else
        send_seq(ip, telnet::yes_single);
}

void set_linemode(interactive* ip) {
    if (ip->conn_flags & CF_LINEMODE) {
        send_seq(ip, telnet::line_mode);
        send_seq(ip, telnet::lm_mode);
    } else {
        send_seq(ip, telnet::no_single);
    }
}

// On 1 the connection has taken over sent, and remove_interactive() frees it if it is still
// pending then. On 0 it was not stored and remains the caller's. A second one is refused while one
// is pending.
int set_call(object* ob, sentence* sent, int flags) {
    if (!ob || (ob->flags & O_DESTRUCTED) || !ob->interactive || ob->interactive->pending_input) {
        return 0;
    }
    interactive* ip = ob->interactive;
    ip->pending_input = sent;
    // The mask keeps other bits of flags out of conn_flags, where they could switch on unrelated
    // states.
    ip->conn_flags |= flags & (CF_NO_ECHO | CF_NO_ESCAPE | CF_CHAR_MODE);
    if (flags & 1) {
        send_seq(ip, telnet::yes_echo);
    }
    if (flags & 4)
        set_charmode(ip);
    // Sent at once, so that the client can change its mode before the user types the answer.
    flush_message(ip);
    return 1;
}

const char* query_ip_number(object* ob) {
    if (!ob)
        ob = command_giver;
    if (!ob || (ob->flags & O_DESTRUCTED) || !ob->interactive)
        return nullptr;
    return ob->interactive->peer.text;
}

const char* query_ip_name(object* ob) {
    if (!ob)
        ob = command_giver;
    if (!ob || (ob->flags & O_DESTRUCTED) || !ob->interactive)
        return nullptr;
    const interactive* ip = ob->interactive;
    const char* name = ip->peer.v6 ? nullptr : cached_host_name(ip->addr.sin_addr.s_addr);
    return name ? name : ip->peer.text;
}

const char* query_host_name() {
    static char name[40];
    if (gethostname(name, sizeof(name)) != 0)
        name[0] = '\0';
    // gethostname() need not write a zero byte when it cuts a name to 40 bytes.
    name[sizeof(name) - 1] = '\0';
    return name;
}

// last_command_time is first set on connecting, so a user who has not given a command yet is
// measured from then. Unlike the queries above, this raises an LPC error when there is no
// connection.
int query_idle(object* ob) {
    if (!ob || (ob->flags & O_DESTRUCTED) || !ob->interactive)
        error("query_idle() of non-interactive object.\n");
    return current_time - ob->interactive->last_command_time;
}
