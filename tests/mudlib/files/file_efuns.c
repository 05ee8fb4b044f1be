// The file efuns' results and errors on a scratch directory.
#include "/include/test.h"
#include "/files/lib/eq.h"

// The tests share this directory and build on what earlier ones left in it: test_write_bytes edits
// the b of test_read_bytes, and test_stat and test_cp need the d of test_get_dir_forms. Moving or
// renaming a test can break later ones.
#define T "/files/tmp"


// Takes a function pointer so that the efun runs inside the catch. The result is the error text,
// or 0 when the call raises nothing; the efun's own return value is lost.
string err(function f) {
    string e = catch(evaluate(f));
    return e;
}

// Needs a world where T does not exist yet, since the first mkdir must return 1 and the second 0.
// A size of -2 marks a directory and -1 a file that is not there. Both sub and gone are removed
// again, which the listing in the next test counts on.
mixed test_mkdir_rmdir_rm() {
    EQ(mkdir(T), 1);
    EQ(mkdir(T), 0);
    EQ(file_size(T), -2);
    EQ(file_size(T + "/"), -2);
    EQ(mkdir(T + "/sub"), 1);
    EQ(rmdir(T + "/sub"), 1);
    EQ(rmdir(T + "/sub"), 0);
    EQ(write_file(T + "/gone", "x"), 1);
    EQ(rm(T + "/gone"), 1);
    EQ(rm(T + "/gone"), 0);
    EQ(file_size(T + "/gone"), -1);
    EQ(rm(T), 0);
    EQ(mkdir("/secret/d"), 0);
    return 1;
}

// Without the third argument the text is appended; with 1 it replaces the file. A refused path
// returns 0, while a directory as the target raises an error.
mixed test_write_file_replaces_or_appends() {
    EQ(write_file(T + "/w", "one\n"), 1);
    EQ(write_file(T + "/w", "two\n"), 1);
    EQ(read_file(T + "/w"), "one\ntwo\n");
    EQ(write_file(T + "/w", "new\n", 1), 1);
    EQ(read_file(T + "/w"), "new\n");
    EQ(file_size(T + "/w"), 4);
    EQ(write_file("/secret/w", "x"), 0);
    EQ(err((: write_file, T, "x", 1 :)),
             "*Wrong permissions for opening file /files/tmp for overwrite.\n\"Is a directory\"\n");
    EQ(err((: write_file, T, "x" :)),
             "*Wrong permissions for opening file /files/tmp for append.\n\"Is a directory\"\n");
    // No temporary file is left beside the written one.
    EQ(listing(get_dir(T + "/")), "w");
    return 1;
}

mixed test_read_file_lines() {
    string f = "/files/lib/crlf.txt";
    EQ(read_file(f), "one\ntwo\nthree\rx\nfour");
    // The second argument is the first line to read, counted from 1, and the third is the number
    // of lines. A start of 0 reads from the first line, and a count past the end gives what is
    // left.
    EQ(read_file(f, 2, 1), "two\n");
    EQ(read_file(f, 0, 2), "one\ntwo\n");
    EQ(read_file(f, 4), "four");
    EQ(read_file(f, 4, 5), "four");
    EQ(read_file(f, 5), 0);
    EQ(read_file(f, 1, -1), 0);
    EQ(read_file(T + "/missing"), 0);
    EQ(read_file(T), 0);
    // An empty file reads as "", which keeps it apart from the 0 of a missing one.
    EQ(write_file(T + "/empty", "", 1), 1);
    EQ(read_file(T + "/empty"), "");
    EQ(read_file("/secret/x"), 0);
    EQ(err((: read_file, "/files/lib/nul.txt" :)), "*Attempted to read '\\0' into string!\n");
    return 1;
}

