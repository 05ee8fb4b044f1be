// Tests of the configuration reader: key matching, special values, the
// port slots and get_config.
#include <gtest/gtest.h>

#include <cstring>

#include "config_fixture.h"
#include "base/rc.h"
#include "values/config_item.h"
#include "values/svalue.h"

TEST_F(DriverConfigTest, ReadsEveryRequiredKeyAndSetsFixedSlots) {
    read_config(required_config_lines());
    EXPECT_STREQ(config_str[CFG_MUD_NAME], "Unit World");
    EXPECT_STREQ(config_str[CFG_MASTER_FILE], "/secure/master");
    // A missing optional string becomes an empty string and not null, so it can be compared
    // without a null check.
    EXPECT_STREQ(config_str[CFG_SIMUL_EFUN_FILE], "");     // optional, missing
    EXPECT_STREQ(config_str[CFG_GLOBAL_INCLUDE_FILE], "");
    EXPECT_EQ(config_int[CFG_TIME_TO_RESET], 1800);
    EXPECT_EQ(config_int[CFG_OBJECT_TABLE_SIZE], 1501);
    EXPECT_EQ(config_int[CFG_RESERVED_SIZE], 0);
    EXPECT_EQ(config_int[CFG_NEVER_SET], 0);
    // The required text has no lines for this slot and the next three; the reader fills in these
    // values itself.
    EXPECT_EQ(config_int[CFG_EVALUATOR_STACK_SIZE], 1000);
    EXPECT_EQ(config_int[CFG_MAX_LOCAL_VARIABLES], 25);
    EXPECT_EQ(config_int[CFG_MAX_CALL_DEPTH], 50);
    EXPECT_EQ(config_int[CFG_LIVING_HASH_SIZE], 256);
    EXPECT_EQ(max_string_length, 120);   // until start-up copies the limit
    EXPECT_NE(config_file_path, nullptr);
    EXPECT_EQ(config_file_path[0], '/');
}

TEST_F(DriverConfigTest, MatchingFollowsTheScannerRules) {
    // These lines stand before the required ones, which contain many of the same keys, so each
    // check also shows that the first match is kept.
    read_config("maximum string length : 5 and more\n"      // rest ignored
                "time to reset:-42\n"
                "time to swap :   +7\n"
                "name :   Trailing blanks kept   \n"
                "name : Second line loses\n"
                "master file: first\n"
                "master file : second\n"
                "mud ip : 127.0.0.1\n"
                "default fail message : Eh?\n"
                "hash table size : 99999999999999\n" +      // clamped to the int range
                required_config_lines());
    // A number ends at the first character that is not a digit.
    EXPECT_EQ(config_int[CFG_MAX_STRING_LENGTH], 5);
    EXPECT_EQ(config_int[CFG_TIME_TO_RESET], -42);
    EXPECT_EQ(config_int[CFG_TIME_TO_SWAP], 7);
    // Blanks before a string value are dropped, those after it are kept up to the end of the line.
    EXPECT_STREQ(config_str[CFG_MUD_NAME], "Trailing blanks kept   ");
    // The first line has no blank before its colon and still matches: a blank in the key pattern
    // stands for any number of blanks, including none.
    EXPECT_STREQ(config_str[CFG_MASTER_FILE], "first");
    EXPECT_STREQ(config_str[CFG_MUD_IP], "127.0.0.1");
    EXPECT_STREQ(config_str[CFG_DEFAULT_FAIL_MESSAGE], "Eh?");
    EXPECT_EQ(config_int[CFG_HASH_TABLE_SIZE], 2147483647);
}

// A value never runs on into the next line, even though a blank of the
// pattern matches any white space.
TEST_F(DriverConfigTest, EmptyValueDoesNotTakeTheNextLine) {
    // If the newline were skipped like a blank, the first key would take the text "mud ip :" as
    // its value. The last line checks the same for a number, which becomes 0.
    read_config("address server ip : \n"
                "mud ip :\n"
                "fd6 port :\n" + required_config_lines());
    EXPECT_STREQ(config_str[CFG_ADDR_SERVER_IP], "");
    EXPECT_STREQ(config_str[CFG_MUD_IP], "");
    EXPECT_EQ(config_int[CFG_FD6_PORT], 0);
}

