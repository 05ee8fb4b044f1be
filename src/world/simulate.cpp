// world/simulate.cpp - loading, cloning, destruction and environments.
//
// Every apply here can run arbitrary LPC code, which may destruct or move
// any object; each protocol re-checks O_DESTRUCTED and the links it relies
// on after every call.
#include "world/simulate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/binaries.h"
#include "compiler/compile_file.h"
#include "compiler/compiler.h"
#include "compiler/lex.h"
#include "values/program.h"
#include "base/debug_log.h"
#include "base/limits.h"
#include "base/rc.h"
#include "base/clock.h"
#include "vm/efun_table.h"
#include "os/clock.h"
#include "values/stack.h"
#include "vm/apply.h"
#include "vm/error.h"
#include "vm/frame.h"
#include "vm/interpret.h"
#include "world/load_average.h"
#include "world/call_out.h"
#include "world/heart_beat.h"
#include "world/net_hooks.h"
#include "world/master.h"
#include "values/object.h"
#include "world/otable.h"
#include "world/simul_efun.h"
#include "world/uids.h"

// Carries objects through loading, cloning, moving, messaging and destruction, calling into LPC at
// fixed points on the way. int_load_object and clone_object build a record, enter it in obj_list
// and the name table, give it uids and then run create(). Destruction has two stages:
// destruct_object unlinks and flags the record and parks it on obj_list_destruct, and
// remove_destructed_objects later releases it, so code returning from an apply can still test
// O_DESTRUCTED. The command giver is saved and restored around many of these calls, and both the
// current giver and the stacked ones are counted references.
int comp_flag = 0;

object* obj_list = nullptr;
object* obj_list_destruct = nullptr;
int num_hidden = 0;
int num_hidden_users = 0;
// Ordinary and virtual clones share this counter whatever their blueprint: cloning a/x and then
// b/y in a fresh process gives a/x#0 and b/y#1.
static int clone_counter = 0;

// ---------------------------------------------------------------------------
// Command-giver stack.

static constexpr int CG_STACK_SIZE = 4096;
static object* command_giver_stack[CG_STACK_SIZE];
static int cgsp = 0;

// The old giver's reference is not dropped but travels with the pointer onto the stack, and the
// new giver gets one of its own. restore_command_giver reverses this: it frees the current giver
// and takes the popped pointer over together with its reference, so the two must be called in
// pairs. A null ob is allowed and means no giver.
void save_command_giver(object* ob) {
    if (cgsp >= CG_STACK_SIZE)
        error("Too deep nesting of command givers.\n");
    command_giver_stack[cgsp++] = command_giver;
    if (ob)
        add_ref(ob, "save_command_giver");
    command_giver = ob;
}

void restore_command_giver() {
    if (command_giver)
        free_object(command_giver, "command_giver_error_handler");
    command_giver = cgsp > 0 ? command_giver_stack[--cgsp] : nullptr;
}

void set_command_giver(object* ob) {
    // The new reference is taken before the old one is dropped; when both are the same object, the
    // other order could free it in between.
    if (ob)
        add_ref(ob, "set_command_giver");
    if (command_giver)
        free_object(command_giver, "set_command_giver");
    command_giver = ob;
}

int command_giver_depth() { return cgsp; }

// Goes with command_giver_depth: a caller notes the depth, and after an error this pops the levels
// above it one by one so that their references are released too.
void unwind_command_givers(int depth) {
    while (cgsp > depth)
        restore_command_giver();
}

// ---------------------------------------------------------------------------
// Lists.

static void link_obj_list(object* ob) {
    // New objects go to the head, so a walk along next_all that is already under way does not meet
    // objects created during it.
    ob->prev_all = nullptr;
    ob->next_all = obj_list;
    if (obj_list)
        obj_list->prev_all = ob;
    obj_list = ob;
}

// The comparison with obj_list matters for a record that was never linked: it has no predecessor
// either, and must not overwrite the head.
static void unlink_obj_list(object* ob) {
    if (ob->prev_all)
        ob->prev_all->next_all = ob->next_all;
    else if (obj_list == ob)
        obj_list = ob->next_all;
    if (ob->next_all)
        ob->next_all->prev_all = ob->prev_all;
    ob->next_all = ob->prev_all = nullptr;
}

static inline bool gone(const object* ob) { return !ob || (ob->flags & O_DESTRUCTED); }

// ---------------------------------------------------------------------------
// Finding.

object* find_object2(const char* name) {
    // Only looks in the name table and answers null for a bad name, where find_object raises an
    // error and loads what is missing.
    char buf[LOOKUP_NAME_SIZE];
    if (!strip_name(name, buf, sizeof buf))
        return nullptr;
    return lookup_object_hash(buf);
}

object* find_object(const char* name) {
    char buf[LOOKUP_NAME_SIZE];
    if (!strip_name(name, buf, sizeof buf))
        error("Illegal path name '/%.200s'.\n", name);
    object* ob = lookup_object_hash(buf);
    if (!ob)
        ob = int_load_object(buf);
    // The create() of a freshly loaded object may have destructed it, so the pointer is tested
    // before it is handed out.
    if (gone(ob))
        return nullptr;
    return ob;
}

// Half the configured interval is fixed and the rest is random, which spreads the resets of
// objects loaded together: a setting of 3600 gives 1800 plus random_number(1800). Settings of 1 or
// less halve to 0 and give no delay.
int32_t reset_delay() {
    int half = config_int[CFG_TIME_TO_RESET] / 2;
    if (half <= 0)
        return 0;
    return half + random_number(half);
}

// ---------------------------------------------------------------------------
// uids.

