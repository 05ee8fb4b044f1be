// efuns/driver_status.cpp - the status reports of the driver: one object
// or program in detail (debug_info), every object (dumpallobj), memory
// estimates and summaries, the driver-wide status texts, network counters
// and the configuration slots.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "values/program.h"
#include "base/rc.h"
#include "values/config_item.h"
#include "base/xalloc.h"
#include "vm/efun_table.h"
#include "efuns/memory_estimate.h"
#include "values/outbuf.h"
#include "values/svalue_to_string.h"
#include "net/add_action.h"
#include "net/comm.h"
#include "net/sockets.h"
#include "values/stack.h"
#include "vm/error.h"
#include "vm/interpret.h"
#include "world/call_out.h"
#include "world/heart_beat.h"
#include "world/master.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simulate.h"


// Builds the driver's status reports out of live counters, the object list and report functions of
// other modules. Text gathers in a report_buffer, and return_text then swaps the efun's arguments
// for a copy of it. The report functions both append text and return a byte figure, so one
// function serves the printed status and the plain sums. Byte sums are kept in 64 bits and pass
// through clip on their way to an LPC number or a %d, so 3000000000 shows as 2147483647 instead of
// wrapping. Result mappings are pushed before they are filled, which leaves the stack as their
// owner.
static int32_t clip(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// An output buffer released however the efun ends.
struct report_buffer {
    outbuffer_t out;
    // Zeroed at once, so the destructor has a valid buffer to free even when nothing was ever
    // added.
    report_buffer() { outbuf_zero(&out); }
    ~report_buffer() { outbuf_free(&out); }
    // A copy would hand one buffer to two destructors, so copying is ruled out.
    report_buffer(const report_buffer&) = delete;
    report_buffer& operator=(const report_buffer&) = delete;
};

// Replaces the n arguments by a copy of the text.
static void return_text(const char* text, int n) {
    // The arguments go before the text is copied, so text must not point into them; the callers
    // pass a report_buffer's text, which outlives this call.
    pop_n_elems(n);
    copy_and_push_string(text);
}

// ---------------------------------------------------------------------------
// debug_info

static const char* truth(const object* ob, uint16_t flag) {
    return (ob->flags & flag) ? "TRUE" : "FALSE";
}

static void object_flags_report(outbuffer_t* out, object* ob) {
    outbuf_addv(out, "O_HEART_BEAT      : %s\n", truth(ob, O_HEART_BEAT));
    outbuf_addv(out, "O_IS_WIZARD       : %s\n", truth(ob, O_IS_WIZARD));
    outbuf_addv(out, "O_ENABLE_COMMANDS : %s\n", truth(ob, O_ENABLE_COMMANDS));
    outbuf_addv(out, "O_CLONE           : %s\n", truth(ob, O_CLONE));
    outbuf_addv(out, "O_VIRTUAL         : %s\n", truth(ob, O_VIRTUAL));
    outbuf_addv(out, "O_DESTRUCTED      : %s\n", truth(ob, O_DESTRUCTED));
    outbuf_addv(out, "O_ONCE_INTERACTIVE: %s\n", truth(ob, O_ONCE_INTERACTIVE));
    outbuf_addv(out, "O_RESET_STATE     : %s\n", truth(ob, O_RESET_STATE));
    outbuf_addv(out, "O_WILL_CLEAN_UP   : %s\n", truth(ob, O_WILL_CLEAN_UP));
    outbuf_addv(out, "O_WILL_RESET: %s\n", truth(ob, O_WILL_RESET));
    outbuf_addv(out, "total light : %d\n", ob->total_light);
    outbuf_addv(out, "next_reset  : %d\n", ob->next_reset);
    outbuf_addv(out, "time_of_ref : %d\n", ob->time_of_ref);
    outbuf_addv(out, "ref         : %d\n", ob->ref);
    outbuf_addv(out, "name        : '/%s'\n", ob->name);
    outbuf_addv(out, "next_all    : OBJ(/%s)\n", ob->next_all ? ob->next_all->name : "NULL");
    if (obj_list == ob)
        outbuf_add(out, "This object is the head of the object list.\n");
    // The list has links in one direction only, so the predecessor is found by walking from the
    // head. The number printed is the predecessor's, counted from 1: in a list A, B, C, asking
    // about C prints B and 2. The head has no predecessor and gets neither line.
    int position = 1;
    for (object* o = obj_list; o; o = o->next_all, position++)
        if (o->next_all == ob) {
            outbuf_addv(out, "Previous object in object list: OBJ(/%s)\n", o->name);
            outbuf_addv(out, "position in object list:%d\n", position);
        }
}

// The bracketed figures are the count times a constant written in the line, not sizes read from
// the program: 5 own variables print as "5 (30)". The casts to int match %d, since variadic
// arguments are not converted to the format.
static void program_report(outbuffer_t* out, const program* p) {
    outbuf_addv(out, "program ref's %d\n", static_cast<int>(p->ref_count));
    outbuf_addv(out, "Name /%s\n", p->file_name);
    outbuf_addv(out, "program size %d\n", p->code_size);
    int indexes = static_cast<int>(num_function_indexes(p));
    outbuf_addv(out, "function flags table %d (%d) \n", indexes, indexes * 2);
    outbuf_addv(out, "compiler function table %d (%d) \n", p->num_own_functions, p->num_own_functions * 24);
    outbuf_addv(out, "num strings %d\n", p->num_strings);
    outbuf_addv(out, "num vars %d (%d)\n", p->num_own_vars, p->num_own_vars * 6);
    outbuf_addv(out, "num inherits %d (%d)\n", p->num_inherits, p->num_inherits * 12);
    outbuf_addv(out, "total size %d\n", static_cast<int>(p->total_size));
}

// Printing a value may run LPC code (the master names objects), which
// could change or free the object's variables: the values are copied into
// an array on the stack first and printed from there.
static void variables_report(outbuffer_t* out, object* ob) {
    const program* p = ob->prog;
    // An object without a program counts as having no variables, so both loops are skipped and p
    // is never followed.
    int n = p ? p->num_vars_total : 0;
    array* held = allocate_array(n);
    // The stack now owns the array, so an error raised while printing frees it during the unwind.
    push_refed_array(held);
    std::vector<char*> names(static_cast<size_t>(n));
    // The names are held by reference too, because LPC code run while printing could free the
    // program they belong to. Declared after the vector, release is destroyed before it, on a
    // normal end as well as on an error; variables without a name left a null, which is skipped.
    struct name_release {
        std::vector<char*>* names;
        ~name_release() {
            for (char* s : *names)
                if (s)
                    free_string(s);
        }
    } release{&names};
    for (int i = 0; i < n; i++) {
        char* name = variable_name(p, static_cast<unsigned>(i));
        names[static_cast<size_t>(i)] = name ? ref_string(name) : nullptr;
        // The slots of the new array hold nothing to release, hence the form that does not free
        // the old value.
        assign_svalue_no_free(&held->item[i], &ob->variables[i]);
    }
    // From here on only held and names are read, never ob or p, as either may have changed after
    // the first svalue_to_string.
    for (int i = 0; i < n; i++) {
        outbuf_add(out, names[static_cast<size_t>(i)] ? names[static_cast<size_t>(i)] : "");
        outbuf_add(out, ": ");
        svalue_to_string(&held->item[i], out, 2, 0, 1);
        outbuf_add(out, "\n");
    }
    // Frees the copies and brings the two efun arguments back to the top, where return_text
    // expects to pop exactly two.
    pop_stack();
}

void f_debug_info() {
    // The mode lies below the object on the stack. Both stay there until return_text pops them.
    int mode = sp[-1].u.number;
    object* ob = sp->u.ob;
    report_buffer r;
    switch (mode) {
    case 0:
        object_flags_report(&r.out, ob);
        break;
    // An object without a program yields an empty text here, not an error.
    case 1:
        if (ob->prog)
            program_report(&r.out, ob->prog);
        break;
    case 2:
        variables_report(&r.out, ob);
        break;
    default:
        bad_arg(1, EFUN_debug_info);
    }
    return_text(outbuf_text(&r.out), 2);
}

// ---------------------------------------------------------------------------
// dumpallobj, memory_info, memory_summary

// The bytes an object costs: its variables, its program unless a clone
// shares it with its blueprint, and the record.
static int64_t object_bytes(const object* ob) {
    int64_t prog_bytes = 0;
    // A clone is charged for the program only when it holds the last reference; any other object
    // is always charged. For a blueprint and three clones of a 5000-byte program, the four results
    // together contain the 5000 once.
    if (ob->prog && !((ob->flags & O_CLONE) && ob->prog->ref_count > 1))
        prog_bytes = ob->prog->total_size;
    return data_size(ob) + prog_bytes + 96;
}

// Closes the dump on every way out, including an error raised in the middle; the null test covers
// a failed fopen.
struct file_closer {
    FILE* f;
    ~file_closer() {
        if (f)
            std::fclose(f);
    }
};

void f_dumpallobj() {
    const char* given = st_num_arg ? sp->u.string : "/OBJ_DUMP";
    // A private copy, so the name does not depend on the stack value while the master is asked.
    std::string name = given;
    const char* checked = check_valid_path(name.c_str(), current_object, "dumpallobj", 1);
    // The format supplies the leading slash, so one already in the name is skipped: both "/x" and
    // "x" are reported as '/x'.
    if (!checked)
        error("Invalid path '/%s' for writing.\n", name[0] == '/' ? name.c_str() + 1 : name.c_str());
    // Copied because valid_hide can run LPC code before the path is used, and the returned pointer
    // is not owned here.
    std::string path = checked;
    // asked once, before the walk: the master may run LPC code
    bool show_hidden = current_object && ((current_object->flags & O_HIDDEN) || valid_hide(current_object));
    // Mode "w" empties an existing file, so the opening waits until both questions to the master
    // are answered; a refused path leaves the old dump as it was.
    file_closer fc{std::fopen(path.c_str(), "w")};
    if (!fc.f)
        error("Unable to open '/%s' for writing.\n", path.c_str());
    // no LPC code runs from here to the end of the walk
    for (object* ob = obj_list; ob; ob = ob->next_all) {
        // Hidden objects are left out without a notice unless the caller is hidden itself or
        // valid_hide allows it.
        if ((ob->flags & O_HIDDEN) && !show_hidden)
            continue;
        std::fprintf(fc.f, "%-20s %ld ref %2d %s %s (%d)\n", ob->name, static_cast<long>(object_bytes(ob)),
                     ob->ref, (ob->flags & O_HEART_BEAT) ? "HB" : "  ",
                     ob->environment ? ob->environment->name : "--", 0);
    }
    pop_n_elems(st_num_arg);
}

// The byte figure of a status report asked for a figure only.
static int64_t report_figure(int (*report)(std::string*, int)) {
    std::string discard;
    // The reports need a string to write to even when asked with -1 for the figure alone, so
    // whatever they add is dropped.
    return report(&discard, -1);
}

// Adds up the same terms as the total in short_status. A term or factor changed in one has to
// change in the other, or memory_info() and mud_status() drift apart.
static int64_t driver_bytes() {
    // The cast comes before the multiplication so that the product is formed in 64 bits: 400000 *
    // 6348 is 2539200000, already too large for a 32-bit int.
    int64_t total = static_cast<int64_t>(num_user) * 6348 + static_cast<int64_t>(tot_alloc_sentence) * 20 +
                    total_prog_block_size + total_array_size + total_mapping_size + tot_alloc_object_size;
    total += report_figure(show_otable_status) + report_figure(heart_beat_status) +
             report_figure(add_string_status) + report_figure(print_call_out_usage);
    if (reserved_area)
        total += reserved_size;
    return total;
}

void f_memory_info() {
    if (st_num_arg == 0) {
        push_number(clip(driver_bytes()));
        return;
    }
    if (sp->type != T_OBJECT)
        bad_argument(sp, T_OBJECT, 1, EFUN_memory_info);
    // Worked out before the pop, which may drop the last reference to the object.
    int64_t n = object_bytes(sp->u.ob);
    pop_stack();
    push_number(clip(n));
}

// Adds the share of each variable of ob to the entry of its name in the
// mapping of its program, inherited variables first.
static void add_variable_shares(mapping* by_name, const object* ob) {
    const program* p = ob->prog;
    for (unsigned i = 0; i < p->num_vars_total; i++) {
        char* name = variable_name(p, i);
        if (!name)
            continue;
        svalue key = {T_STRING, STRING_SHARED, {.string = name}};
        svalue* slot = find_for_insert(by_name, &key, 0);
        // An entry that does not hold a number yet counts as 0. The sum is formed in 64 bits and
        // clipped on storing, so an entry that reaches 2147483647 stays there instead of turning
        // negative.
        int64_t sum = (slot->type == T_NUMBER ? slot->u.number : 0) + memory_share(&ob->variables[i]);
        slot->type = T_NUMBER;
        slot->subtype = 0;
        // Clearing the pointer member first leaves no stale bytes in the part of the union that
        // the narrower number does not cover.
        slot->u.ptr = nullptr;
        slot->u.number = clip(sum);
    }
}

void f_memory_summary() {
    mapping* result = allocate_mapping(8);
    push_refed_mapping(result);   // freed by the unwind should a mapping fill up
    for (object* ob = obj_list; ob; ob = ob->next_all) {
        // add_variable_shares follows ob->prog, and the file name is the key, so an object lacking
        // either is passed over.
        if (!ob->prog || !ob->prog->file_name)
            continue;
        svalue key = {T_STRING, STRING_SHARED, {.string = ob->prog->file_name}};
        svalue* entry = find_for_insert(result, &key, 0);
        // The first object of a program file creates the inner mapping and later ones find it. Two
        // clones whose variable x has a share of 16 each end with 32 under x. The inner mapping
        // belongs to result and is released along with it.
        if (entry->type != T_MAPPING) {
            entry->type = T_MAPPING;
            entry->subtype = 0;
            entry->u.map = allocate_mapping(8);
        }
        add_variable_shares(entry->u.map, ob);
    }
}

// ---------------------------------------------------------------------------
// mud_status, malloc_status, network_stats

static void add_report(outbuffer_t* out, int (*report)(std::string*, int), int verbose, int64_t* total) {
    std::string text;
    int64_t bytes = report(&text, verbose);
    // The verbose status passes null, as it prints no total.
    if (total)
        *total += bytes;
    outbuf_add(out, text.c_str());
}

// Creates and removes a file in the working directory.  An existing file
// of that name is left alone (and the test counts as failed), so that the
// test can never remove a file it did not make.
static void open_file_test(outbuffer_t* out) {
    const char* name = ".tarvo_test_file";
    // O_EXCL together with O_CREAT makes open fail when the name is taken, so reaching the unlink
    // below proves that this call made the file.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        outbuf_addv(out, "Open file test failed: %s\n", std::strerror(errno));
        return;
    }
    close(fd);
    unlink(name);
    outbuf_add(out, "Open-file-test succeeded.\n");
}

