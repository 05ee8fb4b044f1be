// save_object and restore_object with real files: the exact bytes of save
// files, which variables are written, the replacement of the old file and
// the failures that must keep it, and damaged input of every kind.
#include "world/save_object_fixture.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <random>

#include "values/array.h"
#include "world/save_object.h"

namespace {

// Declares a variable for each kind of value, in the order in which the save file must list them.
// zero keeps the value 0 and hidden is static, so both are missing from a plain save. The array
// also holds the object itself, which checks an object nested inside another value.
const char* kAllTypes = R"(
class pair { int a; string b; }
int zero;
int num;
static int hidden;
string str;
float real;
mixed *arr;
mapping map;
class pair cls;
object ob;
function fp;

void setup() {
    num = -12;
    hidden = 7;
    str = "say \"hi\"\\n\n";
    real = 1.5;
    arr = ({ 1, ({ }), "x", this_object() });
    map = ([ "k" : ({ 2 }) ]);
    cls = new(class pair, a : 3, b : "b");
    ob = this_object();
    fp = (: setup :);
}
)";

using SaveObjectBytes = SaveObjectFixture;

TEST_F(SaveObjectBytes, EveryValueTypeInSlotOrder) {
    object* o = load("all_types", kAllTypes);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(call(o, "setup"), "");
    int r = 0;
    // The directory does not exist yet and saving does not create it. The failure is raised as an
    // LPC error, and its message names the temporary file, which is the one opened first.
    ASSERT_EQ(guarded([&] { r = save_object(o, "saved/all", 0); }),
              "*Could not open /saved/all.o.tmp for a save.\n");
    mkdir("saved", 0777);
    ASSERT_EQ(guarded([&] { r = save_object(o, "saved/all", 0); }), "");
    // The newline inside str is written as "\r", so a value stays on one line. Objects and
    // functions are written as nothing: after the name at top level, between two commas inside the
    // array.
    const std::string want =
        "#/all_types.c\n"
        "num -12\n"
        "str \"say \\\"hi\\\"\\\\n\r\"\n"
        "real 1.500000\n"
        "arr ({1,({}),\"x\",,})\n"
        "map ([\"k\":({2,}),])\n"
        "cls (/3,\"b\",/)\n"
        "ob \n"
        "fp \n";
    EXPECT_EQ(read_file("saved/all.o"), want);
    // One per program level plus the bytes of the variable lines.
    EXPECT_EQ(r, 1 + (int)(want.size() - std::strlen("#/all_types.c\n")));
    // The temporary file has become the save file, so nothing is left under its name.
    EXPECT_FALSE(exists("saved/all.o.tmp"));

    // Zeros on request; ".c" and ".o" endings name the same file.
    ASSERT_EQ(guarded([&] { r = save_object(o, "saved/all.c", 1); }), "");
    // The header takes 14 bytes and "zero 0\n" takes 7, so 22 bytes reach the first letter of the
    // next variable. That is enough to show that the 0 is now written.
    EXPECT_EQ(read_file("saved/all.o").substr(0, 22), "#/all_types.c\nzero 0\nn");
    ASSERT_EQ(guarded([&] { r = save_object(o, "/saved/all.o", 0); }), "");
    EXPECT_EQ(read_file("saved/all.o"), want);
}

TEST_F(SaveObjectBytes, CloneNamesItsBlueprintsFile) {
    object* o = load("thing", "int n = 3;\n");
    ASSERT_NE(o, nullptr);
    object* c = clone_of(o, 17);
    ASSERT_EQ(guarded([&] { save_object(c, "thing_save", 0); }), "");
    // The header names /thing.c and not thing#17, and the value 3 comes from the clone's own
    // initialization.
    EXPECT_EQ(read_file("thing_save.o"), "#/thing.c\nn 3\n");
}

