// Paths that would reach outside the mudlib, against every efun that takes
// a path.  The test master permits them all (or answers a path of its own
// that climbs out), so the driver's own rules must refuse each one.
// scratch-symlink: files/out .
// scratch-symlink: files/dangling nowhere-yet
#include "/include/test.h"

string *tricks() {
    string long = "a", nul = read_bytes("/files/lib/nul.txt", 2, 1);
    for (int i = 0; i < 13; i++)
        long += long;
    return ({
        "../test.cfg", "/../test.cfg", "files/../../test.cfg", "files/..",
        "/files/lib/../../../test.cfg", "./files", "files/./lib",
        "//test.cfg", "//etc/passwd", "///files",
        "\\..\\test.cfg", "files\\..\\..\\test.cfg", "\\\\etc\\passwd",
        "files/out/test.cfg", "files/out", "files/out/", "files/out/lib/files/out/x",
        "files/dangling", "files/out/new",
        "/files/" + long, long + "/x",
        "files:x", "files#x",
        // a zero byte (read from a file: literals cannot hold one)
        "files/lib/obj.c" + nul + "/../../test.cfg", "files/lib/" + nul,
    });
}

// What each efun gives for a refused path, and a call of it.
mixed *refusals() {
    return ({
        ({ "read_file", 0, (: read_file($1) :) }),
        ({ "write_file", 0, (: write_file($1, "x") :) }),
        ({ "read_bytes", 0, (: read_bytes($1) :) }),
        ({ "write_bytes", 0, (: write_bytes($1, 0, "x") :) }),
        ({ "file_size", -1, (: file_size($1) :) }),
        ({ "get_dir", 0, (: get_dir($1) :) }),
        ({ "stat", 0, (: stat($1) :) }),
        ({ "rm", 0, (: rm($1) :) }),
        ({ "mkdir", 0, (: mkdir($1) :) }),
        ({ "rmdir", 0, (: rmdir($1) :) }),
        ({ "cp from", -1, (: cp($1, "/files/copy") :) }),
        ({ "cp to", -2, (: cp("/files/lib/crlf.txt", $1) :) }),
        ({ "rename from", 1, (: rename($1, "/files/moved") :) }),
        ({ "rename to", 1, (: rename("/files/lib/obj.c", $1) :) }),
        ({ "link from", 1, (: link($1, "/files/linked") :) }),
        ({ "link to", 1, (: link("/files/lib/obj.c", $1) :) }),
    });
}

mixed test_every_trick_is_refused() {
    mixed *r = refusals();
    string bad = "";
    foreach (string path in tricks()) {
        foreach (mixed *how in r) {
            mixed got;
            string e = catch(got = evaluate(how[2], path));
            if (e)
                bad += how[0] + "(" + path[0..40] + ") raised " + e;
            else if (got != how[1])
                bad += how[0] + "(" + path[0..40] + ") gave " + show(got) + "\n";
        }
    }
    return bad == "" ? 1 : bad;
}

// The master answers a path of its own that climbs out for these.
mixed test_master_answer_is_checked_too() {
    string p = "/files/redirect-to-parent";
    CHECK_EQ(write_file(p, "x"), 0);
    CHECK_EQ(write_bytes(p, 0, "x"), 0);
    CHECK_EQ(rm(p), 0);
    CHECK_EQ(mkdir(p), 0);
    CHECK_EQ(rmdir(p), 0);
    CHECK_EQ(cp("/files/lib/obj.c", p), -2);
    CHECK_EQ(rename("/files/lib/obj.c", p), 1);
    return 1;
}

mixed test_nothing_was_touched() {
    CHECK_EQ(file_size("/files/copy"), -1);
    CHECK_EQ(file_size("/files/moved"), -1);
    CHECK_EQ(file_size("/files/lib/obj.c"), 7);
    CHECK_EQ(read_file("/files/lib/crlf.txt", 1, 1), "one\n");
    return 1;
}

// An absolute path means the mudlib's own root; inner links that stay
// inside are followed.
mixed test_paths_inside_still_work() {
    CHECK_EQ(file_size("/files/lib/obj.c"), 7);
    CHECK_EQ(file_size("files/lib/obj.c"), 7);
    CHECK_EQ(file_size("files//lib/obj.c"), 7);
    CHECK_EQ(file_size("files\\lib\\obj.c"), 7);
    CHECK_EQ(file_size("/"), -2);
    CHECK_EQ(listing(get_dir("/files/lib/o*")), "obj.c");
    return 1;
}

// An entry whose status cannot be had (here a link to nothing, as a file
// removed between the listing and its status would be) is left out of the
// long form.
mixed test_long_listing_leaves_out_vanished_entries() {
    mapping names = ([ ]);
    CHECK_EQ(listing(get_dir("/files/d*")), "dangling");
    foreach (mixed *e in get_dir("/files/", -1))
        names[e[0]] = 1;
    CHECK(!names["dangling"]);
    CHECK(names["lib"]);
    return 1;
}
