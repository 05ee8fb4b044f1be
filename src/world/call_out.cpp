// world/call_out.cpp - delayed calls on a 32-slot wheel.
//
// Slot s holds the call_outs due at seconds t with t % 32 == s, in order of
// due time; each entry's delta counts the whole 32-second cycles after the
// entry before it.  Each slot also keeps, for every due time it holds, the
// last entry due then: a new call_out goes in behind the last one due at
// or before its own time without walking the list, so scheduling costs the
// same however many are pending.  Each second of the clock looks at one
// slot.
#include "world/call_out.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "base/debug_log.h"
#include "base/limits.h"
#include "base/clock.h"
#include "values/outbuf.h"
#include "values/svalue_to_string.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "world/heart_beat.h"
#include "values/object.h"
#include "world/simulate.h"

namespace {

struct call_out_entry {
    int delta;               // cycles after the previous entry of the slot
    svalue function;         // a shared string, or a function pointer
    object* ob;              // target of a named function (referenced), else null
    array* args;             // extra arguments, or null
    call_out_entry* next;
    object* command_giver;   // saved this_player() (referenced), or null
    int handle;
    int64_t due;             // the value of current_time it is due at
};

call_out_entry* call_list[CALLOUT_CYCLE_SIZE];
// Per slot: due time -> the last entry of the slot due then.
std::map<int64_t, call_out_entry*> last_due[CALLOUT_CYCLE_SIZE];
call_out_entry* call_list_free = nullptr;
int num_call = 0;
int unique = 0;
call_out_entry* cop = nullptr;   // the call_out being run

call_out_entry* new_entry() {
    if (!call_list_free) {
        call_out_entry* block = new call_out_entry[20];
        for (int i = 0; i < 20; i++) {
            block[i].next = call_list_free;
            call_list_free = &block[i];
        }
        num_call += 20;
    }
    call_out_entry* e = call_list_free;
    call_list_free = e->next;
    e->next = nullptr;
    return e;
}

void free_entry(call_out_entry* e) {
    free_svalue(&e->function);
    e->function = const0u;
    if (e->ob)
        free_object(e->ob, "free_call");
    if (e->args)
        free_array(e->args);
    if (e->command_giver)
        free_object(e->command_giver, "free_call");
    e->ob = e->command_giver = nullptr;
    e->args = nullptr;
    e->next = call_list_free;
    call_list_free = e;
}

// The object a call_out runs in: its target, or its pointer's owner.
object* entry_object(const call_out_entry* e) {
    return e->function.type == T_FUNCTION ? e->function.u.fp->owner : e->ob;
}

bool entry_dead(const call_out_entry* e) {
    object* ob = entry_object(e);
    return !ob || (ob->flags & O_DESTRUCTED);
}

int seconds_left(int slot, int cycles) {
    int now = current_time & (CALLOUT_CYCLE_SIZE - 1);
    int s = slot - now + CALLOUT_CYCLE_SIZE * cycles;
    if (slot < now)
        s += CALLOUT_CYCLE_SIZE;
    return s;
}

// Unlinks *link, carrying its delta over to the entry after it.  `prev`
// is the entry before it, or null at the head of the slot.
call_out_entry* unlink_entry(call_out_entry** link, call_out_entry* prev) {
    call_out_entry* e = *link;
    auto& last = last_due[e->due & (CALLOUT_CYCLE_SIZE - 1)];
    auto it = last.find(e->due);
    if (it != last.end() && it->second == e) {
        if (prev && prev->due == e->due)
            it->second = prev;
        else
            last.erase(it);
    }
    *link = e->next;
    if (e->next)
        e->next->delta += e->delta;
    e->next = nullptr;
    return e;
}

bool same_name(const call_out_entry* e, const char* fun) {
    return e->function.type == T_STRING && std::strcmp(e->function.u.string, fun) == 0;
}

}  // namespace

