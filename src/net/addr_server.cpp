// net/addr_server.cpp - the client of the address server, a TCP peer that
// turns IP numbers into host names and back.
//
// Requests are a 12-byte header (type 2, length of what follows the length
// field, 1 when the text is a name) and the text with its zero byte.
// Replies are lines "word1 word2\n".  The driver keeps working with IP
// numbers alone while no server is reachable.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/debug_log.h"
#include "net/comm.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "values/object.h"

// Keeps one TCP connection to the address server and two fixed tables: a ring of known
// number-to-name pairs, and the lookups still waiting for a reply. Queries go out through
// send_request; replies come in through hname_handler, which cuts them into lines for
// handle_reply_line, and that answers waiting lookups and fills the ring. addr_server_fd is -1
// while there is no connection, and the query functions test it before sending.
int addr_server_fd = -1;

namespace {

constexpr int IPSIZE = 200;
constexpr int REPLY_BUF = 200;

struct ip_entry {
    uint32_t addr;
    char* name;     // shared string, null when unused
};
ip_entry iptable[IPSIZE];
int ipcur = 0;

// A slot is free exactly when name is null. Its index plus one is the key that query_addr_number
// returns and the callback later receives.
struct pending_resolve {
    char* name;     // shared string asked for; null when free
    svalue callback;
    object* ob;     // with a reference
};
pending_resolve ipnumbertable[IPSIZE];

char reply_buf[REPLY_BUF];
int reply_len = 0;

void server_down() {
    if (addr_server_fd >= 0)
        close(addr_server_fd);
    addr_server_fd = -1;
    // A half-received line must not be joined to the first bytes of a later connection.
    reply_len = 0;
}

bool send_request(const char* text, int is_name) {
    if (addr_server_fd < 0)
        return false;
    int len = strlen(text);
    char msg[12 + 100];
    // The length counts the is_name word (4), the text and its zero byte. For "localhost" it is 9
    // + 5 = 14, and 12 + 9 + 1 = 22 bytes are sent.
    int32_t hdr[3] = {2, len + 5, is_name};
    memcpy(msg, hdr, 12);
    memcpy(msg + 12, text, len + 1);
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; otherwise SIGPIPE would by default
    // end the process.
    ssize_t n = send(addr_server_fd, msg, 12 + len + 1, MSG_NOSIGNAL);
    if (n < 0) {
        // Only errors that mean the connection is gone drop it; after others, such as EAGAIN, the
        // descriptor stays in use.
        if (errno == EBADF || errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            debug_message("Address server has closed connection.\n");
            server_down();
        } else {
            debug_message("System Error: %s:%s\n", "query_addr_name: write", strerror(errno));
        }
        return false;
    }
    return true;
}

void call_back(pending_resolve* p, const char* host, const char* number, int key) {
    if (host)
        copy_and_push_string(host);
    else
        push_undefined();
    if (number)
        copy_and_push_string(number);
    else
        push_undefined();
    push_number(key);
    if (p->callback.type == T_FUNCTION) {
        safe_call_function_pointer(p->callback.u.fp, 3);
    } else if (p->callback.type == T_STRING && p->ob && !(p->ob->flags & O_DESTRUCTED)) {
        safe_apply(p->callback.u.string, p->ob, 3, ORIGIN_DRIVER);
    } else {
        // No call takes the three pushed values, so they are popped here to keep the stack
        // balanced.
        pop_n_elems(3);
    }
}

void release(pending_resolve* p) {
    if (p->name)
        free_string(p->name);
    p->name = nullptr;
    free_svalue(&p->callback);
    p->callback = const0;
    if (p->ob)
        free_object(p->ob, "resolve");
    p->ob = nullptr;
}

void handle_reply_line(char* line) {
    char* blank = strchr(line, ' ');
    if (!blank)
        return;
    *blank = '\0';
    // The first word repeats what was asked and the second is the answer, with "0" for not found.
    // A leading digit in the first word decides which one is the number.
    const char* w1 = line;
    const char* w2 = blank + 1;
    bool w1_number = isdigit(static_cast<unsigned char>(w1[0]));
    const char* number = w1_number ? w1 : w2;
    const char* host = w1_number ? w2 : w1;
    // The scan goes on after a match, so several lookups of the same text are all answered by one
    // line.
    for (int i = 0; i < IPSIZE; i++) {
        pending_resolve* p = &ipnumbertable[i];
        if (!p->name)
            continue;
        if (p->ob && (p->ob->flags & O_DESTRUCTED)) {
            release(p);
            continue;
        }
        if (strcmp(p->name, w1) == 0) {
            // The slot keeps its name during the callback, so a query made from inside it cannot
            // claim this slot.
            call_back(p, strcmp(host, "0") ? host : nullptr, strcmp(number, "0") ? number : nullptr,
                      i + 1);
            release(p);
        }
    }
    // Only successful number-to-name answers are cached. An address already present is left alone;
    // otherwise the entry at ipcur, the oldest once the ring is full, is replaced.
    if (w1_number && strcmp(w2, "0") != 0) {
        in_addr a;
        if (inet_pton(AF_INET, w1, &a) != 1)
            return;
        for (int i = 0; i < IPSIZE; i++)
            if (iptable[i].name && iptable[i].addr == a.s_addr)
                return;
        if (iptable[ipcur].name)
            free_string(iptable[ipcur].name);
        iptable[ipcur].addr = a.s_addr;
        iptable[ipcur].name = make_shared_string(w2);
        ipcur = (ipcur + 1) % IPSIZE;
    }
}

}  // namespace

