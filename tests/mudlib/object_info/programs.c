// What an object's program inherits, defines and stores; profiles, sizes,
// replaceability and variables by name.
#include "/include/test.h"

#define TOP "/object_info/lib/info_top"
#define BASE "/object_info/lib/info_base"

// test_fetch_and_store_variable expects this 7 and leaves 9 behind. test_variables expects exactly
// these two globals, in this order.
int my_var = 7;
mixed my_other;

mixed test_inherits() {
    object top = load_object(TOP);
    load_object(BASE);
    CHECK_EQ(inherits(BASE, top), 1);
    // loading a program loads what it inherits
    CHECK_EQ(inherits("/object_info/lib/info_other", top), 1);
    CHECK_EQ(inherits("/object_info/lib/only_create", top), 0);   // not loaded
    // A program does not count as inheriting itself.
    CHECK_EQ(inherits(TOP, top), 0);
    CHECK_EQ(inherits("/no/such/file", top), 0);
    CHECK_EQ(inherits(BASE, this_object()), 0);
    CHECK_EQ(inherits(BASE), 0);
    return 1;
}

// top keeps the base program it was compiled with, even after the base object is destructed and
// loaded anew. The answer 1 means the very program now loaded under that name; 2 means another
// program of the same file.
mixed test_inherits_after_a_recompile() {
    object top = load_object(TOP), base = find_object(BASE);
    if (!base)
        base = load_object(BASE);
    destruct(base);
    base = load_object(BASE);   // a new program of the same file
    CHECK_EQ(inherits(BASE, top), 2);
    return 1;
}

mixed test_functions() {
    object top = load_object(TOP);
    string *names = functions(top, 0);
    mixed *full = functions(top, 1);
    // The order of the inherited names is fixed, while that of the top program's own functions may
    // vary, so the last alternative checks just the beginning. The count of 6 below makes sure
    // that none is missing.
    string s = listing(names);
    int seen;
    // inherited first, in inherit order; no global initialiser
    CHECK(s == "base_fn,hidden_fn,other_fn,top_fn,call_base,make_pointer"
          || s == "base_fn,hidden_fn,other_fn,call_base,make_pointer,top_fn"
          || sscanf(s, "base_fn,hidden_fn,other_fn,%*s") == 1);
    // sscanf counts a skipped %*s as a match, so 2 would mean that the initialiser's name was
    // found in the list.
    CHECK(sscanf(s, "%*s#global_init#%*s") != 2);
    CHECK_EQ(count(names), 6);
    foreach (mixed *d in full) {
        if (d[0] == "top_fn") {
            seen++;
            // An entry holds the name, the number of arguments, the return type and then one item
            // per argument: 3 + 2 = 5 for top_fn.
            CHECK_EQ(count(d), 5);
            CHECK_EQ(d[1], 2);
            CHECK_EQ(d[2], "string ");
            CHECK_EQ(d[3], "object ");
            CHECK_EQ(d[4], "mixed * ");
        }
        if (d[0] == "base_fn") {
            seen++;
            // the base recorded no argument types
            CHECK_EQ(count(d), 5);
            CHECK_EQ(d[3], 0);
        }
    }
    // Without this, a missing entry would skip its checks unnoticed.
    CHECK_EQ(seen, 2);
    return 1;
}

mixed test_variables() {
    object top = load_object(TOP);
    mixed *full = variables(top, 1);
    // Inherited variables come first, in inherit order, which puts top_list at index 3 for the
    // type check below.
    CHECK_EQ(listing(variables(top, 0)), "base_count,base_name,other_map,top_list,top_real");
    CHECK_EQ(full[0][0], "base_count");
    CHECK_EQ(full[0][1], "int ");
    CHECK_EQ(full[3][1], "object * ");
    CHECK_EQ(listing(variables(this_object())), "my_var,my_other");
    return 1;
}

mixed test_function_exists() {
    object top = load_object(TOP);
    CHECK_EQ(function_exists("top_fn", top), "/object_info/lib/info_top");
    // The answer names the program that defines the function, not the object asked, and has no
    // ".c".
    CHECK_EQ(function_exists("base_fn", top), "/object_info/lib/info_base");
    // hidden_fn is static, so it is reported only when the third argument is 1. The initialiser
    // stays hidden even then.
    CHECK_EQ(function_exists("hidden_fn", top), 0);
    CHECK_EQ(function_exists("hidden_fn", top, 1), "/object_info/lib/info_base");
    CHECK_EQ(function_exists("no_such_fn", top), 0);
    CHECK_EQ(function_exists("#global_init#", top, 1), 0);
    CHECK_EQ(function_exists("test_function_exists"), "/object_info/programs");
    return 1;
}

