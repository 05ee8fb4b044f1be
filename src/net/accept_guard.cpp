// net/accept_guard.cpp - pausing accepts when descriptors run out, and the
// limit on connections at the login per address.
#include "net/accept_guard.h"

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "base/debug_log.h"
#include "base/rc.h"
#include "net/comm.h"
#include "values/object.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr auto ACCEPT_PAUSE = std::chrono::seconds(1);
constexpr auto REPORT_INTERVAL = std::chrono::seconds(60);

steady::time_point accept_resumes;   // the listeners wait until then

// One condition that may repeat many times a second: logged when first
// seen and then at most once per interval, with how often it happened.
struct repeated_report {
    long count = 0;
    bool reported = false;
    steady::time_point last;

    // Counts one more; true when a line is due (count() says how many).
    bool due() {
        count++;
        steady::time_point now = steady::now();
        if (reported && now - last < REPORT_INTERVAL)
            return false;
        reported = true;
        last = now;
        return true;
    }
    long take() {
        long n = count;
        count = 0;
        return n;
    }
};

repeated_report accept_failures, refused_logins;

bool at_login(const interactive* ip) {
    return (ip->conn_flags & CF_AT_LOGIN) && ip->owner && !(ip->owner->flags & O_ENABLE_COMMANDS);
}

}  // namespace

bool accept_paused() {
    return steady::now() < accept_resumes;
}

void note_accept_failure(int err) {
    bool out_of_descriptors = err == EMFILE || err == ENFILE;
    if (out_of_descriptors)
        accept_resumes = steady::now() + ACCEPT_PAUSE;
    if (!accept_failures.due())
        return;
    long n = accept_failures.take();
    if (out_of_descriptors)
        debug_message("System Error: new_user_handler: accept:%s (%ld times since the last report; "
                      "new connections wait while descriptors are short)\n",
                      strerror(err), n);
    else
        debug_message("System Error: new_user_handler: accept:%s (%ld times since the last report)\n",
                      strerror(err), n);
}

bool too_many_logins_from(const peer_address& addr) {
    int limit = max_logins_per_address;
    if (limit <= 0)
        return false;
    int n = 0;
    for (int i = 0; i < user_slots; i++) {
        const interactive* ip = all_users[i];
        if (ip && same_host(ip->peer, addr) && at_login(ip) && ++n >= limit)
            return true;
    }
    return false;
}

void refuse_surplus_login(int fd, const peer_address& addr) {
    static const char text[] = "Too many connections from your address are logging in.  Try again later.\r\n";
    ssize_t sent = send(fd, text, sizeof text - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
    close(fd);
    if (refused_logins.due())
        debug_message("Refused a connection from %s: %d of its connections are at the login "
                      "(%ld refused since the last report).\n",
                      addr.text, max_logins_per_address, refused_logins.take());
}
