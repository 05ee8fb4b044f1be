// Clocks and calendar texts under the test clock, and zone switching with
// two real zones (one with summer time) that leaves the zone as found.
// driver-env: TZ
#include "/include/test.h"

// The length of a text.
int length(string s) {
    // Counts up from 0 until the one-character range past the end is empty, so the cost grows with
    // the text.
    int n;
    while (s[n..n] != "")
        n++;
    return n;
}

// A number takes the bitwise operators.
int is_number(mixed x) { return !catch(x & 1); }

// Carry the callback and the starting time from the waiting test to later(), which runs in a later
// turn.
function done;
int started;

// 2021-07-01 12:00:00 UTC and 2021-01-15 12:00:00 UTC.
#define JULY 1625140800
#define JANUARY 1610712000

mixed test_clock_stands_still_within_a_turn() {
    // Within one turn time() keeps its value, which other tests here rely on when they compare two
    // calls.
    int t = time();
    CHECK(t > 0);
    CHECK_EQ(time(), t);
    CHECK(uptime() >= 0 && uptime() < 3600);
    CHECK(real_time() > 1000000000);
    return 1;
}

// Reports the result of the waiting test through its callback: 1, or a text with both times.
void later() {
    evaluate(done, time() > started ? 1 : "time did not advance: " + time() + " " + started);
}

mixed test_clock_advances_with_the_call_out_pass(function d) {
    // Both must be set before the turn ends, since later() reads them. WAIT stands in for a result
    // until then.
    done = d;
    started = time();
    call_out("later", 2);
    return WAIT;
}

mixed test_ctime() {
    string s = ctime(0);
    CHECK_EQ(length(s), 24);
    // Second 0 still falls in 1969 in zones west of UTC.
    CHECK(s[<4..] == "1970" || s[<4..] == "1969");
    CHECK_EQ(ctime(), ctime(time()));
    // The ends of the 32-bit range have four-digit years too, so the length stays 24.
    CHECK_EQ(length(ctime(-1)), 24);
    CHECK_EQ(length(ctime(2147483647)), 24);
    CHECK_EQ(length(ctime(-2147483648)), 24);
    return 1;
}

mixed test_zonetime_in_two_zones() {
    // Both moments are noon UTC, so the hour shows the offset: Berlin is 2 ahead in July and 1 in
    // January, Tokyo 9 in both.
    CHECK_EQ(zonetime("UTC", JULY), "Thu Jul  1 12:00:00 2021");
    CHECK_EQ(zonetime("Europe/Berlin", JULY), "Thu Jul  1 14:00:00 2021");
    CHECK_EQ(zonetime("Europe/Berlin", JANUARY), "Fri Jan 15 13:00:00 2021");
    CHECK_EQ(zonetime("Asia/Tokyo", JULY), "Thu Jul  1 21:00:00 2021");
    CHECK_EQ(zonetime("Asia/Tokyo", JANUARY), "Fri Jan 15 21:00:00 2021");
    return 1;
}

mixed test_daylight_saving() {
    CHECK_EQ(is_daylight_savings_time("Europe/Berlin", JULY), 1);
    CHECK_EQ(is_daylight_savings_time("Europe/Berlin", JANUARY), 0);
    CHECK_EQ(is_daylight_savings_time("Asia/Tokyo", JULY), 0);
    CHECK_EQ(is_daylight_savings_time("UTC", JULY), 0);
    return 1;
}

mixed test_zone_switching_leaves_the_zone_as_found() {
    // Taken before any switch, in summer and winter, so that a changed offset or a changed summer
    // time rule would show.
    string before = ctime(JULY), before2 = ctime(JANUARY);
    mixed *lt = localtime(JULY);
    zonetime("Asia/Tokyo", JULY);
    CHECK_EQ(ctime(JULY), before);
    is_daylight_savings_time("Europe/Berlin", JULY);
    CHECK_EQ(ctime(JULY), before);
    CHECK_EQ(ctime(JANUARY), before2);
    catch(zonetime("Etc/No_Such_Zone_Anywhere", JULY));
    // The outcome of the odd zone name does not matter here, only that the zone is unchanged
    // afterwards.
    CHECK_EQ(ctime(JULY), before);
    // Compared through listing() because == on two separate arrays tests identity, not contents.
    CHECK_EQ(listing(localtime(JULY)), listing(lt));
    return 1;
}

mixed test_localtime_elements() {
    mixed *lt = localtime(JULY);
    int i;
    CHECK_EQ(count(lt), 11);
    for (i = 0; i < 11; i++)
        if (i != 9 && !is_number(lt[i]))
            return "element " + i + " is not a number";
    // Element 9 is the zone name, the one text among the numbers.
    CHECK(!is_number(lt[9]) && lt[9] + "" == lt[9]);
    // Allows 60 for a leap second.
    CHECK(lt[0] >= 0 && lt[0] < 61);
    // Months count from 0, while the year below is given in full.
    CHECK(lt[4] >= 0 && lt[4] < 12);
    CHECK(lt[5] == 2021);
    // Days count from 0, so 1 July 2021 is 181; a zone may shift it by one.
    CHECK(lt[7] >= 180 && lt[7] <= 182);
    // the text and the breakdown agree
    CHECK_EQ(sprintf("%02d:%02d:%02d", lt[2], lt[1], lt[0]), ctime(JULY)[11..18]);
    lt = localtime(0);
    CHECK(lt[5] == 1970 || lt[5] == 1969);
    return 1;
}

mixed test_bad_zone_names_are_refused() {
    string long_name = "Europe/";
    // Stops at 77 characters, the shortest length that is refused; the range [0..75] further down
    // cuts it to the longest allowed.
    while (length(long_name) <= 76)
        long_name += "x";
    CHECK_EQ(catch(zonetime(long_name, JULY)),
             "*Time zone name too long (77 characters; at most 76).\n");
    CHECK_EQ(catch(is_daylight_savings_time(long_name, JULY)),
             "*Time zone name too long (77 characters; at most 76).\n");
    CHECK_EQ(catch(zonetime("/etc/passwd", JULY)), "*Bad time zone name '/etc/passwd'.\n");
    CHECK_EQ(catch(zonetime(":../../etc/x", JULY)), "*Bad time zone name ':../../etc/x'.\n");
    // 76 characters fit; an unknown zone falls back to UTC on this host
    CHECK_EQ(length(zonetime(long_name[0..75], JULY)), 24);
    CHECK_EQ(length(zonetime("", JULY)), 24);
    return 1;
}
