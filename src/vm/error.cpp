// vm/error.cpp - raising errors, error contexts, catch, traces.
//
// The unwind is a C++ throw of lpc_unwind: a longjmp over frames with
// destructors is undefined behaviour, a throw is not, and the sanitizers
// follow it.  The type is caught only where an error context is saved
// (do_catch, safe_apply, the trace printer, the master-handler call, and
// the top-level callers), so every handler restores exactly the context it
// saved.  The evaluation-cost abort cannot be stopped: each catch that
// receives it raises a new error at once, until the top level is reached.
#include "vm/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/program.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "vm/efun_table.h"
#include "values/outbuf.h"
#include "values/svalue_to_string.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "vm/function.h"
#include "vm/interpret.h"
#include "vm/world_hooks.h"
#include "values/object.h"
#include "base/assert.h"

error_context* current_error_context = nullptr;
int num_error = 0;
int num_mudlib_error = 0;
svalue catch_value = {T_NUMBER, 0, {.number = 0}};

// 2048 bytes: the "*", at most 2046 characters of text and the zero.
static char error_text[2048];

const char* last_error_message() { return error_text; }

void error_needs_free(char* s) {
    char text[sizeof error_text];
    text[0] = '*';
    snprintf(text + 1, sizeof text - 1, "%s", s);
    free_malloced_string(s);
    error_handler(text);
}

// ---------------------------------------------------------------------------
// Contexts.

// Not inlined: callers keep econ on their own stack and pop it before
// returning, which the compiler cannot see across an inlined body.
[[gnu::noinline]] bool save_context(error_context* econ) {
    if (csp >= &control_stack[CONTROL_STACK_SIZE - 1])
        return false;
    econ->saved_csp = csp;
    econ->saved_sp = sp;
    econ->saved_command_giver_level = vm_world.command_giver_depth();
    econ->previous_context = current_error_context;
    current_error_context = econ;
    return true;
}

void pop_context(error_context* econ) {
    // Contexts nest exactly as the try blocks that save them.
    LPC_ASSERT(current_error_context == econ);
    current_error_context = econ->previous_context;
}

void restore_context(error_context* econ) {
    vm_world.unwind_command_givers(econ->saved_command_giver_level);
    control_frame* first = econ->saved_csp + 1;
    if (csp >= first) {
        // Frames above the first one go without time accounting; the first
        // is popped normally, which restores every register.  Its own
        // program is the one saved by the frame above it, when there is one.
        if (csp > first)
            current_prog = first[1].saved_prog;
        csp = first;
        pop_control_stack();
    }
    num_varargs = 0;
    if (sp > econ->saved_sp)
        pop_n_elems(static_cast<int>(sp - econ->saved_sp));
}

// Names for messages: a record being built may have none yet.
static const char* prog_name(const program* p) { return p && p->file_name ? p->file_name : ""; }
static const char* ob_name(const object* o) { return o && o->name ? o->name : ""; }

// A context belongs to a catch when the frame pushed right after it was
// saved is a catch frame.
static bool context_is_catch(const error_context* econ) {
    const control_frame* f = econ->saved_csp + 1;
    return f <= csp && (f->kind & FRAME_MASK) == FRAME_CATCH;
}

[[noreturn]] static void jump_to_context() {
    if (!current_error_context)   // a context popped while its error was reported
        fatal("LONGJMP failed or no error context for error.\n");
    throw lpc_unwind{};
}

void throw_error() {
    if (current_error_context && context_is_catch(current_error_context))
        throw lpc_unwind{};
    error("Throw with no catch.\n");
}

void do_catch(uint8_t* body, uint8_t* after) {
    error_context econ;
    if (!save_context(&econ))
        error("Can't catch too deep recursion error.\n");
    pc = after;   // the catch frame's return_pc: execution goes on there
    try {
        push_control_stack(FRAME_CATCH);
    } catch (const lpc_unwind&) {
        pop_context(&econ);
        throw;
    }
    csp->frame_size = csp > control_stack ? csp[-1].frame_size : 0;
    free_svalue(&catch_value);
    catch_value = const1;
    try {
        eval_instruction(body);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
        pop_context(&econ);
        check_stack_room(1);
        *++sp = catch_value;   // its reference passes to the stack
        catch_value = const1;
        if (max_eval_error)
            error("Can't catch eval cost too big error.\n");
        return;
    }
    pop_context(&econ);
}