TEST_F(SaveObjectBytes, InheritedVariablesFirstAndStaticInheritsSkipped) {
    write_file("base.c", "int b1 = 1;\nstatic int b2 = 2;\nint b3 = 3;\n");
    write_file("quiet.c", "int q = 9;\n");
    // The two parents have only been written to disk. load() compiles them when the compile of
    // this source asks for them.
    object* o = load("derived",
                     "inherit \"base\";\nstatic inherit \"quiet\";\nint own = 4;\n"
                     "void set_q(int v) { q = v; }\n");
    ASSERT_NE(o, nullptr);
    int r = 0;
    ASSERT_EQ(guarded([&] { r = save_object(o, "d", 0); }), "");
    EXPECT_EQ(read_file("d.o"), "#/derived.c\nb1 1\nb3 3\nown 4\n");
    // Three program levels, then "b1 1\n" and "b3 3\n" with 5 bytes each and "own 4\n" with 6,
    // which makes 19.
    EXPECT_EQ(r, 3 + 5 + 5 + 6);

    // Restoring clears what would be saved; static variables and the
    // variables of a static inherit keep their values.
    write_file("d.o", "#/derived.c\nown 8\n");
    int ok = 0;
    ASSERT_EQ(guarded([&] { ok = restore_object(o, "d", 0); }), "");
    EXPECT_EQ(ok, 1);
    // Inherited variables take the lower slots in the order of the inherit lines: base has 0 to 2,
    // quiet has 3, and the object's own variable comes last at 4.
    EXPECT_EQ(o->variables[0].u.number, 0);   // b1
    EXPECT_EQ(o->variables[1].u.number, 2);   // b2
    EXPECT_EQ(o->variables[2].u.number, 0);   // b3
    EXPECT_EQ(o->variables[3].u.number, 9);   // q
    EXPECT_EQ(o->variables[4].u.number, 8);   // own
}

TEST_F(SaveObjectBytes, RoundTripIntoAnotherObject) {
    object* o = load("all_types", kAllTypes);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(call(o, "setup"), "");
    ASSERT_EQ(guarded([&] { save_object(o, "rt", 0); }), "");
    // setup() was never called in the clone, so the values it saves below must have come from the
    // file.
    object* c = clone_of(o, 2);
    int r = 0;
    ASSERT_EQ(guarded([&] { r = restore_object(c, "rt", 0); }), "");
    EXPECT_EQ(r, 1);
    ASSERT_EQ(guarded([&] { save_object(c, "rt2", 0); }), "");
    // Objects and function pointers come back as 0, and a 0 is not saved.
    std::string want = read_file("rt.o");
    for (const char* gone : {"ob \n", "fp \n"}) want.erase(want.find(gone), std::strlen(gone));
    // Inside an array a 0 has to be written out to keep the positions of its neighbours, so the
    // empty place becomes "0" here, while a top-level variable that is 0 loses its whole line.
    want.replace(want.find("\"x\",,"), 5, "\"x\",0,");
    EXPECT_EQ(read_file("rt2.o"), want);
    // Slot 2 is hidden, after zero and num. It was 7 in the first object when that was saved.
    EXPECT_EQ(c->variables[2].u.number, 0);   // static: not restored
    EXPECT_EQ(log_text(), "");
}

TEST_F(SaveObjectBytes, CarriageReturnsAreFixedAndLogged) {
    object* o = load("victim2", "int n; string s;\n");
    ASSERT_NE(o, nullptr);
    write_file("crlf.o", "#/victim2.c\r\nn 4\r\ns \"a\rb\"\r\n");
    ASSERT_EQ(guarded([&] { restore_object(o, "crlf", 0); }), "");
    EXPECT_EQ(o->variables[0].u.number, 4);
    // A "\r" inside a string becomes a newline again, the reverse of what saving does, and is not
    // taken for a damaged line end.
    EXPECT_STREQ(o->variables[1].u.string, "a\nb");
    // One message for each of the three lines that end in "\r\n". The "\r" inside the string adds
    // none.
    EXPECT_EQ(log_text(), "\nFixing return.\n\nFixing return.\n\nFixing return.\n");
}

using SaveObjectReplace = SaveObjectFixture;