static void verbose_status(outbuffer_t* out) {
    open_file_test(out);
    char cwd[1024];
    // getcwd fails when, for instance, the path does not fit in the 1024 bytes; the report then
    // carries on with a placeholder.
    if (!getcwd(cwd, sizeof cwd))
        std::strcpy(cwd, "(unknown)");
    outbuf_addv(out, "current working directory: %s\n\n", cwd);
    outbuf_add(out, "add_message statistics\n");
    outbuf_add(out, "------------------------------\n");
    // Before the first packet the average is given as 0, avoiding a division by zero. The cast
    // keeps the fraction: 1500 bytes in 8 packets give 187.5.
    double average = inet_packets ? static_cast<double>(inet_volume) / inet_packets : 0.0;
    outbuf_addv(out, "Calls to add_message: %d   Packets: %d   Average packet size: %f\n\n", add_message_calls,
                inet_packets, average);
    char living[512];
    stat_living_objects(living, sizeof living);
    outbuf_add(out, living);
    add_report(out, show_otable_status, 1, nullptr);
    outbuf_add(out, "\n");
    add_report(out, heart_beat_status, 1, nullptr);
    outbuf_add(out, "\n");
    add_report(out, add_string_status, 1, nullptr);
    outbuf_add(out, "\n");
    add_report(out, print_call_out_usage, 1, nullptr);
}

