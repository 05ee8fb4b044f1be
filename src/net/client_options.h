// net/client_options.h - the options of today's mud clients on a telnet
// port whose configuration line ends in "clients": GMCP, MSSP, MCCP2,
// CHARSET (UTF-8), BINARY, END-OF-RECORD and the terminal-type cycle.
//
// A connection on such a port carries one client_options record (null on
// every other port, whose bytes stay exactly the classic ones).  The telnet
// receiver hands each negotiation and subnegotiation to the hooks below
// first; a hook that answers 0 leaves the byte to the classic rules.
#pragma once

#include <cstdint>
#include <string>

struct interactive;
struct z_stream_s;

namespace telnet {
constexpr unsigned char EOR = 239;
constexpr unsigned char OPT_BINARY = 0, OPT_EOR = 25, OPT_CHARSET = 42, OPT_MSSP = 70,
                        OPT_MCCP2 = 86, OPT_GMCP = 201;
}  // namespace telnet

// Option bits of `offered` (we said WILL and wait for the answer) and
// `agreed`.
constexpr uint32_t CO_EOR = 0x1;
constexpr uint32_t CO_GMCP = 0x2;
constexpr uint32_t CO_MSSP = 0x4;
constexpr uint32_t CO_MCCP2 = 0x8;
constexpr uint32_t CO_CHARSET = 0x10;
constexpr uint32_t CO_BINARY_OUT = 0x20;   // we send binary (client's DO)
constexpr uint32_t CO_BINARY_IN = 0x40;    // the client sends binary (its WILL)
constexpr uint32_t CO_UTF8 = 0x80;         // UTF-8 agreed through CHARSET
constexpr uint32_t CO_CHARSET_ASKED = 0x100;   // our CHARSET REQUEST is out
constexpr uint32_t CO_DO_CHARSET_SENT = 0x200;

// The largest subnegotiation kept (a GMCP message of 64 KB fits); longer
// ones are dropped whole when their IAC SE arrives.
constexpr size_t CLIENT_SUB_LIMIT = 96 * 1024;
// Compressed output waiting for the socket beyond which the output ring is
// no longer drained into it (the ring then fills and drops as usual).
constexpr size_t CLIENT_WIRE_LIMIT = 160 * 1024;

struct client_options {
    uint32_t offered;
    uint32_t agreed;
    std::string sub;        // the subnegotiation being received
    bool sub_overflow;      // it grew past CLIENT_SUB_LIMIT
    int ttype_requests;     // TERMINAL-TYPE SENDs sent (at most 3)
    std::string ttype[3];   // the answers: client name, terminal type, MTTS
    int mtts;               // capability bits of "MTTS <n>", or -1
    int width, height;      // last NAWS report, 0 before one
    z_stream_s* zs;         // the MCCP2 stream while compressing
    std::string wire;       // bytes taken from the ring, not yet sent
};

// Creates the record of a new connection on a port with the switch on and
// sends the offers (after the classic ones).
void client_options_start(interactive* ip);
// Frees the record and its compression stream; safe on every connection.
void client_options_free(interactive* ip);

// Negotiation hooks for IAC WILL/WONT/DO/DONT option.  1: handled,
// 0: not ours (the classic rules apply), -1: the connection went away.
int client_options_will(interactive* ip, unsigned char opt);
int client_options_wont(interactive* ip, unsigned char opt);
int client_options_do(interactive* ip, unsigned char opt);
int client_options_dont(interactive* ip, unsigned char opt);

// A byte of a subnegotiation (after IAC IAC has become one 255).
void client_options_sub_byte(interactive* ip, unsigned char c);
// Called at IAC SE (before the classic handling): 1 handled, 0 not ours,
// -1 the connection went away.  Clears the collected bytes either way.
int client_options_sub_end(interactive* ip);

// A backspace in line mode: removes the last character typed, all the
// bytes of it once UTF-8 is agreed.
void client_options_erase(interactive* ip);

// Marks the end of a prompt on a connection with the record: IAC EOR when
// the client agreed to EOR, else IAC GA unless go-ahead is suppressed.
// (The client may not have answered any offer yet when the first prompt
// goes out, so GA does not wait for it to speak telnet.)
void send_prompt_mark(interactive* ip);

// Applies fn in the owner with n values pushed; whether the owner still
// holds ip afterwards.
bool client_owner_apply(interactive* ip, const char* fn, int n);