int new_call_out(object* ob, svalue* fun, int delay, int num_args, svalue* args) {
    if (delay < 0)
        delay = 0;
    // A call_out made by a running call_out never joins the drain that runs
    // it: otherwise one that reschedules itself with no delay would hold
    // the driver in this second forever.
    if (delay == 0 && cop)
        delay = 1;
    call_out_entry* e = new_entry();
    if (fun->type == T_STRING) {
        e->function.type = T_STRING;
        e->function.subtype = STRING_SHARED;
        e->function.u.string = make_shared_string(fun->u.string);
        e->ob = ob;
        add_ref(ob, "call_out");
    } else {
        assign_svalue_no_free(&e->function, fun);
        e->ob = nullptr;
    }
    e->command_giver = command_giver;
    if (command_giver)
        add_ref(command_giver, "new_call_out");
    e->args = nullptr;
    if (num_args > 0) {
        e->args = allocate_empty_array(num_args);
        for (int i = 0; i < num_args; i++)
            assign_svalue_no_free(&e->args->item[i], &args[i]);
    }
    // Only the low bits of the due time matter: add without overflow.
    int slot = static_cast<int>((static_cast<uint32_t>(current_time) + static_cast<uint32_t>(delay)) &
                                (CALLOUT_CYCLE_SIZE - 1));
    int cycles = delay / CALLOUT_CYCLE_SIZE;
    // Behind every entry due at or before the same time, in front of the
    // later ones.
    e->due = static_cast<int64_t>(current_time) + delay;
    auto& last = last_due[slot];
    auto after = last.upper_bound(e->due);
    call_out_entry** link = &call_list[slot];
    if (after != last.begin()) {
        call_out_entry* prev = std::prev(after)->second;
        cycles = static_cast<int>((e->due - prev->due) / CALLOUT_CYCLE_SIZE);
        link = &prev->next;
    }
    last[e->due] = e;
    e->delta = cycles;
    e->next = *link;
    if (e->next)
        e->next->delta -= cycles;
    *link = e;
    // Handles wrap after 2^32 call_outs instead of overflowing; the slot
    // stays in the low bits.
    unique = static_cast<int>(static_cast<uint32_t>(unique) + 1);
    e->handle = static_cast<int>(static_cast<uint32_t>(slot) + CALLOUT_CYCLE_SIZE * static_cast<uint32_t>(unique));
    return e->handle;
}

static void run_entry(call_out_entry* e) {
    object* cg = nullptr;
    if (e->command_giver && !(e->command_giver->flags & O_DESTRUCTED)) {
        cg = e->command_giver;
    } else if (e->function.type == T_STRING) {
        object* inner = innermost_shadow(e->ob);
        if (inner && (inner->flags & O_ENABLE_COMMANDS))
            cg = inner;
    }
    save_command_giver(cg);
    int n = 0;
    if (e->args) {
        n = e->args->size;
        check_stack_room(n);
        for (int i = 0; i < n; i++) {
            svalue* a = &e->args->item[i];
            if (a->type == T_OBJECT && (a->u.ob->flags & O_DESTRUCTED))
                *++sp = const0u;
            else
                assign_svalue_no_free(++sp, a);
        }
    }
    set_eval(max_cost);
    if (e->function.type == T_STRING) {
        if (e->function.u.string[0] == '#')
            error("Illegal function name\n");
        apply(e->function.u.string, e->ob, n, ORIGIN_DRIVER);
    } else {
        call_function_pointer(e->function.u.fp, n);
    }
    restore_command_giver();
}

void call_out(int target) {
    if (cop) {
        free_entry(cop);
        cop = nullptr;
    }
    error_context econ;
    if (!save_context(&econ))
        return;
    for (;;) {
        int slot = current_time & (CALLOUT_CYCLE_SIZE - 1);
        bool stop = false;
        while (call_list[slot] && call_list[slot]->delta == 0) {
            cop = unlink_entry(&call_list[slot], nullptr);
            if (!entry_dead(cop)) {
                try {
                    run_entry(cop);
                } catch (const lpc_unwind&) {
                    restore_context(&econ);
                    const char* msg = last_error_message();
                    if (msg && std::strstr(msg, "Too long evaluation")) {
                        debug_message("Maximum evaluation cost reached while trying to process call_outs\n");
                        stop = true;
                        break;   // cop is freed at the next pass
                    }
                }
            }
            free_entry(cop);
            cop = nullptr;
        }
        if (stop || current_time >= target)
            break;
        if (call_list[slot])
            call_list[slot]->delta--;
        current_time++;
        if (current_time % HEARTBEAT_PASS_SECONDS == 0)
            call_heart_beat();
    }
    pop_context(&econ);
}

// Where a call_out is in its slot's list and the seconds until it runs;
// link is null when there is none.
struct call_out_place {
    call_out_entry** link = nullptr;
    call_out_entry* prev = nullptr;   // the entry before, or null at the head
    int left = -1;
};

// The first entry of slot s that `match` accepts.
template <class Match>
static call_out_place place_in_slot(int s, Match match) {
    int cycles = 0;
    call_out_entry* prev = nullptr;
    for (call_out_entry** link = &call_list[s]; *link; prev = *link, link = &(*link)->next) {
        cycles += (*link)->delta;
        if (match(*link))
            return {link, prev, seconds_left(s, cycles)};
    }
    return {};
}

