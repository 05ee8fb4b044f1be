// With -t the backend starts without the heart-beat pass.
// driver-flags: -t
#include "/include/test.h"

mixed test_no_pass_at_start() {
    CHECK_EQ(find_object("/objects/lib/hb_at_start")->query_beats(), 0);
    return 1;
}
