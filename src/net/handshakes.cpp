// net/handshakes.cpp - the stage before a socket becomes a connection.
#include "net/handshakes.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/rc.h"
#include "net/tls.h"
#include "net/websocket.h"

namespace {

using steady = std::chrono::steady_clock;

// A socket still in this stage after that long is dropped.
constexpr auto STAGE_LIMIT = std::chrono::seconds(30);
// Sockets in this stage at once; beyond, new ones are closed.
constexpr int MAX_IN_STAGE = 1024;

struct pending {
    int fd = -1;               // -1: slot free
    int port_slot = 0;
    peer_address addr{};
    steady::time_point started;
    tls_conn* tls = nullptr;   // tls ports
    bool tls_done = false;
    bool websocket = false;    // the HTTP request is still to come
    std::string head;          // the request read so far
    std::string answer;        // an answer to send before closing
    size_t answer_sent = 0;
    bool closing = false;      // answer sent: close
};

std::vector<pending> table;
int busy = 0;

void drop(pending& p) {
    if (p.tls)
        tls_free(p.tls);
    close(p.fd);
    p = pending{};
    busy--;
}

int in_stage_from(const peer_address& addr) {
    int n = 0;
    for (const pending& p : table)
        if (p.fd >= 0 && same_host(p.addr, addr))
            n++;
    return n;
}

// Sends what is left of the answer; true when all of it went (or the
// socket failed: then there is nothing more to do either).
bool send_answer(pending& p) {
    while (p.answer_sent < p.answer.size()) {
        ssize_t n = stream_send(p.tls, p.fd, p.answer.data() + p.answer_sent,
                                p.answer.size() - p.answer_sent, 0);
        if (n < 0)
            return !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        p.answer_sent += n;
    }
    if (p.tls && tls_drain(p.tls, p.fd))
        return !tls_wants_write(p.tls);
    return true;
}

void refuse_long_head(pending& p) {
    p.answer = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n";
    p.closing = true;
    p.head.clear();
}

// Reads the HTTP request head; at its end, answers it.
void read_request(int i) {
    pending& p = table[i];
    char buf[4096];
    for (;;) {
        ssize_t n = stream_recv(p.tls, p.fd, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop(p);
            return;
        }
        if (n < 0)
            return;
        size_t before = p.head.size();
        p.head.append(buf, n);
        size_t end = p.head.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
            if (p.head.size() > WS_MAX_HEAD) {
                refuse_long_head(p);
                return;
            }
            continue;
        }
        if (end + 4 > WS_MAX_HEAD) {
            refuse_long_head(p);
            return;
        }
        bool upgrade = false;
        p.answer = websocket_answer(p.head.substr(0, end + 4), &upgrade);
        if (!upgrade) {
            p.closing = true;
            return;
        }
        // The 101 answer goes out ahead of the first frame.
        std::string early = p.head.substr(end + 4);
        ws_conn* ws = ws_new(early.data(), early.size());
        std::string answer = std::move(p.answer);
        int fd = p.fd, slot = p.port_slot;
        peer_address addr = p.addr;
        tls_conn* tls = p.tls;
        p = pending{};
        busy--;
        ssize_t sent = stream_send(tls, fd, answer.data(), answer.size(), 0);
        if (sent != static_cast<ssize_t>(answer.size())) {
            // A fresh socket takes a few hundred bytes; one that does not
            // is not worth keeping.
            ws_free(ws);
            if (tls)
                tls_free(tls);
            close(fd);
            return;
        }
        new_user_over(slot, fd, addr, tls, ws);
        return;
    }
}

}  // namespace

bool port_needs_handshake(int which) {
    return port_tls[which] || port_websocket[which];
}

void begin_handshake(int which, int fd, const peer_address& addr) {
    int limit = max_logins_per_address;
    if (busy >= MAX_IN_STAGE || (limit > 0 && in_stage_from(addr) >= limit)) {
        close(fd);
        return;
    }
    tls_conn* tls = nullptr;
    if (port_tls[which] && !(tls = tls_new())) {
        close(fd);
        return;
    }
    size_t i = 0;
    while (i < table.size() && table[i].fd >= 0)
        i++;
    if (i == table.size())
        table.emplace_back();
    pending& p = table[i];
    p.fd = fd;
    p.port_slot = which;
    p.addr = addr;
    p.started = steady::now();
    p.tls = tls;
    p.websocket = port_websocket[which];
    busy++;
}

int handshake_slots() {
    return static_cast<int>(table.size());
}

short handshake_events(int i, int* fd) {
    pending& p = table[i];
    if (p.fd < 0)
        return 0;
    if (steady::now() - p.started > STAGE_LIMIT) {
        drop(p);
        return 0;
    }
    *fd = p.fd;
    bool out = p.tls && tls_wants_write(p.tls);
    if (p.closing)
        return POLLOUT;
    return POLLIN | (out || !p.answer.empty() ? POLLOUT : 0);
}

void handshake_ready(int i, int fd, short revents) {
    if (i < 0 || i >= static_cast<int>(table.size()))
        return;
    pending& p = table[i];
    if (p.fd < 0 || p.fd != fd)
        return;
    if (p.closing) {
        if (send_answer(p) || (revents & (POLLHUP | POLLERR)))
            drop(p);
        return;
    }
    if (p.tls && !p.tls_done) {
        int r = tls_handshake_step(p.tls, fd, revents);
        if (r < 0) {
            drop(p);
            return;
        }
        if (r == 0)
            return;
        p.tls_done = true;
    }
    if (p.websocket) {
        read_request(i);
        pending& q = table[i];
        if (q.fd >= 0 && q.closing && send_answer(q))
            drop(q);
        return;
    }
    tls_conn* tls = p.tls;
    int slot = p.port_slot;
    peer_address addr = p.addr;
    p = pending{};
    busy--;
    new_user_over(slot, fd, addr, tls, nullptr);
}
