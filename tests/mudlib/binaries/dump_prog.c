// dump_prog: the file it writes is checked by the master, like any file
// the driver writes for the mudlib.  (The text of a dump is tested in the
// unit tests of the disassembler.)
#include "/include/test.h"

mixed test_writes_with_every_flag() {
    CHECK_EQ(catch(dump_prog(this_object())), 0);
    CHECK_EQ(catch(dump_prog(this_object(), 1)), 0);
    CHECK_EQ(catch(dump_prog(this_object(), 3, "/objects/dump.txt")), 0);
    // A file argument that is not a string means the default file.
    CHECK_EQ(catch(dump_prog(this_object(), 2, 5)), 0);
    return 1;
}

mixed test_refused_path() {
    CHECK_EQ(catch(dump_prog(this_object(), 0, "/secret/dump")), "*Invalid path '/secret/dump' for writing.\n");
    return 1;
}

// Whatever the master allows, the save binaries directory is written by
// the driver alone.
mixed test_save_binaries_directory_is_refused() {
    CHECK_EQ(catch(dump_prog(this_object(), 0, "/binaries/lib/thing.b")),
             "*Invalid path '/binaries/lib/thing.b' for writing.\n");
    CHECK_EQ(catch(dump_prog(this_object(), 0, "/binaries")), "*Invalid path '/binaries' for writing.\n");
    CHECK_EQ(catch(dump_prog(this_object(), 0, "/binaries_other")), 0);
    return 1;
}

mixed test_unopenable_file() {
    CHECK_EQ(catch(dump_prog(this_object(), 0, "/no/such/dir/dump")),
             "*Unable to open '/no/such/dir/dump' for writing.\n");
    return 1;
}

mixed test_destructed_argument() {
    object ob = clone_object("/binaries/lib/thing");
    destruct(ob);
    CHECK(catch(dump_prog(ob)) != 0);
    return 1;
}
