// The master's answers, uids and simul_efuns.
#include "/include/test.h"

// The uid of an object follows from its path as the master reads it. Only the object below
// uid/alice starts without an euid. It is one blueprint shared by the tests that follow, so an
// euid set in one of them is still there in the next; they set it themselves before relying on it.
mixed test_uids_follow_the_master() {
    object t = load_object("/objects/lib/uid/alice/thing");
    object mine = load_object("/objects/lib/room");
    object bb = load_object("/objects/lib/bb/thing");
    CHECK_EQ(getuid(t), "alice");
    CHECK_EQ(geteuid(t), 0);
    CHECK_EQ(getuid(master()), "Root");
    CHECK_EQ(geteuid(master()), "Root");
    CHECK_EQ(getuid(mine), "Root");
    CHECK_EQ(geteuid(mine), "Root");
    // a backbone object loaded by a Root object acts with the loader's euid
    CHECK_EQ(getuid(bb), "Root");
    CHECK_EQ(geteuid(bb), "Root");
    return 1;
}

// Without an euid an object can neither clone nor load. The two efuns word their errors
// differently, so both texts are compared.
mixed test_no_euid_no_loading() {
    object t = load_object("/objects/lib/uid/alice/thing");
    t->set(0);
    CHECK_EQ(t->try_clone(), "*Object must call seteuid() prior to calling clone_object().\n");
    CHECK_EQ(t->try_load(), "*Can't load objects when no effective user.\n");
    return 1;
}

mixed test_seteuid() {
    object t = load_object("/objects/lib/uid/alice/thing");
    CHECK_EQ(t->set("alice"), 1);
    CHECK_EQ(t->query_euid(), "alice");
    // Given a function pointer, geteuid() answers with the euid of the object that owns the
    // function.
    CHECK_EQ(t->query_euid_of_pointer(), "alice");
    // catch() gives 0 when nothing was raised, so here 0 means that the clone was made.
    CHECK_EQ(t->try_clone(), 0);
    // A refusal by the master is reported as 0 and leaves the old euid in place, as the next check
    // shows.
    CHECK_EQ(t->set("Forbidden"), 0);
    CHECK_EQ(t->query_euid(), "alice");
    CHECK_EQ(t->set(0), 1);
    CHECK_EQ(t->query_euid(), 0);
    // The integer 0 is accepted as "no euid", but any other integer is a bad argument and raises
    // an error.
    CHECK(sscanf(t->bad_set(), "*Bad Argument 1 to seteuid()%*s") == 1);
    return 1;
}

// export_uid() needs an euid in the giver and none in the receiver. A giver without one raises an
// error, while a receiver that already has one merely makes the call answer 0.
mixed test_export_uid() {
    object t = load_object("/objects/lib/uid/alice/thing");
    object fresh = clone_object("/objects/lib/uid/alice/thing");
    object other = clone_object("/objects/lib/uid/alice/thing");
    t->set(0);
    CHECK_EQ(catch(t->give(fresh)), "*Illegal to export uid 0\n");
    t->set("alice");
    CHECK_EQ(t->give(fresh), 1);
    CHECK_EQ(getuid(fresh), "alice");
    other->set("alice");
    CHECK_EQ(t->give(other), 0);
    return 1;
}

mixed test_simul_efuns() {
    CHECK_EQ(sim_hello(), "hello");
    CHECK_EQ(sim_twice(21), 42);
    return 1;
}

mixed test_reloading_the_simul_efun_object() {
    object old = find_object("/secure/simul_efun");
    object fresh;
    int n;
    CHECK(old);
    sim_count();
    // Two calls bring the counter to at least 2, so the 1 expected after the reload can only come
    // from a new object with fresh variables.
    n = sim_count();
    CHECK(n >= 2);
    destruct(old);
    fresh = find_object("/secure/simul_efun");
    CHECK(fresh);
    CHECK(fresh != old);
    // code compiled against the old object calls the new one
    CHECK_EQ(sim_count(), 1);
    CHECK_EQ(sim_hello(), "hello");
    return 1;
}

mixed test_destructing_the_master_reloads_it() {
    object old = master();
    destruct(old);
    // The driver cannot do without a master, so a new copy has to be in place by the time
    // destruct() returns.
    CHECK(master());
    CHECK(master() != old);
    CHECK_EQ(file_name(master()), "/secure/master");
    // the new master answers at once
    CHECK_EQ(catch(load_object("/objects/lib/denied")),
             "*master object: valid_object() denied permission to load '/objects/lib/denied'.\n");
    CHECK_EQ(getuid(master()), "Root");
    return 1;
}

mixed test_failed_master_reload_keeps_the_old_master() {
    object old = master(), flag = load_object("/objects/lib/break_master_reload");
    int eflag = old->query_eflag();
    mixed err;
    // The raised eflag marks this one master. A reloaded copy would start without the value, so
    // finding it later proves that the old object is still in charge.
    old->set_eflag(eflag + 7);
    eflag += 7;
    err = catch(destruct(old));
    // The flag object goes away right after the attempt and before the checks, so that it does not
    // outlast this test if one of them fails.
    destruct(flag);
    CHECK_EQ(err, "*Destruct on vital object failed: new copy failed to reload.");
    // (the failed destruct still took the object off the value stack, so
    // the local variable reads 0: compare through the eflag it keeps)
    CHECK(master());
    CHECK(find_object("/secure/master") == master());
    CHECK_EQ(master()->query_eflag(), eflag);
    CHECK_EQ(catch(load_object("/objects/lib/denied")),
             "*master object: valid_object() denied permission to load '/objects/lib/denied'.\n");
    return 1;
}

mixed test_compile_errors_go_to_log_error() {
    mixed err;
    int found;
    master()->clear_logged();
    err = catch(load_object("/objects/lib/broken"));
    CHECK_EQ(err, "*Error in loading object '/objects/lib/broken'\n");
    foreach (string m in master()->query_logged())
        if (sscanf(m, "/objects/lib/broken.c line 3: %*s") == 1)
            found++;
    CHECK(found >= 1);
    return 1;
}

mixed test_caught_errors_reach_the_error_handler() {
    mixed err;
    mapping last;
    master()->clear_errors();
    // Calling a function that an object does not have gives 0 and raises nothing, so no error is
    // caught here.
    err = catch(load_object("/objects/lib/room")->no_such_function_is_fine());
    CHECK_EQ(err, 0);
    err = catch(call_other("/objects/lib/timer", "error_now"));
    CHECK(err);
    // The loop leaves the last recorded error in the variable, or 0 if there was none, which the
    // check below it would catch.
    foreach (mapping e in master()->query_errors())
        last = e;
    CHECK(last);
    CHECK_EQ(last["error"], err);
    // The file recorded is the one where the error was raised, with its .c, and not the file that
    // caught it.
    CHECK_EQ(last["file"], "/objects/lib/timer.c");
    return 1;
}