mixed test_read_file_limit() {
    // The test world reads at most 200000 characters.
    string line = "0123456789012345678901234567890123456789012345678\n", big = "";
    int i;
    for (i = 0; i < 5000; i++)
        big += line;
    EQ(write_file(T + "/big", big, 1), 1);
    EQ(file_size(T + "/big"), 250000);
    EQ(read_file(T + "/big"), 0);
    // The limit applies to the text returned, not to the file. Each line has 50 characters, so a
    // start at 4990 returns 11 lines, a start at 1000 would need 4001 * 50 = 200050 and gives 0,
    // and a start at 2000 needs 150050 and fits.
    EQ(read_file(T + "/big", 4990), line + line + line + line + line + line + line + line + line + line + line);
    EQ(read_file(T + "/big", 1, 2), line + line);
    EQ(read_file(T + "/big", 1000), 0);
    EQ(read_file(T + "/big", 2000) == big[50 * 1999..], 1);
    return 1;
}

mixed test_read_bytes() {
    EQ(write_file(T + "/b", "abcdefgh", 1), 1);
    EQ(read_bytes(T + "/b"), "abcdefgh");
    // A negative start counts from the end: -4 of 8 bytes is offset 4. A length past the end is
    // cut short, but a start at the very end gives 0.
    EQ(read_bytes(T + "/b", -4, 4), "efgh");
    EQ(read_bytes(T + "/b", 2, 3), "cde");
    EQ(read_bytes(T + "/b", 6, 10), "gh");
    EQ(read_bytes(T + "/b", 8, 1), 0);
    EQ(read_bytes(T + "/b", 0, -1), 0);
    EQ(read_bytes(T + "/missing"), 0);
    EQ(err((: read_bytes, T + "/b", 0, 10001 :)),
             "*Transfer exceeded maximum allowed number of bytes.\n");
    return 1;
}

mixed test_write_bytes() {
    string big = "x";
    EQ(write_bytes(T + "/b", 2, "XY"), 1);
    EQ(read_file(T + "/b"), "abXYefgh");
    // Offset -1 is the last of 8 bytes, so "Z!" overwrites the h and grows the file to 9. Writing
    // at 9, the end, then appends, while 11 would leave a gap after 10 bytes and is refused.
    EQ(write_bytes(T + "/b", -1, "Z!"), 1);
    EQ(read_file(T + "/b"), "abXYefgZ!");
    EQ(write_bytes(T + "/b", 9, "+"), 1);
    EQ(write_bytes(T + "/b", 11, "+"), 0);
    EQ(write_bytes(T + "/b", -20, "+"), 0);
    EQ(read_file(T + "/b"), "abXYefgZ!+");
    EQ(write_bytes(T + "/nb", 0, "new"), 1);
    EQ(read_file(T + "/nb"), "new");
    EQ(write_bytes(T + "/b", 0, ""), 0);
    EQ(write_bytes("/secret/b", 0, "x"), 0);
    // Fourteen doublings make 16384 bytes, too many for one call; the file must stay as it was.
    for (int i = 0; i < 14; i++)
        big += big;
    EQ(write_bytes(T + "/b", 0, big), 0);
    EQ(read_file(T + "/b"), "abXYefgZ!+");
    return 1;
}

mixed test_get_dir_forms() {
    mixed *long;
    mkdir(T + "/d");
    mkdir(T + "/d/sub");
    write_file(T + "/d/b.c", "12345", 1);
    write_file(T + "/d/a.c", "1", 1);
    write_file(T + "/d/c.h", "", 1);
    EQ(listing(get_dir(T + "/d/")), "a.c,b.c,c.h,sub");
    EQ(listing(get_dir(T + "/d/.")), "a.c,b.c,c.h,sub");
    // Without a trailing slash the path names the entry itself, not its contents. A pattern that
    // matches nothing gives an empty array, but a missing directory gives 0.
    EQ(listing(get_dir(T + "/d")), "d");
    EQ(listing(get_dir(T + "/d/*.c")), "a.c,b.c");
    EQ(listing(get_dir(T + "/d/?.h")), "c.h");
    EQ(listing(get_dir(T + "/d/*x*")), "");
    EQ(get_dir(T + "/nowhere/"), 0);
    EQ(get_dir(T + "/nowhere/*"), 0);
    EQ(get_dir("/secret/"), 0);
    // With -1 each entry is an array of name, size and time. The indexes below rely on the order
    // a.c, b.c, c.h, sub.
    long = get_dir(T + "/d/", -1);
    EQ(count(long), 4);
    EQ(long[1][0], "b.c");
    EQ(long[1][1], 5);
    CHECK(long[1][2] > 1000000000);
    EQ(long[3][0], "sub");
    EQ(long[3][1], -2);
    long = get_dir(T + "/d/b.c", -1);
    EQ(count(long), 1);
    EQ(long[0][1], 5);
    return 1;
}

