// Data safety when the disk fills or a directory cannot be read: the
// efun fails cleanly and what existed before stays whole.
// scratch-tmpfs: files/full 64k
// scratch-unreadable: files/locked
#include "/include/test.h"
#include "/files/lib/eq.h"

#define FULL "/files/full"

string big;

int mounted() { return file_size(FULL + "/.mounted") == 0; }

mixed test_setup() {
    big = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n";
    for (int i = 0; i < 11; i++)
        big += big;   // 131072 bytes: twice the small disk
    EQ(mkdir("/files/tmp"), 1);
    EQ(write_file("/files/tmp/big", big, 1), 1);
    if (mounted())
        EQ(write_file(FULL + "/keep", "old\n", 1), 1);
    return 1;
}

mixed test_write_file_on_a_full_disk() {
    if (!mounted())
        return 1;
    EQ(write_file(FULL + "/keep", big, 1), 0);
    EQ(read_file(FULL + "/keep"), "old\n");
    EQ(write_file(FULL + "/keep", big), 0);
    EQ(read_file(FULL + "/keep"), "old\n");
    EQ(write_file(FULL + "/new", big), 0);
    EQ(file_size(FULL + "/new"), -1);
    EQ(listing(get_dir(FULL + "/")), ".mounted,keep");
    return 1;
}

mixed test_cp_and_rename_onto_a_full_disk() {
    if (!mounted())
        return 1;
    EQ(cp("/files/tmp/big", FULL + "/keep"), -3);
    EQ(read_file(FULL + "/keep"), "old\n");
    // Another device: rename copies, and keeps the source when that fails.
    EQ(rename("/files/tmp/big", FULL + "/keep"), 1);
    EQ(read_file(FULL + "/keep"), "old\n");
    EQ(file_size("/files/tmp/big"), 131072);
    EQ(rename("/files/tmp/big", FULL), 1);
    EQ(file_size(FULL + "/big"), -1);
    EQ(file_size("/files/tmp/big"), 131072);
    EQ(listing(get_dir(FULL + "/")), ".mounted,keep");
    // A move that fits goes through and removes its source.
    EQ(write_file("/files/tmp/small", "small\n", 1), 1);
    EQ(rename("/files/tmp/small", FULL + "/keep"), 0);
    EQ(read_file(FULL + "/keep"), "small\n");
    EQ(file_size("/files/tmp/small"), -1);
    return 1;
}

mixed test_write_bytes_on_a_full_disk() {
    string chunk = big[0..8191];
    if (!mounted())
        return 1;
    // Fill what is left.
    for (int i = 0; i < 20; i++)
        if (!write_file(FULL + "/fill" + i, chunk, 1))
            break;
    EQ(write_bytes(FULL + "/keep", 2, big[0..9999]), 0);
    EQ(read_file(FULL + "/keep"), "small\n");
    return 1;
}

mixed test_unreadable_directory() {
    if (file_size("/files/locked.root") >= 0)
        return 1;
    EQ(get_dir("/files/locked/"), 0);
    EQ(read_file("/files/locked/x"), 0);
    EQ(write_file("/files/locked/x", "x", 1), 0);
    return 1;
}