// ---------------------------------------------------------------------------
// Reporting.

static void copy_into_catch_value(const char* message) {
    free_svalue(&catch_value);
    catch_value.type = T_STRING;
    catch_value.subtype = STRING_MALLOC;
    catch_value.u.string = int_string_copy_n(message, strlen(message));
}

static void error_in_error_handler(const char* message) {
    char prefix[sizeof error_text + 32];
    snprintf(prefix, sizeof prefix, "Error in error handler: %s", message + 1);
    debug_message_with_location(prefix);
    dump_trace(0);
    num_mudlib_error = 0;
}

// The location line in a buffer, for the debug log and the command giver.
static void format_location(char* buf, size_t size, const char* prefix) {
    if (!current_object)
        snprintf(buf, size, "%sprogram: (none), object: (none), file: (none)\n", prefix);
    else if (!current_prog)
        snprintf(buf, size, "%sprogram: (none), object: /%s, file: (none)\n", prefix, ob_name(current_object));
    else
        snprintf(buf, size, "%sprogram: /%s, object: /%s, file: %s\n", prefix, prog_name(current_prog),
                 ob_name(current_object), get_line_number(pc, current_prog));
}

static void tell(object* ob, const char* text) {
    vm_world.tell_object(ob, text, static_cast<int>(strlen(text)));
}

// A recursion or stack overflow cannot be handed to the master: the driver
// reports it itself, to the debug log and to the user whose command it was,
// and switches off a heart beat that caused it.
static void report_without_master(const char* msg) {
    debug_message_with_location(msg + 1);
    char hb_name[512] = "";
    if (const char* hb = dump_trace(1))
        snprintf(hb_name, sizeof hb_name, "%s", hb);
    object* hb_ob = hb_name[0] ? vm_world.find_object2(hb_name) : nullptr;
    char text[sizeof error_text + 600];
    if (hb_name[0] && !hb_ob) {
        snprintf(text, sizeof text, "error when executing program in destroyed object /%s\n", hb_name);
        if (command_giver)
            tell(command_giver, text);
        debug_message("%s", text);
    }
    if (command_giver && command_giver->interactive) {
        const char* deflt = config_str[CFG_DEFAULT_ERROR_MESSAGE];
        if ((command_giver->flags & O_IS_WIZARD) || !deflt || !*deflt)
            format_location(text, sizeof text, msg + 1);
        else
            snprintf(text, sizeof text, "%s\n", deflt);
        tell(command_giver, text);
    }
    if (hb_ob) {
        vm_world.set_heart_beat(hb_ob, 0);
        debug_message("Heart beat in /%s turned off.\n", ob_name(hb_ob));
        if (hb_ob->interactive)
            tell(hb_ob, "Kestrin driver tells you: You have no heart beat!\n");
    }
}

void error_handler(const char* message) {
    // The message may live in a buffer a later error reuses.
    char msg[sizeof error_text];
    snprintf(msg, sizeof msg, "%s", message);
    memcpy(error_text, msg, sizeof error_text);

    // Every error lifts the destruct restriction and ends nested loads.
    restrict_destruct = nullptr;
    num_objects_this_thread = 0;

    // Outside every error context (code of the lower layers run on its
    // own, before the machine is entered) there is nobody to report to and
    // no frame to cut back: the error is only thrown to the caller.
    if (!current_error_context)
        throw lpc_unwind{};

    if (current_error_context && context_is_catch(current_error_context)) {
        if (num_mudlib_error) {
            error_in_error_handler(msg);
        } else if (!too_deep_error) {
            num_mudlib_error = 1;
            if (max_eval_error)
                outoftime = 0;
            mudlib_error_handler(msg, 1);
            num_mudlib_error = 0;
        }
        if (max_eval_error)
            outoftime = 1;
        // The catch has dealt with an overflow: later errors must reach
        // the master's handler again.
        too_deep_error = 0;
        copy_into_catch_value(msg);
        memcpy(error_text, msg, sizeof error_text);   // an error in the handler wrote over it
        throw lpc_unwind{};
    }

    if (num_error > 0) {
        debug_message("Error '%s' while trying to print error trace -- trace suppressed.\n", msg);
        too_deep_error = 0;
        max_eval_error = 0;
        jump_to_context();
    }
    num_error++;
    if (too_deep_error) {
        report_without_master(msg);
    } else if (num_mudlib_error) {
        error_in_error_handler(msg);
    } else {
        num_mudlib_error = 1;
        outoftime = 0;
        mudlib_error_handler(msg, 0);
        num_mudlib_error = 0;
        if (max_eval_error)
            outoftime = 1;
    }
    num_error--;
    too_deep_error = 0;
    max_eval_error = 0;
    memcpy(error_text, msg, sizeof error_text);   // an error in the handler wrote over it
    jump_to_context();
}