TEST_F(SaveObjectReplace, FailedRenameKeepsWhatIsThereAndReports) {
    object* o = load("thing", "int n = 3;\n");
    ASSERT_NE(o, nullptr);
    // A directory in the way of the save file: the rename fails.
    mkdir("blocked.o", 0777);
    write_file("blocked.o/inside", "x");
    int r = -1;
    // A failed rename raises no LPC error. The caller learns of it through the result 0 and the
    // operator through the log.
    ASSERT_EQ(guarded([&] { r = save_object(o, "blocked", 0); }), "");
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(exists("blocked.o.tmp"));
    EXPECT_EQ(read_file("blocked.o/inside"), "x");
    std::string logged = log_text();
    // The log is compared in two pieces because the text between them is not fixed by this test.
    EXPECT_NE(logged.find("System Error: save_object:blocked.o:"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Failed to rename /blocked.o.tmp to /blocked.o\nFailed to save object!\n"),
              std::string::npos)
        << logged;
}

TEST_F(SaveObjectReplace, FailedWriteKeepsTheOldFile) {
    object* o = load("thing", "int n = 3;\n");
    ASSERT_NE(o, nullptr);
    write_file("full.o", "#/thing.c\nn 1\n");
    // The temporary name leads to a device that refuses every byte.
    ASSERT_EQ(symlink("/dev/full", "full.o.tmp"), 0);
    int r = -1;
    // /dev/full can be opened, but writes to it fail as on a full disk. The save must notice this
    // before it renames the file over the old one.
    ASSERT_EQ(guarded([&] { r = save_object(o, "full", 0); }), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file("full.o"), "#/thing.c\nn 1\n");
    // exists() follows links and /dev/full is always there, so a false result means that the link
    // itself has been removed.
    EXPECT_FALSE(exists("full.o.tmp"));
    EXPECT_NE(log_text().find("Failed to completely save file. Disk could be full.\n"), std::string::npos);
}

TEST_F(SaveObjectReplace, NestingErrorLeavesNoTemporaryFile) {
    // The array contains itself, so walking through it has no natural end and only the depth limit
    // stops the save.
    object* o = load("deep", "mixed a;\nvoid setup() { a = ({ 0 }); a[0] = a; }\nvoid unlink() { a[0] = 0; }\n");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(call(o, "setup"), "");
    write_file("deep.o", "old");
    EXPECT_EQ(guarded([&] { save_object(o, "deep", 0); }),
              "*Mappings and/or arrays nested too deep (25) for save_object\n");
    // The error comes up while the values are being turned into text. The old file must be
    // unchanged by then and the temporary one cleaned up.
    EXPECT_EQ(read_file("deep.o"), "old");
    EXPECT_FALSE(exists("deep.o.tmp"));
    ASSERT_EQ(call(o, "unlink"), "");   // the cycle goes, so that the array can be freed
}

TEST_F(SaveObjectReplace, TemporaryNameIsTheFullPathAndMayBeRefused) {
    object* o = load("thing", "int n = 3;\n");
    ASSERT_NE(o, nullptr);
    // 251 + ".o" fits a file name; the temporary name ".tmp" longer does not.
    std::string name(251, 'n');
    // With ".o" the name has 253 characters, within the usual limit of 255 for a file name. With
    // ".tmp" added it has 257 and cannot be opened.
    write_file(name + ".o", "old");
    std::string err = guarded([&] { save_object(o, name.c_str(), 0); });
    EXPECT_EQ(err, "*Could not open /" + name + ".o.tmp for a save.\n");
    EXPECT_EQ(read_file(name + ".o"), "old");
    // A shorter name of the same start is not touched by a cut name.
    std::string shorter(240, 'n');
    // Here the temporary name has 240 + 6 = 246 characters and fits, so the save goes through
    // without touching the longer file.
    ASSERT_EQ(guarded([&] { save_object(o, shorter.c_str(), 0); }), "");
    EXPECT_EQ(read_file(shorter + ".o"), "#/thing.c\nn 3\n");
    EXPECT_EQ(read_file(name + ".o"), "old");
}

TEST_F(SaveObjectReplace, DestructedObjectsAndRefusedPaths) {
    object* o = load("thing", "int n = 3;\n");
    ASSERT_NE(o, nullptr);
    // ".." would lead out of the scratch directory, and the "." in the middle of the next path is
    // refused too. Both raise an error, unlike the failed writes above.
    EXPECT_EQ(guarded([&] { save_object(o, "../x", 0); }), "*Denied write permission in save_object().\n");
    EXPECT_EQ(guarded([&] { restore_object(o, "a/./b", 0); }), "*Denied read permission in restore_object().\n");
    o->flags |= O_DESTRUCTED;
    int r = -1;
    // A destructed object is no error for the caller: the result is 0 and no file appears.
    EXPECT_EQ(guarded([&] { r = save_object(o, "gone", 0); }), "");
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(exists("gone.o"));
    // The flag was set by hand, without destructing the object. It is cleared again so that
    // TearDown can destruct it in the normal way.
    o->flags &= static_cast<uint16_t>(~O_DESTRUCTED);
}

// ---------------------------------------------------------------------------
// Damaged and hostile save files.

using SaveObjectBadInput = SaveObjectFixture;

// The slots are n = 0, v = 1 and s = 2, and v accepts values of every type, so it is the usual
// target for damaged text.
const char* kVictim = "int n; mixed v; string s;\n";

// Restores `text` as the save file; returns the error text ("" when none).
std::string restore_text(SaveObjectFixture& f, object* o, const std::string& text) {
    // The texts are written as they are, mostly without a "#/" header line. The result of
    // restore_object is dropped, so callers judge by the error text and the variables.
    SaveObjectFixture::write_file("bad.o", text);
    return f.guarded([&] { restore_object(o, "bad", 0); });
}

TEST_F(SaveObjectBadInput, HugeAndDeepFilesFailCleanly) {
    object* o = load("victim", kVictim);
    ASSERT_NE(o, nullptr);
    const size_t ten_mb = 10u * 1024 * 1024;
    struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"n 1\nv " + std::string(ten_mb, '('), "*restore_object(): Illegal general format while restoring v.\n"},
        {"n 1\nv " + std::string(ten_mb, '{'), ""},
        {"n 1\nv (" + std::string(ten_mb, '{'), "*restore_object(): Illegal array format while restoring v.\n"},
        {"n 1\nv " + [] {
             std::string s;
             // Five million openings make ten million bytes and as many nesting levels, so a
             // reader that recursed once per level without a limit would use up the C stack.
             for (int i = 0; i < 5000000; i++) s += "({";
             return s;
         }(),
         "*restore_object(): Illegal array format while restoring v.\n"},
        {"n 1\nv ([" + std::string(ten_mb, ':') + "])",
         "*restore_object(): Illegal mapping format while restoring v.\n"},
        {"n 1\nv ([" + [] {
             std::string s;
             // The loop includes max_mapping_size itself, which makes one pair more than is
             // allowed.
             for (int i = 0; i <= max_mapping_size; i++) s += std::to_string(i) + ":0,";
             return s;
         }() + "])",
         "*Mapping exceeded maximum allowed size of " + std::to_string(max_mapping_size) + ".\n"},
        {"n 1\nv ({" + std::string(ten_mb, ',') + "})", "*Illegal array size.\n"},
        {"n 1\ns \"" + std::string(ten_mb, 'x'), "*restore_object(): Illegal string format while restoring s.\n"},
        {"n 1\nv " + std::string(ten_mb, '9'), ""},
        {"n 1\nv 1." + std::string(ten_mb, '9'), ""},
        {"n 1\nv 1e+" + std::string(ten_mb, '9'), ""},
    };
    for (auto& c : cases) {
        std::string err = restore_text(*this, o, c.text);
        EXPECT_EQ(err, c.error) << c.text.substr(0, 12);
        // The line "n 1" stands before the damaged one and must keep its effect even when the
        // restore fails. The messages show 12 characters of the input, so that a failure does not
        // print ten megabytes.
        EXPECT_EQ(o->variables[0].u.number, 1) << c.text.substr(0, 12);
    }
    // A 10 MB string line restores whole.
    ASSERT_EQ(restore_text(*this, o, "s \"" + std::string(ten_mb, 'y') + "\""), "");
    ASSERT_EQ(o->variables[2].type, T_STRING);
    // The fixture sets max_string_length to 200000, so this also shows that the limit does not
    // shorten a string read from a save file.
    EXPECT_EQ(svalue_strlen(&o->variables[2]), ten_mb);
}