static void short_status(outbuffer_t* out) {
    int64_t total = 0;
    // Prints clipped figures but adds the full byte count, so a clipped row does not distort the
    // total. Each fmt needs exactly two int conversions, count first and bytes second.
    auto line = [&](const char* fmt, int64_t count, int64_t bytes) {
        outbuf_addv(out, fmt, clip(count), clip(bytes));
        total += bytes;
    };
    line("Sentences:\t\t\t%8d %8d\n", tot_alloc_sentence, static_cast<int64_t>(tot_alloc_sentence) * 20);
    line("Objects:\t\t\t%8d %8d\n", tot_alloc_object, tot_alloc_object_size);
    line("Prog blocks:\t\t\t%8d %8d\n", total_num_prog_blocks, total_prog_block_size);
    line("Arrays:\t\t\t\t%8d %8d\n", num_arrays, total_array_size);
    line("Mappings:\t\t\t%8d %8d\n", num_mappings, total_mapping_size);
    // Printed outside line() because it is only a count and adds no bytes to the total.
    outbuf_addv(out, "Mappings(nodes):\t\t%8d\n", total_mapping_nodes);
    line("Interactives:\t\t\t%8d %8d\n", num_user, static_cast<int64_t>(num_user) * 6348);
    add_report(out, show_otable_status, 0, &total);
    add_report(out, heart_beat_status, 0, &total);
    add_report(out, add_string_status, 0, &total);
    add_report(out, print_call_out_usage, 0, &total);
    // The reserved area enters the total without a row of its own, so the rows above can add up to
    // less than the total shown.
    if (reserved_area)
        total += reserved_size;
    outbuf_add(out, "\t\t\t\t\t --------\n");
    outbuf_addv(out, "Total:\t\t\t\t\t %8d\n", clip(total));
}

