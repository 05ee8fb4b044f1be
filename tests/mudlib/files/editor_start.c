// ed() and in_edit() where no user is editing: the start errors.
#include "/include/test.h"

mixed test_ed_needs_a_user() {
    CHECK_EQ(catch(ed("/files/lib/obj.c")), "*No current user for ed().\n");
    CHECK_EQ(catch(ed()), "*No current user for ed().\n");
    CHECK_EQ(in_edit(this_object()), 0);
    CHECK_EQ(in_edit(), 0);
    return 1;
}