// The first pending call of fun in ob.
static call_out_place place_by_name(object* ob, const char* fun) {
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++) {
        call_out_place p = place_in_slot(s, [&](call_out_entry* e) { return e->ob == ob && same_name(e, fun); });
        if (p.link)
            return p;
    }
    return {};
}

static call_out_place place_by_handle(int handle) {
    return place_in_slot(handle & (CALLOUT_CYCLE_SIZE - 1), [&](call_out_entry* e) { return e->handle == handle; });
}

// Removes the entry found (if any); its seconds left, or -1.
static int take_call_out(call_out_place p) {
    if (p.link)
        free_entry(unlink_entry(p.link, p.prev));
    return p.left;
}

int remove_call_out(object* ob, const char* fun) {
    if (!ob || !fun)
        return -1;
    return take_call_out(place_by_name(ob, fun));
}

int remove_call_out_by_handle(int handle) { return take_call_out(place_by_handle(handle)); }

int find_call_out(object* ob, const char* fun) {
    if (!ob || !fun)
        return -1;
    return place_by_name(ob, fun).left;
}

int find_call_out_by_handle(int handle) { return place_by_handle(handle).left; }

void remove_all_call_out(object* ob) {
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++) {
        call_out_entry** link = &call_list[s];
        call_out_entry* prev = nullptr;
        while (*link) {
            call_out_entry* e = *link;
            bool drop = (ob && (e->ob == ob || (e->function.type == T_FUNCTION && e->function.u.fp->owner == ob))) ||
                        (e->function.type == T_FUNCTION && !e->function.u.fp->owner) || entry_dead(e);
            if (drop) {
                free_entry(unlink_entry(link, prev));
            } else {
                prev = e;
                link = &e->next;
            }
        }
    }
}

void reclaim_call_outs() {
    remove_all_call_out(nullptr);
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++)
        for (call_out_entry* e = call_list[s]; e; e = e->next)
            if (e->command_giver && (e->command_giver->flags & O_DESTRUCTED)) {
                free_object(e->command_giver, "reclaim_call_outs");
                e->command_giver = nullptr;
            }
}

array* get_all_call_outs() {
    int n = 0;
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++)
        for (call_out_entry* e = call_list[s]; e; e = e->next)
            if (!entry_dead(e))
                n++;
    array* out = allocate_empty_array(n);
    int i = 0;
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++) {
        int cycles = 0;
        for (call_out_entry* e = call_list[s]; e; e = e->next) {
            cycles += e->delta;
            if (entry_dead(e))
                continue;
            array* v = allocate_empty_array(3);
            object* ob = entry_object(e);
            v->item[0].type = T_OBJECT;
            v->item[0].subtype = 0;
            v->item[0].u.ob = ob;
            add_ref(ob, "call_out_info");
            if (e->function.type == T_STRING) {
                assign_svalue_no_free(&v->item[1], &e->function);
            } else {
                outbuffer_t buf;
                outbuf_zero(&buf);
                svalue_to_string(&e->function, &buf, 0, 0, 0);
                v->item[1].type = T_STRING;
                v->item[1].subtype = STRING_MALLOC;
                v->item[1].u.string = int_string_copy(outbuf_text(&buf));
                outbuf_free(&buf);
            }
            v->item[2].type = T_NUMBER;
            v->item[2].subtype = 0;
            v->item[2].u.number = seconds_left(s, cycles);
            out->item[i].type = T_ARRAY;
            out->item[i].subtype = 0;
            out->item[i].u.arr = v;
            i++;
        }
    }
    return out;
}

int print_call_out_usage(std::string* out, int verbose) {
    int queued = 0;
    for (int s = 0; s < CALLOUT_CYCLE_SIZE; s++)
        for (call_out_entry* e = call_list[s]; e; e = e->next)
            queued++;
    char buf[160];
    int bytes = num_call * 28;
    if (verbose > 0) {
        out->append("Call out information:\n");
        out->append("---------------------\n");
        snprintf(buf, sizeof buf, "Number of allocated call outs: %8d, %8d bytes\n", num_call, bytes);
        out->append(buf);
        snprintf(buf, sizeof buf, "Current length: %d\n", queued);
        out->append(buf);
    } else if (verbose != -1) {
        snprintf(buf, sizeof buf, "call out:\t\t\t%8d %8d (current length %d)\n", num_call, bytes, queued);
        out->append(buf);
    }
    return bytes;
}
