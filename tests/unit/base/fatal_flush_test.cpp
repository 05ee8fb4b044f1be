// fatal sends what the users' output rings still hold before the process
// ends, so that the master's last words reach them.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/rc.h"
#include "net/comm.h"
#include "values/stralloc.h"
#include "values/object.h"

// The death test body runs in a child process. The socket pair is made before it, so both
// processes share it, and what the child sends stays readable here after the child has died.
TEST(DriverFatalFlushDeathTest, PendingUserOutputIsSentBeforeTheEnd) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_DEATH(
        {
            if (!base_table)
                init_strings(4096);
            static interactive* table[1];
            object* ob = get_empty_object(0);
            interactive* ip = static_cast<interactive*>(calloc(1, sizeof(interactive)));
            ip->owner = ob;
            ip->fd = pair[0];
            ip->port_kind = PORT_BINARY;
            ob->interactive = ip;
            ob->flags |= O_ONCE_INTERACTIVE;
            table[0] = ip;
            all_users = table;
            user_slots = 1;
            add_message(ob, "the end is near\n", 16);
            fatal("going down");
        },
        "crash\\(\\) in master called successfully");
    char got[64] = {};
    // The parent still holds pair[0] open, so a blocking read would hang if nothing had been sent.
    // This one returns -1 at once, and the check on n below turns that into an empty string.
    ssize_t n = recv(pair[1], got, sizeof got - 1, MSG_DONTWAIT);
    EXPECT_EQ(std::string(got, n > 0 ? n : 0), "the end is near\n");
    close(pair[0]);
    close(pair[1]);
}