void debug_message_with_location(const char* prefix) {
    char line[sizeof error_text + 600];
    format_location(line, sizeof line, prefix);
    debug_message("%s", line);
}

static void no_error_handler(const char* message) {
    char prefix[sizeof error_text + 32];
    snprintf(prefix, sizeof prefix, "No error handler for error: %s", message + 1);
    debug_message_with_location(prefix);
    dump_trace(0);
}

void mudlib_error_handler(const char* message, int caught) {
    mapping* m = allocate_mapping(6);
    push_refed_mapping(m);   // held by the stack while it is built
    add_mapping_string(m, "error", message);
    if (current_prog)
        add_mapping_malloced_string(m, "program", add_slash(prog_name(current_prog)));
    if (current_object)
        add_mapping_object(m, "object", current_object);
    array* trace = get_svalue_trace();
    add_mapping_array(m, "trace", trace);
    free_array(trace);
    const char* file = nullptr;
    int line = 0;
    get_line_number_info(&file, &line);
    if (file)
        add_mapping_malloced_string(m, "file", add_slash(file));
    add_mapping_pair(m, "line", line);
    if (caught)
        push_number(1);
    int nargs = caught ? 2 : 1;

    if (!master_ob || (master_ob->flags & O_DESTRUCTED)) {
        pop_n_elems(nargs);
        no_error_handler(message);
        return;
    }
    // The handler runs under its own context: an error inside it is
    // reported as such and the original error goes on where it was going.
    int saved_too_deep = too_deep_error, saved_max_eval = max_eval_error;
    error_context econ;
    if (!save_context(&econ)) {
        pop_n_elems(nargs);
        no_error_handler(message);
        return;
    }
    try {
        svalue* r = apply("error_handler", master_ob, nargs, ORIGIN_DRIVER);
        if (!r)
            no_error_handler(message);
        else if (r->type == T_STRING)
            debug_message("%s", r->u.string);
    } catch (const lpc_unwind&) {
        restore_context(&econ);
    }
    pop_context(&econ);
    too_deep_error = saved_too_deep;
    max_eval_error = saved_max_eval;
}

// ---------------------------------------------------------------------------
// Line numbers.

const char* get_line_number(const uint8_t* address, const program* progp) {
    static char buf[256];
    if (!progp)
        return "(no program)";
    if (progp == fake_prog)
        return "";
    if (!progp->line_table)
        return "(no line numbers)";
    unsigned offset = address && address >= progp->code ? static_cast<unsigned>(address - progp->code) : 0;
    int abs_line = program_offset_to_line(progp, offset);
    int file_index = -1, line = abs_line;
    const char* file = prog_name(progp);
    if (program_line_to_file(progp, abs_line, &file_index, &line) && file_index >= 0 &&
        file_index < progp->num_strings && progp->strings[file_index])
        file = progp->strings[file_index];
    snprintf(buf, sizeof buf, "/%s:%d", file, line);
    return buf;
}

void get_line_number_info(const char** file, int* line) {
    *file = nullptr;
    *line = 0;
    if (!current_prog || current_prog == fake_prog)
        return;
    *file = prog_name(current_prog);
    if (!current_prog->line_table)
        return;
    unsigned offset = pc && pc >= current_prog->code ? static_cast<unsigned>(pc - current_prog->code) : 0;
    int abs_line = program_offset_to_line(current_prog, offset);
    int file_index = -1, l = abs_line;
    if (program_line_to_file(current_prog, abs_line, &file_index, &l) && file_index >= 0 &&
        file_index < current_prog->num_strings && current_prog->strings[file_index])
        *file = current_prog->strings[file_index];
    *line = l;
}

// ---------------------------------------------------------------------------
// Traces.

// What one frame was running: for frames below the top the registers the
// frame above saved, for the top the current ones.
struct frame_view {
    const control_frame* frame;
    program* prog;
    object* ob;
    const uint8_t* pc;
    svalue* fp;
};