TEST_F(SaveObjectBadInput, TruncatedSaveFilesFailWithTheKindOfTheCut) {
    object* o = load("victim", kVictim);
    ASSERT_NE(o, nullptr);
    const std::string whole = "n 5\nv ([\"a\":({1,-2.500000,\"q\\\"\r\",(/3,/),}),7:([]),])\ns \"end\"\n";
    // The uncut text must restore without an error, or failures of its shortened forms would prove
    // nothing.
    ASSERT_EQ(restore_text(*this, o, whole), "");
    for (size_t cut = 0; cut < whole.size(); cut++) {
        std::string err = restore_text(*this, o, whole.substr(0, cut));
        // Some cuts leave a valid file, for example after "n 5\n", so an empty error is accepted.
        // When there is one, its first 18 characters must be "*restore_object():".
        if (!err.empty()) {
            EXPECT_EQ(err.compare(0, 18, "*restore_object():"), 0) << cut << ": " << err;
        }
    }
}

TEST_F(SaveObjectBadInput, RandomBytesNeverCrash) {
    object* o = load("victim", kVictim);
    ASSERT_NE(o, nullptr);
    // The seed is fixed, so a failing round gives the same bytes on the next run.
    std::mt19937 rng(7);
    const std::string alphabet = "n v s ({[/:,])}\"\\\r\n-0123456789.e+#";
    for (int round = 0; round < 400; round++) {
        // A valid name at the start gets the text past the lookup of the variable and into the
        // parser of values.
        std::string text = round % 2 ? "v " : "n ";
        int len = static_cast<int>(rng() % 200);
        for (int i = 0; i < len; i++) {
            // A third of the rounds use arbitrary bytes. The others draw from the characters of
            // the format, which get deeper into nested values before they fail.
            if (round % 3 == 0)
                text += static_cast<char>(rng() % 256);
            else
                text += alphabet[rng() % alphabet.size()];
        }
        std::string err = restore_text(*this, o, text);
        if (!err.empty()) {
            EXPECT_TRUE(err.compare(0, 18, "*restore_object():") == 0 ||
                        err.find("Illegal array size") != std::string::npos ||
                        err.find("Mapping exceeded") != std::string::npos)
                << err;
        }
        // Whatever was read can be written again.
        for (int i = 0; i < 3; i++) {
            std::string e = guarded([&] {
                // The depth counter is shared between calls, and an error in the middle of a
                // nested value can leave it above 0. A value saved on its own has to start from 0.
                save_svalue_depth = 0;
                // The returned string belongs to the caller and is freed here.
                free_malloced_string(save_variable(&o->variables[i]));
            });
            EXPECT_EQ(e, "");
        }
    }
}

}  // namespace

