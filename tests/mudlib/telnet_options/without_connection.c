// send_gmcp and telnet_options for objects without a connection: nothing
// is sent, nothing is known, and the type checks still hold.
#include "/include/test.h"

mixed test_no_connection_sends_nothing() {
    CHECK_EQ(send_gmcp(this_object(), "Core.Ping"), 0);
    CHECK_EQ(send_gmcp(this_object(), "Char.Vitals", ([ "hp": 10 ])), 0);
    CHECK_EQ(telnet_options(this_object()), 0);
    CHECK_EQ(telnet_options(), 0);
    return 1;
}

mixed test_argument_types_are_checked() {
    CHECK(catch(call_other(this_object(), "bad_send")));
    return 1;
}

void bad_send() {
    mixed pkg = 7;
    send_gmcp(this_object(), pkg, 1);
}
