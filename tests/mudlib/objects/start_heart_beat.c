// The backend runs a heart-beat pass as it starts, before any call_out.
#include "/include/test.h"

mixed test_first_pass_at_start() {
    CHECK_EQ(find_object("/objects/lib/hb_at_start")->query_beats(), 1);
    return 1;
}