namespace {

// Reals are written as the C library's "%f" writes them, whatever the
// magnitude: tiny, huge, negative, infinite.
TEST(SaveObjectRealText, MatchesPrintfFixed) {
    std::mt19937 rng(11);
    // The fixed values cover the sign of -0, numbers near the rounding edge of the sixth decimal
    // such as 5e-7, the ends of the float range and both infinities.
    std::vector<float> values = {0.0f, -0.0f, 1.5f, -2.25f, 1e-7f, 5e-7f, 3.4e38f, -3.4e38f,
                                 1e-45f, 123456.789f, 0.0000005f, 2.5e-6f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 20000; i++) {
        // Random bit patterns spread the values over all exponents, where random decimal numbers
        // would gather around a few magnitudes.
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Left out because the text printed for a NaN can differ between C libraries.
        if (std::isnan(f)) continue;
        values.push_back(f);
    }
    for (float f : values) {
        svalue v{T_REAL, 0, {.real = f}};
        // The longest float has 39 digits before the point. With a sign, the point and six
        // decimals that makes 47 characters, so 128 bytes are plenty.
        char want[128];
        std::snprintf(want, sizeof want, "%f", (double)f);
        save_svalue_depth = 0;
        char* got = save_variable(&v);
        ASSERT_STREQ(got, want) << "bits of " << f;
        // The size counts the terminating null byte: "0.000000" has 8 characters and needs 9. A
        // smaller result would make the buffer too short for the text.
        EXPECT_EQ(svalue_save_size(&v), std::strlen(want) + 1);
        free_malloced_string(got);
    }
}

}  // namespace