// A bare name gets double quotes, so globals.h becomes "globals.h" with the quotes as part of the
// value; a name that already has quotes or angle brackets is kept as it is.
TEST_F(DriverConfigTest, GlobalIncludeFileIsQuotedWhenBare) {
    struct Case { const char* line; const char* value; };
    const Case cases[] = {
        {"global include file : globals.h\n", "\"globals.h\""},
        {"global include file : <globals.h>\n", "<globals.h>"},
        {"global include file : \"globals.h\"\n", "\"globals.h\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        read_config(c.line + required_config_lines());
        EXPECT_STREQ(config_str[CFG_GLOBAL_INCLUDE_FILE], c.value);
    }
}

// An unknown word and a missing line both leave the kind undefined. The external ports are
// stricter: there an unknown kind ends the program, and so does Telnet with a capital, as the
// failure cases below show.
TEST_F(DriverConfigTest, Fd6KindIgnoresCase) {
    struct Case { const char* line; int kind; };
    const Case cases[] = {{"fd6 kind : Telnet\n", PORT_TELNET}, {"fd6 kind : MUD\n", PORT_MUD},
                          {"fd6 kind : ascii\n", PORT_ASCII},   {"fd6 kind : BINARY\n", PORT_BINARY},
                          {"fd6 kind : pipe\n", PORT_UNDEFINED}, {"", PORT_UNDEFINED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        read_config(c.line + required_config_lines());
        EXPECT_EQ(config_int[CFG_FD6_KIND], c.kind);
    }
}

TEST_F(DriverConfigTest, SyncSaveFilesIsOnUnlessTurnedOff) {
    struct Case { const char* line; int sync; };
    const Case cases[] = {{"", 1}, {"sync save files : 0\n", 0}, {"sync save files : 1\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // 7 is neither of the possible results, so a reader that failed to set the switch in some
        // case would be noticed.
        sync_save_files = 7;
        read_config(c.line + required_config_lines());
        EXPECT_EQ(sync_save_files, c.sync);
    }
    // TearDown() does not restore this switch, so the test puts back the on state.
    sync_save_files = 1;
}

// The line for port 3 is left out on purpose: its slot must stay undefined with port 0, and ports
// 4 and 5 must keep their own slots rather than move up. Words after the port number that mean
// nothing are ignored.
TEST_F(DriverConfigTest, ExternalPortSlots) {
    read_config("external_port_1 : telnet 4000\n"
                "external_port_2 : binary 4001\n"
                "external_port_4 : MUD 4003\n"
                "external_port_5 :   ascii   4004 trailing\n" + required_config_lines());
    // The loop runs to NUM_EXTERNAL_PORTS, so both arrays need one entry per slot.
    const int kinds[] = {PORT_TELNET, PORT_BINARY, PORT_UNDEFINED, PORT_MUD, PORT_ASCII};
    const int ports[] = {4000, 4001, 0, 4003, 4004};
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(external_port[i].kind, kinds[i]);
        EXPECT_EQ(external_port[i].port, ports[i]);
        // Reading the configuration opens no socket, so each slot still has -1 here.
        EXPECT_EQ(external_port[i].fd, -1);
        EXPECT_EQ(external_port[i].in_packets, 0);
    }
}

TEST_F(DriverConfigTest, ClientsWordTurnsOnTheClientOptionsOfTelnetPorts) {
    read_config("external_port_1 : telnet 4000 clients\n"
                "external_port_2 : telnet 4001\n"
                "external_port_3 : telnet 4002 clientsx\n"
                "external_port_4 : binary 4003 clients\n"
                "external_port_5 :  telnet\t4004   clients  \n" + required_config_lines());
    // Only slots 0 and 4 are on: slot 1 lacks the word, clientsx in slot 2 is a different word,
    // and slot 3 is not a telnet port. Slot 4 shows that tabs and repeated blanks separate words
    // too.
    const bool on[] = {true, false, false, false, true};
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(port_client_options[i], on[i]);
        EXPECT_EQ(external_port[i].port, 4000 + i);
    }
    // The word is ignored on a binary port, which keeps its kind and number.
    EXPECT_EQ(external_port[3].kind, PORT_BINARY);
    // Read again without the word: the switch goes off.
    read_config("external_port_1 : telnet 4000\n" + required_config_lines());
    EXPECT_FALSE(port_client_options[0]);
}

TEST_F(DriverConfigTest, TlsAndIpv6WordsAndTheTlsFiles) {
    read_config("external_port_1 : telnet 4000 tls clients\n"
                "external_port_2 : telnet 4001 clients\n"
                "external_port_3 : MUD 4002   tls\n"
                "external_port_4 : telnet 4003 tlsx\n"
                "tls certificate file : /etc/x/cert.pem\n"
                "tls key file : relative/key.pem\n" + required_config_lines());
    // tls also works on the MUD port in slot 2, while tlsx in slot 3 is no match for the word.
    const bool tls[] = {true, false, true, false, false};
    // Slot 0 has both words, so the one does not hide the other.
    const bool clients[] = {true, true, false, false, false};
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(port_tls[i], tls[i]);
        EXPECT_EQ(port_client_options[i], clients[i]);
    }
    ASSERT_NE(tls_certificate_file, nullptr);
    EXPECT_STREQ(tls_certificate_file, "/etc/x/cert.pem");
    ASSERT_NE(tls_key_file, nullptr);
    // Relative names are made absolute before the driver changes directory.
    EXPECT_EQ(tls_key_file[0], '/');
    // The front part depends on the directory the test is run in, so only the end of the path is
    // compared.
    EXPECT_NE(strstr(tls_key_file, "/relative/key.pem"), nullptr);
    // The second port uses tls, which makes both file lines necessary; without them the reader
    // would exit.
    read_config("external_port_1 : telnet 4000 ipv6\n"
                "external_port_2 : telnet 4001 tls ipv6only\n"
                "external_port_3 : binary 4002 ipv6x\n"
                "tls certificate file : c\ntls key file : k\n" + required_config_lines());
    // ipv6x is not taken for ipv6, so slot 2 stays on IPv4, as do the last two slots, which have
    // no line.
    const int family[] = {PORT_IPV6_DUAL, PORT_IPV6_ONLY, PORT_IPV4, PORT_IPV4, PORT_IPV4};
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        EXPECT_EQ(port_family[i], family[i]) << i;
    read_config("external_port_1 : telnet 4000\n" + required_config_lines());
    EXPECT_FALSE(port_tls[0]);
    // With no line the TLS file names go back to null, unlike the strings in config_str, which
    // become empty.
    EXPECT_EQ(tls_key_file, nullptr);
}