mixed test_stat() {
    mixed *s = stat(T + "/d/b.c");
    EQ(count(s), 3);
    EQ(s[0], 5);
    EQ(s[2], 0);
    EQ(listing(stat(T + "/d/")), "a.c,b.c,c.h,sub");
    EQ(stat(T + "/missing/"), 0);
    EQ(stat("/secret/x"), 0);
    // The third element was 0 for b.c, which is not loaded as an object; it becomes positive for
    // obj.c only through this load.
    load_object("/files/lib/obj");
    s = stat("/files/lib/obj.c");
    CHECK(s[2] > 0);
    return 1;
}

mixed test_cp() {
    EQ(write_file(T + "/src", "source text\n", 1), 1);
    EQ(cp(T + "/src", T + "/dst"), 1);
    EQ(read_file(T + "/dst"), "source text\n");
    EQ(write_file(T + "/dst", "old\n", 1), 1);
    EQ(cp(T + "/src", T + "/dst"), 1);
    EQ(read_file(T + "/dst"), "source text\n");
    // A directory as the target receives the file under its own name. The next test needs this
    // d/src.
    EQ(cp(T + "/src", T + "/d"), 1);
    EQ(read_file(T + "/d/src"), "source text\n");
    EQ(cp("/secret/x", T + "/x"), -1);
    EQ(cp(T + "/src", "/secret/x"), -2);
    EQ(cp(T + "/d", T + "/e"), -1);
    EQ(err((: cp, T + "/missing", T + "/x" :)), "*/files/tmp/missing: lstat failed\n");
    return 1;
}

// Every spelling of the same file raises the same-file error and leaves
// the file whole.
mixed test_cp_same_file() {
    string same = "*`/files/tmp/d/src' and `/files/tmp/d/src' are the same file";
    // The directory target is extended to d/src before the comparison, so the message shows the
    // full path.
    EQ(err((: cp, T + "/d/src", T + "/d" :)), same);
    EQ(err((: cp, T + "/d/src", T + "/d/src" :)), same);
    EQ(err((: cp, T + "/d/src", T + "//d/src" :)),
             "*`/files/tmp/d/src' and `/files/tmp//d/src' are the same file");
    EQ(err((: cp, T + "/d/src", T + "/d/" :)),
             "*`/files/tmp/d/src' and `/files/tmp/d/src' are the same file");
    EQ(read_file(T + "/d/src"), "source text\n");
    return 1;
}

// Here 0 means success and 1 a refused path, the reverse of mkdir and write_file.
mixed test_rename() {
    EQ(write_file(T + "/r1", "r1\n", 1), 1);
    EQ(rename(T + "/r1", T + "/r2"), 0);
    EQ(file_size(T + "/r1"), -1);
    EQ(read_file(T + "/r2"), "r1\n");
    // onto an existing file: replaced
    EQ(write_file(T + "/r3", "r3\n", 1), 1);
    EQ(rename(T + "/r2", T + "/r3"), 0);
    EQ(read_file(T + "/r3"), "r1\n");
    // onto a directory: moved into it
    EQ(rename(T + "/r3", T + "/d"), 0);
    EQ(read_file(T + "/d/r3"), "r1\n");
    // a directory, with a trailing slash
    EQ(mkdir(T + "/m"), 1);
    EQ(rename(T + "/m/", T + "/n"), 0);
    EQ(file_size(T + "/n"), -2);
    EQ(rename("/secret/x", T + "/x"), 1);
    EQ(rename(T + "/d/r3", "/secret/x"), 1);
    EQ(err((: rename, T + "/missing", T + "/x" :)), "*/files/tmp/missing: lstat failed\n");
    EQ(err((: rename, T + "/d/r3", T + "//d/r3" :)),
             "*`/files/tmp/d/r3' and `/files/tmp//d/r3' are the same file");
    EQ(err((: rename, T + "/d/r3", T + "/d" :)),
             "*`/files/tmp/d/r3' and `/files/tmp/d/r3' are the same file");
    EQ(read_file(T + "/d/r3"), "r1\n");
    EQ(mkdir(T + "/n/sub"), 1);
    EQ(mkdir(T + "/sub"), 1);
    // Moving sub onto the directory n means n/sub, which already exists as a directory, so the
    // move is refused. The next call fails because n would end up inside itself.
    EQ(err((: rename, T + "/sub", T + "/n" :)), "*/files/tmp/n/sub: cannot overwrite directory");
    EQ(err((: rename, T + "/n", T + "/n/sub/x" :)), "*cannot move `/files/tmp/n' to `/files/tmp/n/sub/x'\n");
    return 1;
}

