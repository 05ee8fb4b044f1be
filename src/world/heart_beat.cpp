// world/heart_beat.cpp - the heart-beat table and its pass.
//
// The table is an array in order of registration.  The pass works by
// index, never by element pointer: a heart beat may add or remove entries
// (growing the array), and removals adjust the pass position so that no
// other entry is skipped or visited twice.
#include "world/heart_beat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/program.h"
#include "base/debug_log.h"
#include "base/fatal.h"
#include "base/limits.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/reset_scan.h"
#include "values/object.h"
#include "world/simulate.h"
#include "base/xalloc.h"

namespace {
// Keeps the array of objects with a heart beat and, on each pass, calls those whose countdown has
// run out. set_heart_beat adds, changes and removes entries, and may be called by LPC code in the
// middle of a pass started by call_heart_beat. The two therefore share heart_beat_index and
// num_hb_to_do, which removal corrects as it closes the gap. An entry and the O_HEART_BEAT flag of
// its object are set and cleared together, so queries can test the flag before searching.
struct heart_beat_entry {
    object* ob;        // no reference: destruction removes the entry
    int16_t ticks;     // passes left until the next call
    int16_t interval;  // passes between calls
};

heart_beat_entry* heart_beats = nullptr;
int num_hb_objs = 0;
int max_heart_beats = 0;
// Position of the running pass; it is back at 0 between passes.
int heart_beat_index = 0;
// Number of leading entries the running pass covers. Zero also means that no pass is running,
// which set_heart_beat relies on.
int num_hb_to_do = 0;
int num_hb_calls = 0;
float perc_hb_probes = 100.0f;
}  // namespace

object* current_heart_beat = nullptr;

static void switch_off_after_error(object* ob) {
    // The failed call may already have removed its own heart beat or destructed the object, and
    // then there is nothing to switch off or report.
    if (!(ob->flags & O_HEART_BEAT) || (ob->flags & O_DESTRUCTED))
        return;
    set_heart_beat(ob, 0);
    debug_message("Heart beat in /%s turned off.\n", ob->name);
    if (ob->interactive) {
        const char* text = "Kestrin driver tells you: You have no heart beat!\n";
        tell_object(ob, text, static_cast<int>(std::strlen(text)));
    }
}

void call_heart_beat() {
    // The length is fixed at the start, so entries appended during the pass wait for the next one.
    num_hb_to_do = num_hb_objs;
    if (num_hb_to_do == 0) {
        current_prog = nullptr;
        current_heart_beat = nullptr;
        look_for_objects_to_swap();
        return;
    }
    num_hb_calls++;
    error_context econ;
    // When no context can be saved the loop is skipped; heart_beat_index is still 0, so the
    // completed share is recorded as 0 percent.
    if (save_context(&econ)) {
        for (heart_beat_index = 0; heart_beat_index < num_hb_to_do; heart_beat_index++) {
            heart_beat_entry* e = &heart_beats[heart_beat_index];
            object* ob = e->ob;
            // With an interval of 3 the count goes 2, 1, 0 over three passes, and the call is made
            // on the third.
            if (--e->ticks > 0)
                continue;
            // The program stores the function index plus one, so 0 means it has no heart_beat
            // function; the call below subtracts the one again.
            if (!ob->prog || !ob->prog->heart_beat_index)
                continue;
            // The countdown is reloaded before the call, so an interval that the heart beat sets
            // for itself is not overwritten. After the call e must not be used, since the array
            // may have moved or shifted.
            e->ticks = e->interval;
            current_heart_beat = ob;
            object* cg = innermost_shadow(ob);
            if (!cg || !(cg->flags & O_ENABLE_COMMANDS))
                cg = nullptr;
            try {
                // Each object gets a full evaluation budget, so the cost of one heart beat is not
                // charged to the next.
                set_eval(max_cost);
                save_command_giver(cg);
                call_direct(ob, ob->prog->heart_beat_index - 1, ORIGIN_DRIVER, 0);
                pop_stack();
                restore_command_giver();
            } catch (const lpc_unwind&) {
                // An error costs only the object that raised it its heart beat: the context is
                // restored, the entry is removed, and the loop goes on with the next entry.
                restore_context(&econ);
                switch_off_after_error(ob);
            }
            current_object = nullptr;
        }
        pop_context(&econ);
    }
    int done = heart_beat_index < num_hb_to_do ? heart_beat_index : num_hb_to_do;
    // Removals during the pass can bring num_hb_to_do down to 0, so the division is guarded and an
    // emptied pass counts as 100 percent.
    perc_hb_probes = num_hb_to_do ? 100.0f * static_cast<float>(done) / static_cast<float>(num_hb_to_do) : 100.0f;
    num_hb_to_do = 0;
    heart_beat_index = 0;
    current_prog = nullptr;
    current_heart_beat = nullptr;
    look_for_objects_to_swap();
}

