// net/addresses.cpp - peer addresses and listening sockets.
#include "net/addresses.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "base/debug_log.h"
#include "base/rc.h"

// Turns the socket address filled in by accept() into one uniform peer record, and opens the
// listening sockets such peers arrive on. Every address is kept as 16 bytes in IPv6 form, so an
// IPv4 peer has the same bytes whether it came through an IPv4 or a dual-stack socket, and
// comparing hosts needs nothing else. The listener is built step by step, and a step reported as
// failed leaves through one helper that closes the descriptor and hands back the step's name and
// exit status.
peer_address peer_from(const sockaddr_storage& ss) {
    peer_address p;
    memset(&p, 0, sizeof p);
    p.v4.sin_family = AF_INET;
    if (ss.ss_family == AF_INET6) {
        const sockaddr_in6& s6 = reinterpret_cast<const sockaddr_in6&>(ss);
        memcpy(p.ip, &s6.sin6_addr, 16);
        p.port = ntohs(s6.sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&s6.sin6_addr)) {
            memcpy(&p.v4.sin_addr, p.ip + 12, 4);
            p.v4.sin_port = s6.sin6_port;
            inet_ntop(AF_INET, &p.v4.sin_addr, p.text, sizeof p.text);
        } else {
            p.v6 = true;
            inet_ntop(AF_INET6, &s6.sin6_addr, p.text, sizeof p.text);
        }
        return p;
    }
    const sockaddr_in& s4 = reinterpret_cast<const sockaddr_in&>(ss);
    p.v4 = s4;
    p.port = ntohs(s4.sin_port);
    p.ip[10] = p.ip[11] = 0xff;
    memcpy(p.ip + 12, &s4.sin_addr, 4);
    inet_ntop(AF_INET, &s4.sin_addr, p.text, sizeof p.text);
    return p;
}

bool same_host(const peer_address& a, const peer_address& b) {
    return memcmp(a.ip, b.ip, 16) == 0;
}

namespace {

int fail(const char* step, int code, int fd, const char** tag, int* status) {
    // close() may change errno, which the caller still needs to report the failure.
    int e = errno;
    if (fd >= 0)
        close(fd);
    errno = e;
    *tag = step;
    *status = code;
    return -1;
}

}  // namespace

int open_listener(int family, int port, const char* mud_ip, const char** tag, int* status) {
    int fd = -1;
    if (family != 0) {
        fd = socket(AF_INET6, SOCK_STREAM, 0);
        if (fd < 0 && family == 1 && errno == EAFNOSUPPORT) {
            debug_message("IPv6 is not available here; port %d takes IPv4 only.\n", port);
            // Family 0 makes the next block open the IPv4 socket and selects the IPv4 address
            // below; family 2 has no such fallback and fails.
            family = 0;
        } else if (fd < 0) {
            return fail("init_user_conn: socket", 1, fd, tag, status);
        }
    }
    if (family == 0) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return fail("init_user_conn: socket", 1, fd, tag, status);
    }
    int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) < 0)
        return fail("init_user_conn: setsockopt", 2, fd, tag, status);
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    socklen_t len;
    if (family == 0) {
        sockaddr_in& sin = reinterpret_cast<sockaddr_in&>(ss);
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        sin.sin_addr.s_addr = INADDR_ANY;
        if (mud_ip && *mud_ip)
            inet_pton(AF_INET, mud_ip, &sin.sin_addr);
        len = sizeof sin;
    } else {
        // Set both ways, 0 for family 1 and 1 for family 2, because the system's default can
        // differ; it must come before bind().
        int only = family == 2;
        if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof(only)) < 0)
            return fail("init_user_conn: setsockopt", 2, fd, tag, status);
        sockaddr_in6& sin6 = reinterpret_cast<sockaddr_in6&>(ss);
        sin6.sin6_family = AF_INET6;
        sin6.sin6_port = htons(port);
        sin6.sin6_addr = in6addr_any;
        // An IPv6 "mud ip" binds the IPv6 ports; an IPv4 one only the others.
        if (mud_ip && *mud_ip && strchr(mud_ip, ':'))
            inet_pton(AF_INET6, mud_ip, &sin6.sin6_addr);
        len = sizeof sin6;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) < 0)
        return fail("init_user_conn: bind", 3, fd, tag, status);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) < 0)
        return fail("init_user_conn: getsockname", 4, fd, tag, status);
    int fl = fcntl(fd, F_GETFL);
    // The accept loop calls accept() until nothing is waiting, so a blocking socket would stall
    // the driver there.
    if (fl < 0 || fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0)
        return fail("init_user_conn: set_socket_nonblocking 1", 8, fd, tag, status);
    if (listen(fd, 128) < 0)
        return fail("init_user_conn: listen", 10, fd, tag, status);
    return fd;
}
