// net/comm.h - user connections: ports, the interactive record, telnet,
// the output ring and the network pass of the backend.
//
// A connection is created attached to the master, moves to the object the
// master's connect() names, and lives until the peer closes it, a socket
// fails (removal with net_dead()), the object is destructed (removal
// without it) or the driver exits.  CF_CLOSING makes removal run once.
// Every routine here that applies into LPC code may see the connection
// vanish or move: callers re-check `ob->interactive` afterwards.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "net/addresses.h"
#include "values/svalue.h"

struct object;
struct sentence;
struct array;
struct client_options;
struct tls_conn;
struct ws_conn;

constexpr int INPUT_BUF_SIZE = 2048;
constexpr int OUT_RING_SIZE = 4096;
constexpr int SUB_BUF_SIZE = 56;
constexpr int NUM_SLC = 18;
constexpr int MUD_MAX_MESSAGE = 2043;   // largest MUD-port message body

// conn_flags bits.
constexpr int CF_NO_ECHO = 0x1;
constexpr int CF_NO_ESCAPE = 0x2;
constexpr int CF_CHAR_MODE = 0x4;
constexpr int CF_CHAR_MODE_PAUSED = 0x8;
constexpr int CF_TRY_PROCESS_INPUT = 0x10;
constexpr int CF_TRY_WRITE_PROMPT = 0x20;
constexpr int CF_CLOSING = 0x40;
constexpr int CF_COMMAND_READY = 0x80;
constexpr int CF_LINK_DEAD = 0x100;
constexpr int CF_FAIL_IS_FUNCTION = 0x200;
constexpr int CF_TELNET_SEEN = 0x400;
constexpr int CF_DISCARD_LINE = 0x800;
constexpr int CF_NO_GA = 0x1000;
constexpr int CF_LINEMODE = 0x2000;
constexpr int CF_MXP = 0x4000;
// The last line taken out ended in CR with nothing after it yet: an LF
// that starts the next input belongs to that line end.
constexpr int CF_AFTER_CR = 0x8000;
// Not yet moved by exec() from the object connect() gave it.
constexpr int CF_AT_LOGIN = 0x10000;

// One user connection.  Held by all_users and by owner->interactive; the
// record holds one reference to its owner.
struct interactive {
    object* owner;                 // the object the connection belongs to
    sentence* pending_input;       // pending input_to/get_char, or null
    array* input_args;             // extra arguments for it, or null
    int num_input_args;
    int port_kind;                 // PORT_TELNET .. PORT_MUD
    int fd;                        // the socket
    sockaddr_in addr;              // the peer
    int local_port;                // port the connection came in on
    int port_slot;                 // external port slot 0 .. 4
    char* prompt;                  // shared string ("> " at first)
    char input_buf[INPUT_BUF_SIZE];
    int input_end;                 // end of received input
    int input_start;               // start of input not yet consumed
    int last_command_time;         // current_time of the last command
    object* snooper;               // who snoops this connection, or null
    svalue fail_message;           // notify_fail text or function, or 0
    void* editor;                  // line-editor state, or null
    int out_write, out_read, out_length;
    char out_ring[OUT_RING_SIZE];
    int conn_flags;                // CF_ bits
    uint8_t urgent_next;           // next send is out-of-band
    int telnet_state;              // 0 .. 7
    int sub_length;                // bytes in sub_buf
    char sub_buf[SUB_BUF_SIZE + 1];
    uint8_t special_chars[NUM_SLC][2];  // level, character of SLC 1 .. 18
    int mud_expect;                // MUD port: message length, or -1 while the prefix is read
    int slot;                      // index in all_users
    client_options* options;       // mud-client options (ports with the switch), or null
    tls_conn* tls;                 // TLS session under the socket (tls ports), or null
    peer_address peer;             // the peer, IPv4 or IPv6 (addr holds IPv4 peers)
    ws_conn* ws;                   // WebSocket framing (websocket ports), or null
};