mixed test_link() {
    EQ(write_file(T + "/l1", "l1\n", 1), 1);
    EQ(write_file(T + "/nolink", "x", 1), 1);
    EQ(link(T + "/nolink", T + "/l9"), 0);
    // A refused target returns 1 and a missing source raises its lstat error, so both are settled
    // before the "not supported" error. That error leaves the target as it was, absent or with its
    // old text.
    EQ(link(T + "/l1", "/secret/l"), 1);
    EQ(err((: link, T + "/l1", T + "/l2" :)), "*link() not supported.\n");
    EQ(file_size(T + "/l2"), -1);
    EQ(write_file(T + "/l2", "keep\n", 1), 1);
    EQ(err((: link, T + "/l1", T + "/l2" :)), "*link() not supported.\n");
    EQ(read_file(T + "/l2"), "keep\n");
    EQ(err((: link, T + "/none", T + "/l3" :)), "*/files/tmp/none: lstat failed\n");
    return 1;
}

mixed test_dump_file_descriptors() {
    string a, b, c;
    // The last %s takes all remaining rows. Only the first descriptor number is compared, as the
    // other columns depend on the machine.
    EQ(sscanf(dump_file_descriptors(), "%s\n%s\n%s", a, b, c), 3);
    EQ(a, "Fd  Device Number  Inode   Mode    Uid    Gid      Size");
    EQ(b, "--  -------------  -----  ------  -----  -----  ----------");
    EQ(c[0..1], " 0");
    return 1;
}

mixed test_read_and_write_buffer() {
    buffer b;
    EQ(write_file(T + "/buf", "abcdef", 1), 1);
    b = read_buffer(T + "/buf", 1, 3);
    CHECK(b);
    EQ(read_buffer(b), "bcd");
    EQ(read_buffer(T + "/buf", 6), 0);
    EQ(read_buffer("/secret/x"), 0);
    EQ(write_buffer(T + "/buf", 2, "XY"), 1);
    EQ(read_file(T + "/buf"), "abXYef");
    // b still holds the "bcd" read earlier, and offset 6 is the end of the file, so it is
    // appended.
    EQ(write_buffer(T + "/buf", 6, b), 1);
    EQ(read_file(T + "/buf"), "abXYefbcd");
    EQ(write_buffer("/secret/x", 0, "x"), 0);
    // The buffer forms.
    EQ(write_buffer(b, -1, "!"), 1);
    EQ(read_buffer(b), "bc!");
    // Two bytes at -1 would run past the end of the 3-byte buffer; unlike a file, it does not
    // grow.
    EQ(write_buffer(b, -1, "!!"), 0);
    return 1;
}

// More entries than an array may hold: the first max_array_size, no error.
mixed test_get_dir_over_the_array_limit() {
    EQ(mkdir(T + "/many"), 1);
    for (int i = 0; i < 15010; i++)
        write_file(T + "/many/" + i, "", 1);
    EQ(count(get_dir(T + "/many/")), 15000);
    // The names run from 0 to 15009, so 1 + 10 + 100 + 1000 + 5010 = 6121 begin with 1. Finding
    // them all shows that the limit counts matches, not entries scanned.
    EQ(count(get_dir(T + "/many/1*")), 6121);
    return 1;
}