void f_mud_status() {
    // Any nonzero argument selects the verbose form, which replaces the table of totals and does
    // not extend it.
    int verbose = sp->u.number;
    report_buffer r;
    if (verbose)
        verbose_status(&r.out);
    else
        short_status(&r.out);
    return_text(outbuf_text(&r.out), 1);
}

void f_malloc_status() {
    copy_and_push_string("Using system malloc.\n");
}

void f_network_stats() {
    int ports = 0;
    // A port number of 0 marks an unused entry of the table; the loop that fills the mapping skips
    // the same entries.
    for (const port_def& p : external_port)
        if (p.port)
            ports++;
    // Sized for the eight driver-wide pairs below plus four for each port in use, so two ports ask
    // for 16. A pair added below should be counted here.
    mapping* m = allocate_mapping(8 + 4 * ports);
    push_refed_mapping(m);
    add_mapping_pair(m, "incoming packets total", inet_in_packets);
    add_mapping_pair(m, "incoming volume total", inet_in_volume);
    add_mapping_pair(m, "outgoing packets total", inet_out_packets);
    add_mapping_pair(m, "outgoing volume total", inet_out_volume);
    add_mapping_pair(m, "incoming packets sockets", inet_socket_in_packets);
    add_mapping_pair(m, "incoming volume sockets", inet_socket_in_volume);
    add_mapping_pair(m, "outgoing packets sockets", inet_socket_out_packets);
    add_mapping_pair(m, "outgoing volume sockets", inet_socket_out_volume);
    for (const port_def& p : external_port) {
        if (!p.port)
            continue;
        // One buffer serves four keys in turn, so add_mapping_pair has to take its own copy of the
        // text. The longest key needs 22 characters, at most 11 for the number and the zero byte,
        // 34 in all.
        char key[64];
        std::snprintf(key, sizeof key, "incoming packets port %d", p.port);
        add_mapping_pair(m, key, p.in_packets);
        std::snprintf(key, sizeof key, "incoming volume port %d", p.port);
        add_mapping_pair(m, key, p.in_volume);
        std::snprintf(key, sizeof key, "outgoing packets port %d", p.port);
        add_mapping_pair(m, key, p.out_packets);
        std::snprintf(key, sizeof key, "outgoing volume port %d", p.port);
        add_mapping_pair(m, key, p.out_volume);
    }
}

// ---------------------------------------------------------------------------
// get_config

void f_get_config() {
    // A separate result keeps the argument at sp intact while it is being read, and still valid
    // for the unwind if the lookup fails.
    svalue result;
    if (!get_config_item(&result, sp))
        error("Bad argument to get_config()\n");
    *sp = result;   // the argument was a number: nothing to free
}