// The port number line claims slot 0 as a telnet port, so 3000 replaces the binary 4000 given by
// external_port_1. The second slot is not affected.
TEST_F(DriverConfigTest, PortNumberTakesTheFirstSlot) {
    read_config("port number : 3000\n"
                "external_port_1 : binary 4000\n"
                "external_port_2 : ascii 4001\n" + required_config_lines());
    EXPECT_EQ(config_int[CFG_PORT_NUMBER], 3000);
    EXPECT_EQ(external_port[0].kind, PORT_TELNET);
    EXPECT_EQ(external_port[0].port, 3000);
    EXPECT_EQ(external_port[1].kind, PORT_ASCII);
    EXPECT_EQ(external_port[1].port, 4001);
}

using DriverConfigDeathTest = DriverConfigTest;

// Exit status -1 is seen by the parent as 255, its low eight bits. Keys are looked up in a fixed
// order, so an empty file reports name, and a file with only a name reports mudlib directory. Each
// read runs in a child process, so the globals of the test process stay unchanged, and the file it
// writes lies in the scratch directory that TearDown() removes.
TEST_F(DriverConfigDeathTest, FailuresExitWithMinusOne) {
    struct Case { std::string text; const char* message; };
    const Case cases[] = {
        {"", "\\*Error in config file\\.  Missing line:\n\tname \n"},
        {"name : x\n", "Missing line:\n\tmudlib directory \n"},
        {std::string(121, 'n') + "\n", "line too long"},
        {"external_port_2 : telnet four\n" + required_config_lines(), "Syntax error in port specification\n"},
        {"external_port_1 : Telnet 4000\n" + required_config_lines(), "Unknown kind of external port: Telnet\n"},
        {"external_port_1 : telnet 4000 tls\ntls key file : k\n" + required_config_lines(),
         "a port has the word tls but the line\n\ttls certificate file\nis missing"},
        {"external_port_1 : telnet 4000 tls\ntls certificate file : c\n" + required_config_lines(),
         "\ttls key file\nis missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EXIT(read_config(c.text), ::testing::ExitedWithCode(255), c.message);
    }
}

// Works without the fixture and without reading a file: it sets the three slots by hand and must
// restore them, above all the string slot, which would otherwise point at a local array that is
// gone.
TEST(DriverGetConfig, SlotsByNumber) {
    char text[] = "slot";
    char* saved = config_str[CFG_MUD_IP];
    int saved_never = config_int[CFG_NEVER_SET];
    int saved_living = config_int[CFG_LIVING_HASH_SIZE];
    config_str[CFG_MUD_IP] = text;
    config_int[CFG_NEVER_SET] = 0;
    config_int[CFG_LIVING_HASH_SIZE] = 256;

    svalue res{}, index{T_NUMBER, 0, {.number = CFG_MUD_IP}};
    ASSERT_EQ(get_config_item(&res, &index), 1);
    EXPECT_EQ(res.type, T_STRING);
    EXPECT_EQ(res.subtype, STRING_CONSTANT);
    // This compares the two pointers, not the characters: the result refers to the configuration
    // string itself and is no copy.
    EXPECT_EQ(res.u.string, text);

    struct Case { int index; int ok; int value; };
    // Index 36 reads the 256 stored above. 39, -1 and 1000 are refused with a return of 0, so both
    // ends of the range are checked.
    const Case cases[] = {{20, 1, 0}, {36, 1, 256}, {39, 0, 0}, {-1, 0, 0}, {1000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        index.u.number = c.index;
        // Clears the result of the previous case, so that a call which stored nothing could not
        // pass on an old value.
        res = const0;
        EXPECT_EQ(get_config_item(&res, &index), c.ok);
        if (c.ok) {
            EXPECT_EQ(res.type, T_NUMBER);
            EXPECT_EQ(res.u.number, c.value);
        }
    }
    config_str[CFG_MUD_IP] = saved;
    config_int[CFG_NEVER_SET] = saved_never;
    config_int[CFG_LIVING_HASH_SIZE] = saved_living;
}