mixed test_function_profile() {
    object top = clone_object(TOP);
    mixed *p;
    top->call_base();
    top->call_base();
    p = function_profile(top);
    // The three functions of info_top plus its initialiser; inherited functions such as base_fn
    // are not listed, although call_base calls it.
    CHECK_EQ(count(p), 4);   // own functions and the initialiser
    foreach (mapping m in p) {
        CHECK(m["self"] >= 0 && m["children"] >= 0);
        if (m["name"] == "call_base")
            CHECK(m["calls"] >= 2);
    }
    // the counters start again from 0
    foreach (mapping m in function_profile(top))
        CHECK_EQ(m["calls"], 0);
    return 1;
}

mixed test_program_info() {
    object top = load_object(TOP);
    mapping m = program_info(top), all = program_info(), c = program_info(clone_object(TOP));
    string *keys = ({ "header size", "code size", "function size", "string size", "var size",
                      "class size", "inherit size", "saved type size", "total size" });
    CHECK_EQ(m["header size"], 88);
    // Counts the two variables that info_top declares itself, not the three it inherits.
    CHECK_EQ(m["var size"], 2 * 6);
    CHECK_EQ(m["inherit size"], 2 * 12);
    CHECK(m["code size"] > 0);
    CHECK(m["total size"] > m["code size"]);
    CHECK(m["saved type size"] >= 3 * 2 + 4);
    foreach (string k in keys) {
        // A clone reports 0 throughout, since its program is accounted for by the object it was
        // cloned from.
        CHECK_EQ(c[k], 0);
        CHECK(all[k] >= m[k]);
    }
    // At least three programs are loaded at this point: info_top and the two it inherits.
    CHECK(all["header size"] >= 88 * 3);
    return 1;
}

mixed test_replaceable() {
    object only = load_object("/object_info/lib/only_create");
    object top = load_object(TOP);
    CHECK_EQ(replaceable(only), 1);
    CHECK_EQ(replaceable(only, ({ })), 1);
    CHECK_EQ(replaceable(top), 0);
    // The array names functions to disregard. With all three of its own functions listed top is
    // replaceable, with one listed it is not, and an element that is no string is skipped.
    CHECK_EQ(replaceable(top, ({ "top_fn", "call_base", "make_pointer" })), 1);
    CHECK_EQ(replaceable(top, ({ "top_fn", 5, "call_base", "make_pointer" })), 1);
    CHECK_EQ(replaceable(top, ({ "top_fn" })), 0);
    CHECK_EQ(replaceable(find_object("/secure/simul_efun")), 0);
    // Like only_create it defines nothing but create, yet it keeps a function pointer into its own
    // program, and the answer is 0.
    CHECK_EQ(replaceable(load_object("/object_info/lib/pointer_holder")), 0);
    return 1;
}

mixed test_function_owner() {
    object top = clone_object(TOP);
    function f = top->make_pointer();
    // The owner is the object in which the pointer was made, not the one that holds it now. The
    // pointer outlives that object, but then has the owner 0.
    CHECK_EQ(function_owner(f), top);
    CHECK_EQ(function_owner((: my_var :)), this_object());
    destruct(top);
    CHECK_EQ(function_owner(f), 0);
    return 1;
}

mixed test_fetch_and_store_variable() {
    CHECK_EQ(fetch_variable("my_var"), 7);
    // Writes to the global itself, as the direct read of my_var below shows.
    store_variable("my_var", 9);
    CHECK_EQ(my_var, 9);
    store_variable("my_other", ({ 1, 2 }));
    CHECK_EQ(listing(fetch_variable("my_other")), "1,2");
    // An unknown name is an error for reading and for storing alike; storing does not create a
    // variable.
    CHECK_EQ(catch(fetch_variable("nope")), "*No variable named 'nope'!\n");
    CHECK_EQ(catch(store_variable("nope", 1)), "*No variable named 'nope'!\n");
    CHECK_EQ(catch(fetch_variable("")), "*No variable named ''!\n");
    return 1;
}