static frame_view view_of(const control_frame* f) {
    if (f == csp)
        return {f, current_prog, current_object, pc, fp};
    return {f, f[1].saved_prog, f[1].saved_object, f[1].return_pc, f[1].saved_fp};
}

static const function_entry* frame_function(const frame_view& v) {
    if ((v.frame->kind & FRAME_MASK) != FRAME_FUNCTION || !v.prog ||
        v.frame->u.index >= v.prog->num_own_functions)
        return nullptr;
    return &v.prog->functions[v.frame->u.index];
}

static void print_value(outbuffer_t* out, const svalue* v) {
    svalue_to_string(v, out, 0, 0, 0);
}

// A local whose value was moved out by its last read (marked T_FREED) no
// longer owns it: the value may be gone, so the trace shows 0 instead.
static const svalue* slot_value(const svalue* v) {
    return (v->type & T_FREED) ? &const0 : v;
}

static void funp_text(outbuffer_t* out, funp* f) {
    svalue v = {T_FUNCTION, 0, {.fp = f}};
    print_value(out, &v);
}

// Arguments and locals of a frame: function frames take the counts from
// their entry, functionals from their pointer.
static bool frame_slots(const frame_view& v, int* args, int* locals) {
    int kind = v.frame->kind & FRAME_MASK;
    if (kind == FRAME_FUNCTION) {
        const function_entry* e = frame_function(v);
        if (!e)
            return false;
        *args = e->num_args;
        *locals = e->num_locals;
        return true;
    }
    if (kind == FRAME_FUNP && v.frame->u.fp) {
        *args = v.frame->u.fp->f.functional.num_args;
        *locals = v.frame->u.fp->f.functional.num_locals;
        return true;
    }
    return false;
}

static void dump_slots(const frame_view& v) {
    int args, locals;
    if (!frame_slots(v, &args, &locals) || !v.fp)
        return;
    outbuffer_t out;
    outbuf_zero(&out);
    outbuf_add(&out, "arguments were (");
    for (int i = 0; i < args; i++) {
        if (i)
            outbuf_add(&out, ",");
        print_value(&out, slot_value(v.fp + i));
    }
    outbuf_add(&out, ")\n");
    if (locals > 0) {
        outbuf_add(&out, "locals were: ");
        for (int i = 0; i < locals; i++) {
            if (i)
                outbuf_add(&out, ",");
            print_value(&out, slot_value(v.fp + args + i));
        }
        outbuf_add(&out, "\n");
    }
    debug_message("%s", outbuf_text(&out));
    outbuf_free(&out);
}

static const char* slash_unless_bracket(const char* name) {
    return name && name[0] == '<' ? "" : "/";
}

static void dump_lower_frame(const frame_view& v) {
    outbuffer_t fname;
    outbuf_zero(&fname);
    switch (v.frame->kind & FRAME_MASK) {
    case FRAME_FUNCTION: {
        const function_entry* e = frame_function(v);
        outbuf_add(&fname, e && e->name ? e->name : "???");
        break;
    }
    case FRAME_CATCH:
        outbuf_add(&fname, "<catch>");
        break;
    case FRAME_FAKE:
        outbuf_add(&fname, "<fake>");
        break;
    default:
        funp_text(&fname, v.frame->u.fp);
        break;
    }
    const char* obname = ob_name(v.ob);
    const char* progname = prog_name(v.prog);
    char line[256];
    snprintf(line, sizeof line, "Object: %s%s, Program: %s%s\n   in %s() at %s\n",
             slash_unless_bracket(obname), obname, slash_unless_bracket(progname), progname,
             outbuf_text(&fname), get_line_number(v.pc, v.prog));
    outbuf_free(&fname);
    debug_message("%s", line);
}

static void dump_top_frame(const frame_view& v) {
    const char* obname = ob_name(v.ob);
    const char* progname = prog_name(v.prog);
    const char* where = get_line_number(v.pc, v.prog);
    switch (v.frame->kind & FRAME_MASK) {
    case FRAME_FUNCTION: {
        const function_entry* e = frame_function(v);
        debug_message("'%15s' in '/%20s' ('/%20s') %s\n", e && e->name ? e->name : "???", progname, obname, where);
        break;
    }
    case FRAME_CATCH:
        debug_message("'          CATCH' in '/%20s' ('/%20s') %s\n", progname, obname, where);
        break;
    case FRAME_FAKE:
        debug_message("'     <fake>' in '/%20s' ('/%20s') %s\n", progname, obname, where);
        break;
    default: {
        outbuffer_t fname;
        outbuf_zero(&fname);
        funp_text(&fname, v.frame->u.fp);
        debug_message("'%s' in '/%20s' ('/%20s') %s\n", outbuf_text(&fname), progname, obname, where);
        outbuf_free(&fname);
        break;
    }
    }
}