// The connection table.  Slots are null when free; it grows by 10.
extern interactive** all_users;
extern int user_slots;               // slots of all_users
extern int num_user;
extern int num_hidden_users;
extern int add_message_calls;
extern int inet_packets, inet_volume;
extern int inet_out_packets, inet_out_volume;
extern int inet_in_packets, inet_in_volume;

// The user whose typed command is running (this_interactive()), or null.
extern object* current_interactive;

// Listening socket handed over by the parent as descriptor 6, or -1.  Set
// by check_inherited_fd6() at the very start of the process.
extern int inherited_fd6;

// Looks at descriptor 6 before anything else opens a file: it is kept
// only when it is a listening stream socket.  Call first in main().
void check_inherited_fd6();

// Opens the listening sockets of the external port slots (and takes over
// descriptor 6 when configured).  Failures end the process.
void init_user_conn();
// Closes the listening sockets, logging "closed external ports\n".
void ipc_remove();

// Builds the set of sockets the next wait covers.
void make_selectmasks();
// Waits at most timeout_ms for the sockets of make_selectmasks(); returns
// the number of ready sockets (0 on timeout or interruption).
int wait_for_sockets(int timeout_ms);
// Handles every socket the last wait found ready: accepts, reads, telnet,
// flushes.  May run LPC code.
void process_io();
// The backend's network step:
// opens the ports on its first call, then make_selectmasks(), the wait
// and process_io().
void process_network(int timeout_ms);
// The number of slots of all_users.
int max_users();
// Users snooped by ob lose their snooper.
void clear_snoops_by(object* ob);
// Tries to reach the configured address server again.
void reconnect_addr_server();
// -N: the address server is never contacted.
extern int no_ip_demon;
// The reset scan's retry: reconnect_addr_server() unless -N was given.
void retry_addr_server();

// Output to a user.  add_message copies text into the ring (carriage
// returns before newlines except on binary ports; snoopers and shadows see
// it).  May run LPC code (catch_tell, receive_snoop).
void add_message(object* ob, const char* text, int len);
void add_vmessage(object* ob, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void add_binary_message(object* ob, const unsigned char* bytes, int len);
// Sends what the ring holds: 1 when it is empty or the socket would
// block, 0 when the connection is dead.
int flush_message(interactive* ip);
void flush_all_user_output();
// 1 when a shadow of ob took the text through catch_tell.  May run LPC code.
int shadow_catch_message(object* ob, const char* text);

// Removes ob's connection: flushes, calls net_dead() unless `destructed`,
// closes the socket and frees the record.  May run LPC code.
void remove_interactive(object* ob, int destructed);
// Moves old's connection to new_ob (exec).  Raises on bad arguments.
int replace_interactive(object* new_ob, object* old);

void set_prompt(const char* text);
void set_charmode(interactive* ip);
void set_linemode(interactive* ip);
// Stores an input_to/get_char sentence; 0 when refused (sentence freed).
int set_call(object* ob, sentence* sent, int flags);

// The connection's socket, through its WebSocket framing and TLS session
// when it has them; answers like recv and send on a non-blocking socket.
ssize_t user_recv(interactive* ip, void* buf, size_t n);
ssize_t user_send(interactive* ip, const void* buf, size_t n, int flags);

// Sends raw bytes to a connection's ring (no shadows, no snoopers).
void send_telnet(interactive* ip, const unsigned char* bytes, int len);

// Line assembly (the command pass reads these).
bool clean_buf(interactive* ip);
bool cmd_in_buf(interactive* ip);

// Queries; null/0 for a non-interactive object.
const char* query_ip_name(object* ob);
const char* query_ip_number(object* ob);
const char* query_host_name();
int query_idle(object* ob);

// The address server.
extern int addr_server_fd;
void init_addr_server(const char* host, int port);
void query_addr_name(object* ob);
int query_addr_number(const char* name, svalue* callback);
void hname_handler();
const char* cached_host_name(uint32_t addr);

// The telnet receiver for one received chunk (telnet ports).
void telnet_receive(interactive* ip, const unsigned char* bytes, int n);