void init_addr_server(const char* host, int port) {
    if (addr_server_fd >= 0 || !host || !*host)
        return;
    sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    if (isdigit(static_cast<unsigned char>(host[0]))) {
        if (inet_pton(AF_INET, host, &sin.sin_addr) != 1)
            return;
    } else {
        hostent* h = gethostbyname(host);
        if (!h || h->h_addrtype != AF_INET) {
            debug_message("System Error: %s:%s\n", "init_addr_server: gethostbyname", "unknown host");
            return;
        }
        memcpy(&sin.sin_addr, h->h_addr_list[0], sizeof(sin.sin_addr));
    }
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        debug_message("System Error: %s:%s\n", "init_addr_server: socket", strerror(errno));
        return;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) < 0) {
        if (errno == ECONNREFUSED)
            debug_message("Connection to address server (%s %d) refused.\n", host, port);
        else
            debug_message("System Error: %s:%s\n", "init_addr_server: connect", strerror(errno));
        close(fd);
        return;
    }
    debug_message("Connected to address server on %s port %d\n", host, port);
    // Set only after connect, which would otherwise return EINPROGRESS and be treated as a
    // failure.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    addr_server_fd = fd;
}

void query_addr_name(object* ob) {
    // The address server speaks IPv4 only.
    if (!ob->interactive || addr_server_fd < 0 || ob->interactive->peer.v6)
        return;
    // No slot is taken: the answer only reaches the cache, where cached_host_name finds it.
    send_request(inet_ntoa(ob->interactive->addr.sin_addr), 0);
}

int query_addr_number(const char* name, svalue* callback) {
    int slot = -1;
    // At most 87 characters, so header, text and zero byte need at most 100 of the 112 bytes in
    // send_request's buffer.
    if (addr_server_fd >= 0 && strlen(name) < 88)
        for (int i = 0; i < IPSIZE; i++)
            if (!ipnumbertable[i].name) {
                slot = i;
                break;
            }
    bool is_name = false;
    for (const char* p = name; *p; p++)
        if (isalpha(static_cast<unsigned char>(*p)))
            is_name = true;
    // The slot is filled only after a successful send, so a failed one leaves it free and falls
    // through to the immediate callback.
    if (slot >= 0 && send_request(name, is_name ? 1 : 0)) {
        pending_resolve* p = &ipnumbertable[slot];
        p->name = make_shared_string(name);
        assign_svalue_no_free(&p->callback, callback);
        p->ob = current_object;
        if (p->ob)
            add_ref(p->ob, "resolve");
        return slot + 1;
    }
    // With no request sent, the callback runs before this function returns, with the text as host,
    // an undefined number and key 0. This local entry borrows its references, so it must not go to
    // release.
    pending_resolve now;
    now.name = nullptr;
    now.callback = *callback;
    now.ob = current_object;
    call_back(&now, name, nullptr, 0);
    return 0;
}

void hname_handler() {
    // One byte is held back for the terminating zero.
    ssize_t n = recv(addr_server_fd, reply_buf + reply_len, REPLY_BUF - 1 - reply_len, 0);
    if (n == 0) {
        debug_message("hname_handler: closing address server connection.\n");
        server_down();
        return;
    }
    if (n < 0) {
        if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR)
            return;
        debug_message("hname_handler: read on fd %d\n", addr_server_fd);
        debug_message("System Error: %s:%s\n", "hname_handler: read", strerror(errno));
        server_down();
        return;
    }
    reply_len += n;
    reply_buf[reply_len] = '\0';
    char* start = reply_buf;
    char* nl;
    while ((nl = strchr(start, '\n'))) {
        *nl = '\0';
        handle_reply_line(start);
        start = nl + 1;
    }
    // The unfinished tail moves to the front for the next read. After "a b\nc" start is at offset
    // 4, so one byte remains.
    reply_len -= start - reply_buf;
    memmove(reply_buf, start, reply_len);
    // A full buffer would make the next recv ask for 0 bytes and return 0, which reads as a closed
    // connection.
    if (reply_len >= REPLY_BUF - 1)
        reply_len = 0;   // an over-long line: drop it
}

// Takes addr in network byte order. The string still belongs to the table and may be freed when
// its entry is overwritten.
const char* cached_host_name(uint32_t addr) {
    for (int i = 0; i < IPSIZE; i++)
        if (iptable[i].name && iptable[i].addr == addr)
            return iptable[i].name;
    return nullptr;
}

// Nonzero stops retry_addr_server from reconnecting.
int no_ip_demon = 0;

void retry_addr_server() {
    if (!no_ip_demon)
        reconnect_addr_server();
}