void give_uid_to_object(object* ob) {
    // Without a master nobody can be asked for the creator, so the object gets a placeholder uid
    // and no euid.
    if (!master_ob) {
        ob->uid = add_uid("NONAME");
        ob->euid = nullptr;
        return;
    }
    push_malloced_string(add_slash(ob->name));
    svalue* ret = apply_master_ob(APPLY_CREATOR_FILE, 1);
    // Three failures are told apart: null for a missing function, the master_absent marker for no
    // master, and a result of the wrong type. Each destructs the half-made object before raising,
    // so that it does not stay in the lists without a uid.
    if (!ret) {
        destruct_object(ob);
        error("master object: No function %s() defined!\n", applies_table[APPLY_CREATOR_FILE]);
    }
    if (ret == master_absent) {
        destruct_object(ob);
        error("Can't load objects without a master object.");
    }
    if (ret->type != T_STRING) {
        destruct_object(ob);
        error("Illegal object to load: return value of master::%s() was not a string.\n",
              applies_table[APPLY_CREATOR_FILE]);
    }
    const char* creator = ret->u.string;
    // The creator name decides what is inherited. If it equals the current object's uid, both uid
    // and euid are copied; if it is the backbone uid, the new object takes the current object's
    // euid for both. Otherwise it gets a uid of its own and a null euid, and cannot load or clone
    // until it is given one.
    if (current_object && current_object->uid && std::strcmp(current_object->uid->name, creator) == 0) {
        ob->uid = current_object->uid;
        ob->euid = current_object->euid;
    } else if (current_object && backbone_uid && std::strcmp(backbone_uid->name, creator) == 0) {
        ob->uid = current_object->euid;
        ob->euid = current_object->euid;
    } else {
        ob->uid = add_uid(creator);
        ob->euid = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Create and reset.

void call_create(object* ob, int num_arg) {
    // The reset time is set before any LPC code runs, so it holds even if create() raises an
    // error. The caller has already pushed num_arg arguments for create().
    ob->next_reset = time_after(current_time, reset_delay());
    call___INIT(ob);
    // apply() will not be reached to consume the arguments, so they are popped here; otherwise
    // they would stay on the stack.
    if (ob->flags & O_DESTRUCTED) {
        pop_n_elems(num_arg);
        return;
    }
    apply("create", ob, num_arg, ORIGIN_DRIVER);
    if (!(ob->flags & O_DESTRUCTED))
        ob->flags |= O_RESET_STATE;
}

void reset_object(object* ob) {
    // The next reset is scheduled first, so an error inside reset() does not leave the object due
    // again at once. reset() runs with no command giver.
    ob->next_reset = time_after(current_time, reset_delay());
    save_command_giver(nullptr);
    svalue* r = apply("reset", ob, 0, ORIGIN_DRIVER);
    restore_command_giver();
    if (ob->flags & O_DESTRUCTED)
        return;
    // A null result means the call found nothing to run, so the object is no longer marked as
    // wanting resets.
    if (!r)
        ob->flags &= static_cast<uint16_t>(~O_WILL_RESET);
    ob->flags |= O_RESET_STATE;
}

// ---------------------------------------------------------------------------
// Loading.

static bool defines_function(object* ob, const char* name) {
    function_lookup l;
    return find_function_by_name(ob, name, &l);
}

// Closes the source file on every way out of a compilation.
struct fd_closer {
    int fd;
    ~fd_closer() { close(fd); }
};

// Compiles path (the file is known to exist); returns the program, or
// null with inherit_file set when an inherit must be loaded first.  An
// error inside the compiler unwinds through here untouched: the handling
// context restores the command-giver stack.
static program* compile_source(const char* path) {
    if (comp_flag)
        debug_message(" compiling /%s ...", path);
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        debug_message("compile_file: %s\n", strerror(errno));
        error("Could not read the file '/%s'.\n", path);
    }
    fd_closer closer{fd};
    // total_lines keeps growing over successive compilations, so only the difference is reported
    // to the compile average.
    int lines_before = total_lines;
    save_command_giver(command_giver);
    program* prog = compile_file(fd, path);
    restore_command_giver();
    if (comp_flag)
        debug_message(" done\n");
    update_compile_av(total_lines - lines_before);
    return prog;
}

// A directory whose name ends in .c does not count as source; such a name goes on to the virtual
// object path.
static bool source_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Leaves the load nesting depth as it was on every way out.
struct load_depth_guard {
    bool armed = true;
    ~load_depth_guard() {
        // The test against zero is needed because clone_object sets the counter to 0, possibly
        // from a create() inside a load. The guards of the outer loads still run afterwards and
        // would take it below zero.
        if (armed && num_objects_this_thread > 0)
            num_objects_this_thread--;
    }
};

// Loads one source file as a new object. The depth counter stops endless inherit chains: with a
// limit of 30 the 31st nested load is refused. That branch lowers the counter itself, because the
// guard that normally does so does not exist yet.
object* int_load_object(const char* lname) {
    if (++num_objects_this_thread > config_int[CFG_INHERIT_CHAIN_SIZE]) {
        int limit = config_int[CFG_INHERIT_CHAIN_SIZE];
        num_objects_this_thread--;
        error("Inherit chain too deep: > %d when trying to load '%s'.\n", limit, lname);
    }
    load_depth_guard guard;
    // A null current_object is the driver itself, which may load without an euid.
    if (current_object && !current_object->euid)
        error("Can't load objects when no effective user.\n");
    if (std::strchr(lname, '#'))
        error("Cannot load a clone.\n");
    char name[LOAD_NAME_SIZE];
    if (!strip_name(lname, name, sizeof name))
        error("Illegal path name '/%.200s'.\n", lname);
    // name already has room for its terminating zero, so two more bytes are enough for the added
    // ".c".
    char path[LOAD_NAME_SIZE + 2];
    snprintf(path, sizeof path, "%s.c", name);
    // The driver's own path rule comes first, so that no file outside the
    // mudlib directory is even looked at.
    if (!legal_path(path)) {
        debug_message("Illegal pathname: /%s\n", path);
        error("Illegal path name '/%s'.\n", path);
    }
    // A missing source is no error yet: the master may supply a virtual object for the name. The
    // count of 0 asks for a plain load, not a clone.
    if (!source_exists(path)) {
        save_command_giver(command_giver);
        object* ob = load_virtual_object(name, 0);
        restore_command_giver();
        return ob;
    }

    // A usable saved binary spares the compilation.
    program* prog = int_load_binary(path, comp_flag);
    // The binary loader can also stop at an inherit that is not loaded and leave its name in
    // inherit_file; compiling would then be wasted.
    if (!prog && !inherit_file)
        prog = compile_source(path);
    // Loading restarts from the beginning once the missing parent is in memory. If A inherits B
    // and C and neither is loaded, the first pass stops at B, the second at C and the third
    // completes A. Each retry runs one call deeper, so it counts towards the inherit chain limit
    // as well.
    if (!prog && inherit_file) {
        char inh[LOOKUP_NAME_SIZE];
        bool fits = strip_name(inherit_file, inh, sizeof inh);
        // The name is copied and the global cleared before the parent is loaded, since that nested
        // load uses the same variable for its own inherits.
        free(inherit_file);
        inherit_file = nullptr;
        if (!fits)
            error("Illegal path name.\n");
        if (std::strcmp(inh, name) == 0)
            error("Illegal to inherit self.\n");
        if (!lookup_object_hash(inh)) {
            object* parent = int_load_object(inh);
            if (!parent)
                error("Inherited file '/%s' does not exist!\n", inh);
        }
        // The parent's create() is LPC code and may itself have loaded this object; loading it
        // again would put two objects under one name.
        if (object* ob = lookup_object_hash(name))
            return ob;
        object* ob = int_load_object(name);
        if (ob)
            ob->birth_time = current_time;
        return ob;
    }
    if (num_parse_error > 0 || !prog) {
        if (prog)
            free_prog(prog);
        if (num_parse_error == 0)
            error("No program in object '/%s'!\n", name);
        error("Error in loading object '/%s'\n", name);
    }

    object* ob = get_empty_object(prog->num_vars_total);
    ob->name = strdup(name);
    ob->prog = prog;
    ob->flags |= O_WILL_RESET;
    // The object is listed before the master is asked about it, so that a refusal can go through
    // the ordinary destruct_object path.
    link_obj_list(ob);
    enter_object_hash(ob);

    save_command_giver(command_giver);
    push_object(ob);
    svalue* ret = apply_master_ob(APPLY_VALID_OBJECT, 1);
    // Only the number 0 refuses. A master without valid_object(), an absent master and a result of
    // another type let the load go on.
    if (ret && ret != master_absent && ret->type == T_NUMBER && ret->u.number == 0) {
        restore_command_giver();
        destruct_object(ob);
        error("master object: %s() denied permission to load '/%s'.\n", applies_table[APPLY_VALID_OBJECT], name);
    }
    // valid_object() may have destructed the object instead of refusing it.
    if (ob->flags & O_DESTRUCTED) {
        restore_command_giver();
        return nullptr;
    }
    // The uids must be in place before create() runs, because code in create() that loads or
    // clones is checked against the object's euid.
    give_uid_to_object(ob);
    call_create(ob, 0);
    if (!(ob->flags & O_DESTRUCTED) && defines_function(ob, "clean_up"))
        ob->flags |= O_WILL_CLEAN_UP;
    restore_command_giver();
    ob->birth_time = current_time;
    return ob;
}

// count is 0 for a plain load and the number of clone arguments plus one for a clone, so a clone
// without arguments still differs from a load. A clone with two arguments passes 3, and n below
// becomes 2.
object* load_virtual_object(const char* name, int count) {
    if (!master_ob) {
        if (count > 1)
            pop_n_elems(count - 1);
        return nullptr;
    }
    if (count > 1) {
        int n = count - 1;
        array* args = allocate_empty_array(n);
        // The arguments are moved, not copied: their references pass from the top n stack slots to
        // the array, and sp is lowered without freeing them.
        std::memcpy(args->item, sp - n + 1, sizeof(svalue) * static_cast<size_t>(n));
        sp -= n;
        push_malloced_string(add_slash(name));
        push_number(1);
        push_refed_array(args);
        apply_master_ob(APPLY_COMPILE_OBJECT, 3);
    } else {
        push_malloced_string(add_slash(name));
        push_number(count);
        apply_master_ob(APPLY_COMPILE_OBJECT, 2);
    }
    svalue* ret = &apply_ret_value;
    if (ret->type != T_OBJECT || gone(ret->u.ob))
        return nullptr;
    object* ob = ret->u.ob;
    char* new_name;
    if (count) {
        ob->flags |= O_CLONE;
        // The suffix needs at most 13 bytes with a 32-bit int: the '#', up to 11 characters of
        // number and the terminating zero.
        size_t len = std::strlen(name) + 16;
        new_name = static_cast<char*>(malloc(len));
        snprintf(new_name, len, "%s#%d", name, clone_counter++);
    } else {
        // compile_object() may have loaded a real object under this name, and the table must not
        // get a second one.
        if (lookup_object_hash(name)) {
            destruct_object(ob);
            error("Virtual object name duplicates an existing object name.\n");
        }
        ob->flags &= static_cast<uint16_t>(~O_CLONE);
        new_name = strdup(name);
    }
    // The object leaves the table while it still has its old name, by which it is found there;
    // only then may the name be freed and replaced.
    remove_object_hash(ob);
    free(ob->name);
    ob->name = new_name;
    enter_object_hash(ob);
    ob->flags |= O_VIRTUAL;
    ob->birth_time = current_time;
    // The uid is worked out again, because creator_file() is now asked about the final name and
    // not the one the object was first loaded under.
    give_uid_to_object(ob);
    return ob;
}

object* clone_object(const char* name, int num_arg) {
    if (current_object && !current_object->euid)
        error("Object must call seteuid() prior to calling clone_object().\n");
    save_command_giver(command_giver);
    // A clone starts a new inherit chain, so a load of its blueprint gets the full depth again.
    num_objects_this_thread = 0;
    object* bp = find_object(name);
    // A hidden blueprint is treated like a missing one. The arguments are popped because no
    // create() will consume them.
    if (!bp || !object_visible(bp)) {
        restore_command_giver();
        pop_n_elems(num_arg);
        return nullptr;
    }
    if (bp->flags & O_CLONE)
        error("Cannot clone from a clone\n");
    // A virtual blueprint has no source of its own to instantiate, so the master is asked for
    // another object. The added one marks the request as a clone.
    if (bp->flags & O_VIRTUAL) {
        object* ob = load_virtual_object(bp->name, num_arg + 1);
        restore_command_giver();
        return ob;
    }
    // Cloning an object switches off the heart beat of the blueprint itself.
    if (bp->flags & O_HEART_BEAT)
        set_heart_beat(bp, 0);
    program* prog = bp->prog;
    object* ob = get_empty_object(prog->num_vars_total);
    reference_prog(prog, "clone_object");
    ob->prog = prog;
    size_t len = std::strlen(bp->name) + 16;
    ob->name = static_cast<char*>(malloc(len));
    snprintf(ob->name, len, "%s#%d", bp->name, clone_counter++);
    // Whether the program has clean_up() was already found out for the blueprint, so the flags are
    // copied instead of looking again. Other blueprint flags are not passed on.
    ob->flags |= static_cast<uint16_t>((bp->flags & (O_WILL_CLEAN_UP | O_WILL_RESET)) | O_CLONE);
    ob->birth_time = bp->birth_time;
    link_obj_list(ob);
    enter_object_hash(ob);
    give_uid_to_object(ob);
    call_create(ob, num_arg);
    restore_command_giver();
    // create() may have destructed the clone, which the caller sees as null.
    return gone(ob) ? nullptr : ob;
}

// ---------------------------------------------------------------------------
// Destruction.

static void unlink_from_environment(object* ob) {
    object* env = ob->environment;
    if (!env)
        return;
    // The light is taken off while the object is still linked, and it covers everything the object
    // carries, because total_light includes its contents.
    add_light(env, -ob->total_light);
    // What was sent between the object and its surroundings is withdrawn in both directions, first
    // for the container and then for each neighbour in it.
    net_hooks.remove_sent(ob, env);
    net_hooks.remove_sent(env, ob);
    for (object* o = env->inventory_head; o; o = o->next_sibling) {
        if (o == ob)
            continue;
        net_hooks.remove_sent(o, ob);
        net_hooks.remove_sent(ob, o);
    }
    // link points at the pointer to be changed, so the head and a later sibling are unhooked by
    // the same assignment. An object that is not in the list leaves it untouched.
    object** link = &env->inventory_head;
    while (*link && *link != ob)
        link = &(*link)->next_sibling;
    if (*link)
        *link = ob->next_sibling;
    ob->next_sibling = nullptr;
    ob->environment = nullptr;
}

// Reloads a destructed vital object (master or simul_efun); the old one is
// already out of the name table.
static void replace_vital_object(object* ob, bool is_master) {
    char* name = strdup(ob->name);
    object* fresh = nullptr;
    error_context econ;
    bool failed = false;
    // The load runs in its own error context, so that a failing create() comes back here and the
    // old object can be put back in its role.
    if (!save_context(&econ)) {
        failed = true;
    } else {
        try {
            fresh = int_load_object(name);
        } catch (const lpc_unwind&) {
            restore_context(&econ);
            failed = true;
        }
        pop_context(&econ);
    }
    if (failed || !fresh) {
        // A copy whose create() failed stays loaded under the name; it
        // must not shadow the object that keeps the role.
        if (object* half = find_obj_n(name))
            if (half != ob && !(half->flags & O_DESTRUCTED))
                destruct_object(half);
        // The old object goes back into the name table, and the error ends its destruction before
        // it is flagged or unlinked from obj_list.
        enter_object_hash(ob);
        free(name);
        error("Destruct on vital object failed: new copy failed to reload.");
    }
    free(name);
    if (is_master)
        set_master(fresh);
    else
        set_simul_efun(fresh);
    // Drops the reference the role held on the old object, now that the role has passed to the
    // fresh copy.
    free_object(ob, "vital object reference");
}

// The end of destruct_object for an object whose inventory is empty.
static void finish_destruct(object* ob) {
    if (ob->interactive)
        net_hooks.save_ed_buffer(ob);
    if (ob->flags & O_SNOOPING) {
        net_hooks.clear_snoops_by(ob);
        ob->flags &= static_cast<uint16_t>(~O_SNOOPING);
    }
    unlink_from_environment(ob);

    bool is_master = ob == master_ob, is_simul = ob == simul_efun_ob;
    // Records made outside the loader (tools, tests) were never entered.
    if (find_obj_n(ob->name) == ob)
        remove_object_hash(ob);
    // The replacement is loaded after the old name has left the table, so the new copy can take
    // it, and before the old object is flagged, so a failed load leaves it usable.
    if (is_master || is_simul)
        replace_vital_object(ob, is_master);   // raises when no copy loads

    unlink_obj_list(ob);
    if (ob->living_name)
        net_hooks.remove_living_name(ob);
    ob->environment = nullptr;
    ob->inventory_head = nullptr;
    ob->next_sibling = nullptr;
    // next_all is reused as the link of the destructed list. A walk of obj_list that keeps
    // following a destructed object would therefore end up in that other list.
    ob->next_all = obj_list_destruct;
    ob->prev_all = nullptr;
    obj_list_destruct = ob;

    set_heart_beat(ob, 0);
    ob->flags |= O_DESTRUCTED;
    if (ob->interactive)
        net_hooks.remove_interactive(ob, 1);
    if (ob->flags & O_HIDDEN) {
        num_hidden--;
        if (ob->interactive)
            num_hidden_users--;
    }
}

// The start of destruct_object: false when ob is done with (it was
// destructed already, or went with its shadows); true when its inventory
// is to be emptied next.
static bool begin_destruct(object* ob) {
    // While move_or_destruct() runs, only the object being asked may be destructed; LPC code that
    // tries another one gets the error.
    if (restrict_destruct && restrict_destruct != ob)
        error("Only this_object() can be destructed from move_or_destruct.\n");
    if (ob->flags & O_DESTRUCTED)
        return false;
    if (ob->flags & O_HAS_SOCKETS)
        net_hooks.close_referencing_sockets(ob);
    remove_object_from_stack(ob);

    // Shadows: the base object takes every shadow with it.
    if (ob->shadowed_by && !ob->shadowing) {
        // Shadows go from the outside in, each cut loose before it is destructed so that it is
        // handled as a plain object. For base A with shadows B and C the order is C, B, A. The
        // base then has no links, and the second destruct_object call on it does the full work,
        // which is why false is returned.
        while (ob->shadowed_by) {
            object* outer = ob->shadowed_by;
            while (outer->shadowed_by)
                outer = outer->shadowed_by;
            object* inner = outer->shadowing;
            inner->shadowed_by = nullptr;
            outer->shadowing = nullptr;
            destruct_object(outer);
            // Destroying a shadow can run LPC code that destructs the base as well.
            if (ob->flags & O_DESTRUCTED)
                return false;
        }
        destruct_object(ob);
        return false;
    }
    // A shadow destructed on its own only leaves the chain; the objects on both sides are joined
    // and live on.
    if (ob->shadowing || ob->shadowed_by) {
        if (ob->shadowing)
            ob->shadowing->shadowed_by = ob->shadowed_by;
        if (ob->shadowed_by)
            ob->shadowed_by->shadowing = ob->shadowing;
        ob->shadowing = ob->shadowed_by = nullptr;
    }

    return true;
}

// Each object in the inventory is offered move_or_destruct(); one that
// stays is destructed with its own inventory first.  The objects whose
// inventories are being emptied are kept on a list instead of the C++
// stack, so containers nested to any depth are safe.
void destruct_object(object* ob) {
    if (!begin_destruct(ob))
        return;
    // The last entry is the container being emptied. For a bag with a coin that stays, the list
    // goes from bag to bag, coin; the coin is finished first, then the bag. The inventory head is
    // read again on each pass, because the call may have moved or destructed anything in it.
    std::vector<object*> emptying{ob};
    while (!emptying.empty()) {
        object* cur = emptying.back();
        if (cur->flags & O_DESTRUCTED) {   // by the LPC code of a move_or_destruct
            emptying.pop_back();
            continue;
        }
        object* first = cur->inventory_head;
        if (!first) {
            emptying.pop_back();
            finish_destruct(cur);
            continue;
        }
        // The object is told where its container stands, as a place to move to, or 0 when the
        // container is nowhere.
        if (cur->environment)
            push_object(cur->environment);
        else
            push_number(0);
        // No reference is taken: a destructed object stays readable until
        // the next backend turn, and an error here must not leak one.
        object* saved_restrict = restrict_destruct;
        // The former value is put back afterwards, because this code can run inside another
        // object's move_or_destruct().
        restrict_destruct = first;
        apply("move_or_destruct", first, 1, ORIGIN_DRIVER);
        restrict_destruct = saved_restrict;
        if (cur->flags & O_DESTRUCTED)
            continue;
        // Still in place means it declined to leave, so it is destructed too; its own contents are
        // dealt with before the walk returns to this container.
        if (!(first->flags & O_DESTRUCTED) && first->environment == cur) {
            if (begin_destruct(first))
                emptying.push_back(first);
        } else if (cur->inventory_head == first) {   // destructed yet still linked: take it out
            unlink_from_environment(first);
        }
    }
}

// The second stage of destruction. Clearing the variables here also breaks reference loops, such
// as an object that stores itself in a variable. The last call gives up one reference, and other
// holders may keep the record alive longer.
void destruct2(object* ob) {
    int n = ob->prog ? ob->prog->num_vars_total : 0;
    for (int i = 0; i < n; i++) {
        free_svalue(&ob->variables[i]);
        ob->variables[i] = const0u;
    }
    net_hooks.free_sentences(ob);
    free_object(ob, "destruct_object");
}

void remove_destructed_objects() {
    if (replace_programs_pending())
        replace_programs();
    while (obj_list_destruct) {
        object* ob = obj_list_destruct;
        // The list moves on before destruct2, which may free the object and its link with it.
        obj_list_destruct = ob->next_all;
        ob->next_all = nullptr;
        destruct2(ob);
    }
}

// Puts a loaded object back to a freshly created state in place: its variables, sockets, shadows,
// call_outs and own light go, while its name, program, inventory and environment stay.
void reload_object(object* ob) {
    if (!ob->prog)
        return;
    for (int i = 0; i < ob->prog->num_vars_total; i++) {
        free_svalue(&ob->variables[i]);
        ob->variables[i] = const0u;
    }
    if (ob->flags & O_HAS_SOCKETS)
        net_hooks.close_referencing_sockets(ob);
    if (ob->shadowed_by && !ob->shadowing) {
        while (ob->shadowed_by) {
            object* s = ob->shadowed_by;
            // The next shadow is joined to the object before this one is destructed, so LPC code
            // run by the destruction finds an unbroken chain.
            ob->shadowed_by = s->shadowed_by;
            if (ob->shadowed_by)
                ob->shadowed_by->shadowing = ob;
            s->shadowing = s->shadowed_by = nullptr;
            destruct_object(s);
        }
    } else if (ob->shadowing || ob->shadowed_by) {
        if (ob->shadowing)
            ob->shadowing->shadowed_by = ob->shadowed_by;
        if (ob->shadowed_by)
            ob->shadowed_by->shadowing = ob->shadowing;
        ob->shadowing = ob->shadowed_by = nullptr;
    }
    if (ob->living_name)
        net_hooks.remove_living_name(ob);
    set_heart_beat(ob, 0);
    remove_all_call_out(ob);
    // Only the object's own light goes: what its inventory adds stays.
    int own = ob->total_light;
    // total_light counts contents too. With a total of 5 and carried objects giving 2 and 1, the
    // object's own light is 2; removing it leaves 3 here and lowers the environments by 2.
    for (object* o = ob->inventory_head; o; o = o->next_sibling)
        own -= o->total_light;
    add_light(ob, -own);
    // Without an euid the reloaded object cannot load or clone until it gets one again, even from
    // its create().
    ob->euid = nullptr;
    call_create(ob, 0);
}

// ---------------------------------------------------------------------------
// Environments.

void add_light(object* ob, int n) {
    // total_light of an object covers itself and everything inside it, so a change has to be added
    // to each environment up to the outermost.
    if (n == 0)
        return;
    for (object* o = ob; o; o = o->environment)
        o->total_light = static_cast<int16_t>(o->total_light + n);
}

static void apply_init(object* in, object* giver) {
    save_command_giver(giver);
    apply("init", in, 0, ORIGIN_DRIVER);
    restore_command_giver();
}

// Calls init() between the moved object and its new surroundings, with the one that can give
// commands as command giver. For a living item entering a room with a living neighbour, the room's
// init() runs for the item, then the item's for the neighbour, then the neighbour's for the item.
void setup_new_commands(object* dest, object* item) {
    if (item->flags & O_ENABLE_COMMANDS) {
        apply_init(dest, item);
        // If init() moved the item on, the nested move has made its own calls and these are stale.
        // A destructed item has lost its environment and is caught here too.
        if (item->environment != dest)
            return;
    }
    object* next = nullptr;
    for (object* o = dest->inventory_head; o; o = next) {
        // The successor is read before init() runs, because a neighbour that moves away has a
        // next_sibling in another inventory.
        next = o->next_sibling;
        if (o == item)
            continue;
        // A destructed object stays readable until the next backend turn,
        // so the remembered next one can be tested safely.
        if (o->flags & O_DESTRUCTED)
            error("An object was destructed at call of init()\n");
        if (o->flags & O_ENABLE_COMMANDS) {
            apply_init(item, o);
            if (item->flags & O_DESTRUCTED)
                error("The object to be moved was destructed at call of init()\n");
            if (item->environment != dest)
                return;
        }
        if (item->flags & O_DESTRUCTED)
            error("The object to be moved was destructed at call of init()\n");
        if (o->flags & O_DESTRUCTED)
            error("An object was destructed at call of init()\n");
        if (item->flags & O_ENABLE_COMMANDS) {
            apply_init(o, item);
            if (item->environment != dest)
                return;
        }
    }
    if (dest->flags & O_DESTRUCTED)
        error("The destination to move to was destructed at call of init()\n");
    if (item->flags & O_DESTRUCTED)
        error("The object to be moved was destructed at call of init()\n");
    if (dest->flags & O_ENABLE_COMMANDS)
        apply_init(item, dest);
}

void move_object(object* item, object* dest) {
    save_command_giver(command_giver);
    // Starting at dest itself also catches an object moved into itself, not only one moved into
    // something it contains. Either would close the environment links into a loop.
    for (object* o = dest; o; o = o->environment)
        if (o == item) {
            restore_command_giver();
            error("Can't move object inside itself.\n");
        }
    if (item->shadowing) {
        restore_command_giver();
        error("Can't move an object that is shadowing.\n");
    }
    // Adding first and removing afterwards cancels out in shared environments. Moving a lamp of
    // light 2 from a bag into the room around it gives the room +2, then takes 2 from the bag and
    // 2 from the room.
    add_light(dest, item->total_light);
    unlink_from_environment(item);
    // Newcomers go to the head, so searches and messages reach the latest arrival first.
    item->next_sibling = dest->inventory_head;
    dest->inventory_head = item;
    item->environment = dest;
    setup_new_commands(dest, item);
    restore_command_giver();
}

// Asks ob's id() about the text; the answer's truth.
static bool answers_id(object* ob, const char* id) {
    copy_and_push_string(id);
    svalue* r = apply("id", ob, 1, ORIGIN_DRIVER);
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

object* object_present2(const char* id, object* first) {
    // The text lives in a std::string: an error in id() must not leak it.
    std::string text = id;
    int count = 1;
    size_t p = text.size();
    while (p > 0 && text[p - 1] >= '0' && text[p - 1] <= '9')
        p--;
    // A trailing number picks the nth match: "sword 2" becomes "sword" with count 2. "sword2" has
    // no space and " 2" has no name before it, so both are kept whole, and "sword 0" is treated as
    // the first.
    if (p < text.size() && p >= 2 && text[p - 1] == ' ') {
        count = atoi(text.c_str() + p);
        text.resize(p - 1);
    }
    if (count < 1)
        count = 1;
    for (object* o = first; o;) {
        bool yes = answers_id(o, text.c_str());
        if (o->flags & O_DESTRUCTED)
            return nullptr;
        // The successor is read after id() has run, so changes that call made to the inventory are
        // followed.
        object* next = o->next_sibling;
        if (yes && --count == 0)
            return o;
        o = next;
    }
    return nullptr;
}

// With a container given, only its direct contents count. Without one, a name is looked for in the
// current object's inventory, then against its environment, then among its neighbours.
object* object_present(svalue* v, object* where) {
    if (where) {
        if (where->flags & O_DESTRUCTED)
            return nullptr;
        if (v->type == T_OBJECT)
            return v->u.ob->environment == where ? v->u.ob : nullptr;
        return object_present2(v->u.string, where->inventory_head);
    }
    object* me = current_object;
    if (v->type == T_OBJECT) {
        object* o = v->u.ob;
        // The test for an environment keeps two objects that are both nowhere from passing as
        // neighbours.
        if (o->environment == me || (me->environment && o->environment == me->environment))
            return o;
        return nullptr;
    }
    if (object* o = object_present2(v->u.string, me->inventory_head))
        return o;
    object* env = me->environment;
    if (!env)
        return nullptr;
    // The environment is asked with the whole text; a trailing number is split off only in
    // inventory searches.
    bool yes = answers_id(env, v->u.string);
    if (env->flags & O_DESTRUCTED)
        return nullptr;
    if (yes)
        return env;
    return object_present2(v->u.string, env->inventory_head);
}

object* innermost_shadow(object* ob) {
    while (ob && ob->shadowing)
        ob = ob->shadowing;
    return ob;
}

static void push_svalue(const svalue* v) {
    check_stack_room(1);
    assign_svalue_no_free(++sp, v);
}

// ---------------------------------------------------------------------------
// Messages.

void check_legal_string(const char* text) {
    if (std::strlen(text) > 8192)
        error("Printable strings limited to length of %d.\n", 8192);
}

void tell_npc(object* ob, const char* text) {
    copy_and_push_string(text);
    apply("catch_tell", ob, 1, ORIGIN_DRIVER);
}

void tell_object(object* ob, const char* text, int len) {
    // A receiver that is null or destructed, such as a missing command giver, sends the text to
    // stderr with a "]" in front.
    if (gone(ob)) {
        fprintf(stderr, "]%.*s", len, text);
        return;
    }
    if (ob->interactive) {
        net_hooks.add_message(ob, text, len);
        return;
    }
    // text is given by length and need not end in a zero, which catch_tell's string argument
    // needs.
    std::string copy(text, static_cast<size_t>(len));
    tell_npc(ob, copy.c_str());
}

static bool hears(const object* ob) {
    return ob->interactive || (ob->flags & O_ENABLE_COMMANDS);
}

static bool excluded(const object* ob, const array* avoid) {
    if (!avoid)
        return false;
    for (int i = 0; i < avoid->size; i++)
        if (avoid->item[i].type == T_OBJECT && avoid->item[i].u.ob == ob)
            return true;
    return false;
}

// The printable text of a tell_room value.
static std::string room_text(svalue* v) {
    char buf[64];
    switch (v->type) {
    case T_NUMBER:
        snprintf(buf, sizeof buf, "%ld", static_cast<long>(v->u.number));
        return buf;
    case T_STRING:
        check_legal_string(v->u.string);
        return v->u.string;
    case T_OBJECT:
        return v->u.ob->name;
    case T_REAL:
        snprintf(buf, sizeof buf, "%f", static_cast<double>(v->u.real));
        return buf;
    default:
        bad_argument(v, T_NUMBER | T_STRING | T_OBJECT | T_REAL, 2, EFUN_tell_room);
    }
}

void tell_room(object* room, svalue* v, array* avoid) {
    // The text is copied before anyone hears it, because catch_tell() could release the value it
    // came from.
    std::string text = room_text(v);
    for (object* o = room->inventory_head; o;) {
        object* next = o->next_sibling;
        if (hears(o) && !excluded(o, avoid)) {
            if (o->interactive)
                tell_object(o, text.c_str(), static_cast<int>(text.size()));
            else
                tell_npc(o, text.c_str());
            // A destructed listener ends the round, since the inventory may have been changed
            // beyond what the remembered successor reflects.
            if (o->flags & O_DESTRUCTED)
                break;
        }
        o = next;
    }
}

static void send_say(object* ob, const char* text, array* avoid) {
    if (excluded(ob, avoid))
        return;
    tell_object(ob, text, static_cast<int>(std::strlen(text)));
}

void say(svalue* v, array* avoid) {
    // The current object speaks if it can hear for itself, otherwise the command giver does. If
    // neither is usable, the current object still serves as the place from which the text spreads.
    object* speaker = current_object && hears(current_object) ? current_object : command_giver;
    save_command_giver(speaker);
    object* origin = command_giver ? command_giver : current_object;
    std::string text = v->u.string;
    check_legal_string(text.c_str());
    // The text reaches the environment, then the neighbours except the origin, and finally what
    // the origin carries.
    if (origin && origin->environment) {
        object* env = origin->environment;
        if (hears(env))
            send_say(env, text.c_str(), avoid);
        for (object* o = env->inventory_head; o;) {
            object* next = o->next_sibling;
            if (o != origin && hears(o)) {
                send_say(o, text.c_str(), avoid);
                if (o->flags & O_DESTRUCTED)
                    break;
            }
            o = next;
        }
    }
    if (origin) {
        for (object* o = origin->inventory_head; o;) {
            object* next = o->next_sibling;
            if (hears(o)) {
                send_say(o, text.c_str(), avoid);
                if (o->flags & O_DESTRUCTED)
                    break;
            }
            o = next;
        }
    }
    restore_command_giver();
}

void shout_string(const char* text) {
    check_legal_string(text);
    std::string copy = text;
    for (object* o = obj_list; o;) {
        object* next = o->next_all;
        if ((o->flags & O_ENABLE_COMMANDS) && o != command_giver && o->environment) {
            tell_object(o, copy.c_str(), static_cast<int>(copy.size()));
            // A destructed successor is linked into the list of destructed objects, so the walk
            // must stop instead of following it.
            if ((o->flags & O_DESTRUCTED) || (next && (next->flags & O_DESTRUCTED)))
                break;
        }
        o = next;
    }
}

void print_svalue(svalue* v) {
    char buf[64];
    const char* text = nullptr;
    std::string s;
    if (!v) {
        text = "<NULL>";
    } else {
        switch (v->type) {
        case T_NUMBER:
            snprintf(buf, sizeof buf, "%ld", static_cast<long>(v->u.number));
            text = buf;
            break;
        case T_STRING:
            check_legal_string(v->u.string);
            text = v->u.string;
            break;
        case T_ARRAY: text = "<ARRAY>"; break;
        case T_OBJECT:
            s = "OBJ(/";
            s += v->u.ob->name;
            s += ")";
            text = s.c_str();
            break;
        case T_MAPPING: text = "<MAPPING>"; break;
        case T_FUNCTION: text = "<FUNCTION>"; break;
        case T_REAL:
            snprintf(buf, sizeof buf, "%f", static_cast<double>(v->u.real));
            text = buf;
            break;
        case T_BUFFER: text = "<BUFFER>"; break;
        default: text = "<UNKNOWN>"; break;
        }
    }
    // The output goes to the current command giver, which do_write has set beforehand. With none,
    // tell_object writes it to stderr.
    tell_object(command_giver, text, static_cast<int>(std::strlen(text)));
}

void do_write(svalue* v) {
    // Without a command giver, a shadow writes to the object it shadows. The chain is then
    // followed down to its base, which receives the text.
    object* who = command_giver;
    if (!who && current_object)
        who = current_object->shadowing;
    if (who)
        who = innermost_shadow(who);
    save_command_giver(who);
    print_svalue(v);
    restore_command_giver();
}

void do_message(svalue* cls, svalue* msg, array* targets, array* exclude, int recurse) {
    for (int i = 0; i < targets->size; i++) {
        svalue* t = &targets->item[i];
        object* ob = nullptr;
        if (t->type == T_OBJECT)
            ob = t->u.ob;
        else if (t->type == T_STRING) {
            // A name may load its object. One that is hidden from the caller is skipped like one
            // that does not exist.
            ob = find_object(t->u.string);
            if (ob && !object_visible(ob))
                ob = nullptr;
        }
        if (gone(ob))
            continue;
        // A target that cannot hear acts as a container: with recurse set, its direct contents get
        // the message, but nothing nested deeper does. Here exclude is matched against the
        // contents, not against the container.
        if (!hears(ob)) {
            if (recurse) {
                for (object* o = ob->inventory_head; o;) {
                    object* next = o->next_sibling;
                    if (hears(o) && !excluded(o, exclude)) {
                        push_svalue(cls);
                        push_svalue(msg);
                        apply("receive_message", o, 2, ORIGIN_DRIVER);
                        if (o->flags & O_DESTRUCTED)
                            break;
                    }
                    o = next;
                }
            }
            continue;
        }
        if (excluded(ob, exclude))
            continue;
        push_svalue(cls);
        push_svalue(msg);
        apply("receive_message", ob, 2, ORIGIN_DRIVER);
    }
}

// ---------------------------------------------------------------------------
// Hiding.

bool valid_hide(object* ob) {
    if (gone(ob))
        return false;
    push_object(ob);
    svalue* r = apply_master_ob(APPLY_VALID_HIDE, 1);
    // With no master hiding is allowed, while a master that lacks the function or answers 0
    // refuses it.
    if (r == master_absent)
        return true;
    return r && !(r->type == T_NUMBER && r->u.number == 0);
}

bool object_visible(object* ob) {
    if (!(ob->flags & O_HIDDEN))
        return true;
    // Hidden objects see each other without the master being asked; other callers need its
    // permission.
    if (current_object && (current_object->flags & O_HIDDEN))
        return true;
    return valid_hide(current_object);
}

array* get_objects(bool (*filter)(object*, void*), void* data) {
    // The master is asked only when something is hidden, and before the list is walked, since its
    // LPC code may change the list.
    bool show_hidden = num_hidden == 0 ? false
                       : (current_object && (current_object->flags & O_HIDDEN)) ? true
                                                                                : valid_hide(current_object);
    // The candidates are copied first: a filter may run LPC code that
    // changes the list.  They need no references (a destructed object
    // stays readable until the next backend turn), and the vector goes
    // away by itself when an error in the filter unwinds.
    std::vector<object*> all;
    for (object* o = obj_list; o; o = o->next_all)
        if (show_hidden || !(o->flags & O_HIDDEN))
            all.push_back(o);
    // The result is cut at the largest allowed array size, so later matches may be missing.
    int room = static_cast<int>(all.size()) > max_array_size ? max_array_size : static_cast<int>(all.size());
    array* out = allocate_array(room);
    push_refed_array(out);   // released by the stack if the filter fails
    int kept = 0;
    for (size_t i = 0; i < all.size() && kept < room; i++) {
        object* o = all[i];
        // The flag is tested twice, because an earlier filter call may have destructed this object
        // and its own call may do so too.
        if ((o->flags & O_DESTRUCTED) || (filter && !filter(o, data)) || (o->flags & O_DESTRUCTED))
            continue;
        out->item[kept].type = T_OBJECT;
        out->item[kept].subtype = 0;
        out->item[kept].u.ob = o;
        add_ref(o, "get_objects");
        kept++;
    }
    sp--;   // the result leaves the stack with its reference
    // Rejected candidates leave unused slots at the end, which are trimmed off.
    return kept == room ? out : resize_array(out, kept);
}
