// net/addresses.h - peer addresses of user connections, IPv4 and IPv6,
// and the listening sockets of the external ports.
//
// A peer that reaches a dual-stack port over IPv4 arrives as an IPv4
// address mapped into IPv6; it is kept and shown as the plain IPv4
// address, so the address server, the login limits and the mudlib see the
// same texts as on an IPv4 port.  Only real IPv6 peers show IPv6 texts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

struct peer_address {
    bool v6;                        // a real IPv6 peer
    sockaddr_in v4;                 // the IPv4 peer (zero address for IPv6 peers)
    uint8_t ip[16];                 // the address, IPv4 ones mapped into IPv6
    uint16_t port;                  // in host byte order
    char text[INET6_ADDRSTRLEN];    // "1.2.3.4" or "2001:db8::1"
};

// The peer of an accepted socket from what accept() filled in.
peer_address peer_from(const sockaddr_storage& ss);

bool same_host(const peer_address& a, const peer_address& b);

// Opens the listening socket of an external port: IPv4 (family 0), IPv6
// taking IPv4 too (1) or IPv6 alone (2), bound to `mud_ip` when it suits
// the family, non-blocking, listening.  On failure returns -1 with the step
// that failed in *tag and its exit status in *status (errno tells why).
// A host without IPv6 gets an IPv4 socket for family 1, with a log line.
int open_listener(int family, int port, const char* mud_ip, const char** tag, int* status);
