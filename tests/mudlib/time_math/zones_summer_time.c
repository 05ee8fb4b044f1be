// localtime and zone switching when the driver runs under a zone with
// summer time given by TZ; the element texts and flags follow it.
// driver-env: TZ=Europe/Berlin
#include "/include/test.h"

#define JULY 1625140800
#define JANUARY 1610712000

mixed test_summer_and_winter() {
    mixed *july = localtime(JULY), *january = localtime(JANUARY);
    CHECK_EQ(july[2], 14);
    CHECK(july[10] > 0);
    CHECK_EQ(july[9], "CEST");
    CHECK_EQ(july[8], -3600);
    CHECK_EQ(january[10], 0);
    CHECK_EQ(january[9], "CEST");
    CHECK_EQ(january[2], 13);
    CHECK_EQ(ctime(JULY), "Thu Jul  1 14:00:00 2021");
    zonetime("Asia/Tokyo", JULY);
    CHECK_EQ(ctime(JULY), "Thu Jul  1 14:00:00 2021");
    CHECK_EQ(localtime(JULY)[9], "CEST");
    return 1;
}