int set_heart_beat(object* ob, int n) {
    if (ob->flags & O_DESTRUCTED)
        return 0;
    if (n == 0) {
        int i = num_hb_objs - 1;
        while (i >= 0 && heart_beats[i].ob != ob)
            i--;
        if (i < 0)
            return 0;
        if (num_hb_to_do) {
            if (i <= heart_beat_index)
                heart_beat_index--;
            if (i < num_hb_to_do)
                num_hb_to_do--;
        }
        std::memmove(&heart_beats[i], &heart_beats[i + 1],
                     sizeof(heart_beat_entry) * static_cast<size_t>(num_hb_objs - i - 1));
        num_hb_objs--;
        ob->flags &= static_cast<uint16_t>(~O_HEART_BEAT);
        return 1;
    }
    if (ob->flags & O_HEART_BEAT) {
        if (n < 0)
            return 0;
        for (int i = num_hb_objs - 1; i >= 0; i--)
            if (heart_beats[i].ob == ob) {
                heart_beats[i].ticks = heart_beats[i].interval = static_cast<int16_t>(n);
                return 1;
            }
        return 0;
    }
    if (num_hb_objs == max_heart_beats) {
        max_heart_beats += 32;
        void* grown = xrealloc(heart_beats, sizeof(heart_beat_entry) * static_cast<size_t>(max_heart_beats));
        heart_beats = static_cast<heart_beat_entry*>(grown);
    }
    int16_t v = static_cast<int16_t>(n < 0 ? 1 : (n > 32767 ? 32767 : n));
    heart_beats[num_hb_objs++] = heart_beat_entry{ob, v, v};
    ob->flags |= O_HEART_BEAT;
    return 1;
}

// Gives the interval between calls, not the passes left until the next one; 0 means no heart beat.
int query_heart_beat(object* ob) {
    if (!(ob->flags & O_HEART_BEAT))
        return 0;
    for (int i = num_hb_objs - 1; i >= 0; i--)
        if (heart_beats[i].ob == ob)
            return heart_beats[i].interval;
    return 0;
}

int heart_beat_status(std::string* out, int verbose) {
    if (verbose) {
        char buf[160];
        out->append("Heart beat information:\n");
        out->append("-----------------------\n");
        snprintf(buf, sizeof buf, "Number of objects with heart beat: %d, starts: %d\n", num_hb_objs, num_hb_calls);
        out->append(buf);
        snprintf(buf, sizeof buf, "Percentage of HB calls completed last time: %.2f\n",
                 static_cast<double>(perc_hb_probes));
        out->append(buf);
    }
    // The result is the memory reserved for the table, counting unused slots, and is returned
    // whether or not text was asked for.
    return max_heart_beats * static_cast<int>(sizeof(heart_beat_entry));
}

array* get_heart_beats() {
    // Hidden objects are listed only for a caller that is hidden itself or that valid_hide
    // accepts; without a current_object they are left out.
    bool show_hidden = current_object && ((current_object->flags & O_HIDDEN) || valid_hide(current_object));
    int n = 0;
    for (int i = 0; i < num_hb_objs; i++)
        if (show_hidden || !(heart_beats[i].ob->flags & O_HIDDEN))
            n++;
    array* out = allocate_empty_array(n);
    int k = 0;
    for (int i = 0; i < num_hb_objs && k < n; i++) {
        object* ob = heart_beats[i].ob;
        if (!show_hidden && (ob->flags & O_HIDDEN))
            continue;
        out->item[k].type = T_OBJECT;
        out->item[k].subtype = 0;
        out->item[k].u.ob = ob;
        // The array element is a counted holder of the object, unlike the table entry it was
        // copied from.
        add_ref(ob, "heart_beats");
        k++;
    }
    return out;
}
