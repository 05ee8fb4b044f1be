// efuns/time.cpp - clocks, calendar texts, time zones and random numbers.
//
// Zone-dependent efuns switch the host's zone through the TZ environment
// variable for the length of one conversion and then put back exactly
// what was there before: the same text, or no TZ at all when it was unset,
// so that later local-time texts are unaffected.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/clock.h"
#include "vm/efun_table.h"
#include "os/clock.h"
#include "values/array.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "values/object.h"

// A zone setting is the text "TZ=<name>" in an 80-byte buffer: a name of
// more than 76 characters does not fit and is refused.
constexpr size_t ZONE_TEXT_SIZE = 80;
constexpr size_t MAX_ZONE_NAME = ZONE_TEXT_SIZE - 4;

// Checks a zone name before it reaches the host.  A name the host would
// read as a path to a zone file outside its zone directory (an absolute
// path, or one with a ".." component) is refused, as is one too long.
static void check_zone_name(const char* zone) {
    size_t len = std::strlen(zone);
    if (len > MAX_ZONE_NAME)
        error("Time zone name too long (%d characters; at most %d).\n", static_cast<int>(len),
              static_cast<int>(MAX_ZONE_NAME));
    const char* name = zone[0] == ':' ? zone + 1 : zone;
    if (name[0] == '/' || std::strstr(name, ".."))
        error("Bad time zone name '%s'.\n", zone);
}

// The TZ setting that was in force before a switch.
struct zone_setting {
    bool was_set;
    std::string value;
};

// Puts the zone in force and returns the previous setting.
static zone_setting set_timezone(const char* zone) {
    zone_setting old;
    const char* cur = getenv("TZ");
    old.was_set = cur != nullptr;
    if (cur)
        old.value = cur;
    setenv("TZ", zone, 1);
    tzset();
    return old;
}

// Restores a setting returned by set_timezone.
static void reset_timezone(const zone_setting& old) {
    if (old.was_set)
        setenv("TZ", old.value.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The local-time text of t without its newline, or "ctime failed".
static std::string time_text(int t) {
    const char* text = time_string(t);
    const char* nl = std::strchr(text, '\n');
    return nl ? std::string(text, nl) : std::string(text);
}

void f_time() {
    push_number(current_time);
}

void f_real_time() {
    push_number(get_current_time());
}

void f_uptime() {
    push_number(static_cast<int32_t>(static_cast<uint32_t>(current_time) -
                                     static_cast<uint32_t>(boot_time)));
}

void f_ctime() {
    int t = current_time;
    if (st_num_arg) {
        t = sp->u.number;
        pop_stack();
    }
    copy_and_push_string(time_text(t).c_str());
}

// The host's breakdown of t under the zone in force: 11 elements.
static array* local_time_array(int t) {
    time_t when = t;
    struct tm tm;
    tzset();
    if (!localtime_r(&when, &tm))
        error("localtime() cannot convert the time %d.\n", t);
    array* a = allocate_array(11);   // every element the number 0
    int32_t numbers[11] = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon,
                           tm.tm_year + 1900, tm.tm_wday, tm.tm_yday,
                           static_cast<int32_t>(timezone), 0, tm.tm_isdst};
    for (int i = 0; i < 11; i++)
        a->item[i].u.number = numbers[i];
    const char* name = tzname[daylight ? 1 : 0];
    a->item[9].type = T_STRING;
    a->item[9].subtype = STRING_MALLOC;
    a->item[9].u.string = int_string_copy(name ? name : "");
    return a;
}

void f_localtime() {
    array* a = local_time_array(sp->u.number);
    pop_stack();
    push_refed_array(a);
}

void f_zonetime() {
    const char* zone = sp[-1].u.string;
    int t = sp->u.number;
    check_zone_name(zone);
    zone_setting old = set_timezone(zone);
    std::string text = time_text(t);
    reset_timezone(old);
    pop_2_elems();
    copy_and_push_string(text.c_str());
}

void f_is_daylight_savings_time() {
    const char* zone = sp[-1].u.string;
    time_t when = sp->u.number;
    check_zone_name(zone);
    zone_setting old = set_timezone(zone);
    struct tm tm;
    bool dst = localtime_r(&when, &tm) && tm.tm_isdst > 0;
    reset_timezone(old);
    pop_2_elems();
    push_number(dst ? 1 : 0);
}

void f_random() {
    int n = sp->u.number;
    sp->u.number = n < 1 ? 0 : random_number(n);
}