const char* dump_trace(int how) {
    if (!current_prog || csp < control_stack)
        return nullptr;
    error_context econ;
    bool saved = false;
    if (!too_deep_error) {
        if (!save_context(&econ))
            return nullptr;
        saved = true;
    }
    const char* heart_beat_object = nullptr;
    try {
        if (how)
            last_instructions();
        debug_message("--- trace ---\n");
        for (const control_frame* f = control_stack; f <= csp; f++) {
            frame_view v = view_of(f);
            if (f == csp)
                dump_top_frame(v);
            else
                dump_lower_frame(v);
            int kind = f->kind & FRAME_MASK;
            if (kind == FRAME_FUNCTION || kind == FRAME_FUNP)
                dump_slots(v);
            const function_entry* e = frame_function(v);
            if (e && e->name && strcmp(e->name, "heart_beat") == 0 && f->saved_object)
                heart_beat_object = f->saved_object->name;
        }
        debug_message("--- end trace ---\n");
    } catch (const lpc_unwind&) {
        if (!saved)
            throw;
        restore_context(&econ);
        pop_context(&econ);
        return nullptr;
    }
    if (saved)
        pop_context(&econ);
    return heart_beat_object;
}

static char* printed_funp(funp* f) {
    outbuffer_t out;
    outbuf_zero(&out);
    funp_text(&out, f);
    char* s = int_string_copy_n(outbuf_text(&out), strlen(outbuf_text(&out)));
    outbuf_free(&out);
    return s;
}

static array* slots_array(const svalue* from, int n) {
    array* a = allocate_empty_array(n);
    for (int i = 0; i < n; i++)
        a->item[i] = const0;
    for (int i = 0; i < n; i++)
        assign_svalue_no_free(&a->item[i], slot_value(from + i));
    return a;
}

array* get_svalue_trace() {
    if (!current_prog || csp < control_stack)
        return allocate_empty_array(0);
    int frames = static_cast<int>(csp - control_stack) + 1;
    array* result = allocate_empty_array(frames);
    for (int i = 0; i < frames; i++)
        result->item[i] = const0;
    push_refed_array(result);   // freed by the unwind if building fails
    for (int i = 0; i < frames; i++) {
        frame_view v = view_of(&control_stack[i]);
        mapping* m = allocate_mapping(7);
        result->item[i].type = T_MAPPING;
        result->item[i].u.map = m;
        switch (v.frame->kind & FRAME_MASK) {
        case FRAME_FUNCTION: {
            const function_entry* e = frame_function(v);
            add_mapping_string(m, "function", e && e->name ? e->name : "");
            break;
        }
        case FRAME_CATCH:
            add_mapping_string(m, "function", "CATCH");
            break;
        case FRAME_FAKE:
            add_mapping_string(m, "function", "<fake>");
            break;
        default:
            add_mapping_malloced_string(m, "function", printed_funp(v.frame->u.fp));
            break;
        }
        if (v.prog) {
            add_mapping_malloced_string(m, "program", add_slash(prog_name(v.prog)));
            const uint8_t* saved_pc = pc;
            program* saved_prog = current_prog;
            pc = const_cast<uint8_t*>(v.pc);
            current_prog = v.prog;
            const char* file = nullptr;
            int line = 0;
            get_line_number_info(&file, &line);
            pc = const_cast<uint8_t*>(saved_pc);
            current_prog = saved_prog;
            add_mapping_malloced_string(m, "file", add_slash(file ? file : ""));
            add_mapping_pair(m, "line", line);
        }
        if (v.ob && !(v.ob->flags & O_DESTRUCTED))
            add_mapping_object(m, "object", v.ob);
        int args, locals;
        if (frame_slots(v, &args, &locals) && v.fp) {
            array* a = slots_array(v.fp, args);
            add_mapping_array(m, "arguments", a);
            free_array(a);
            if (locals > 0) {
                array* l = slots_array(v.fp + args, locals);
                add_mapping_array(m, "locals", l);
                free_array(l);
            }
        }
    }
    sp--;   // the caller receives the stack's reference
    return result;
}
