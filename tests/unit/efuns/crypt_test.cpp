// The MD5 core, the one-block digest crypt builds on, the stored-text form
// and the crypt efun itself.
#include "efuns/crypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "efuns/md5.h"
#include "world/save_object_fixture.h"

namespace {

std::string hex(const unsigned char* d, int n = 16) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; i++) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string md5_hex(const std::string& text) {
    unsigned char d[16];
    md5_message(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
    return hex(d);
}

std::string one_block_hex(const std::string& text) {
    unsigned char d[16];
    EXPECT_EQ(MD5Digest(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), d), 1);
    return hex(d);
}

TEST(CryptMd5, RfcTestSuite) {
    struct { const char* text; const char* digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5_hex(c.text), c.digest) << '"' << c.text << '"';
}

// The one-block digest reads its words most significant byte first and
// writes the state the same way.  For texts whose every 4-byte group reads
// the same both ways, with a length divisible by four, its block is the
// standard padded block; so the digest is the standard one with each
// 4-byte group reversed.
TEST(CryptMd5, OneBlockDigestAgainstTheStandardOne) {
    EXPECT_EQ(one_block_hex(""), "d98c1dd404b2008f980980e97e42f8ec");
    EXPECT_EQ(one_block_hex("abba"), "3472a85487d4e566933d7f24bc661cd5");      // md5 54a87234...
    EXPECT_EQ(one_block_hex("abbaxyyx"), "c3c20df8bba4e93621c971e1186810f9");  // md5 f80dc2c3...
    // The padding marker sits inside the byte-reversed word, so other
    // lengths differ from a standard digest.
    EXPECT_NE(one_block_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    unsigned char big[56] = {}, d[16];
    EXPECT_EQ(MD5Digest(big, 55, d), 1);
    EXPECT_EQ(MD5Digest(big, 56, d), 0);
}

TEST(CryptForm, EncodeDecodeEveryByte) {
    unsigned char bytes[256], back[256];
    for (int i = 0; i < 256; i++)
        bytes[i] = static_cast<unsigned char>(i);
    char text[512];
    encode(text, bytes, 256);
    for (char c : text) {
        EXPECT_GE(c, crypt_base_char);
        EXPECT_LT(c, crypt_base_char + 16);
    }
    // Low four bits first.
    EXPECT_EQ(text[2 * 0x3c], crypt_base_char + 0xc);
    EXPECT_EQ(text[2 * 0x3c + 1], crypt_base_char + 0x3);
    decode(back, text, 256);
    EXPECT_EQ(std::memcmp(bytes, back, 256), 0);
}

TEST(CryptForm, CrunchbufferFoldsAFullBlock) {
    unsigned char block[CRYPT_BLOCK] = {}, bytes[60], first[16];
    for (int i = 0; i < 60; i++)
        bytes[i] = static_cast<unsigned char>(i + 1);
    int len = 0;
    crunchbuffer(block, &len, bytes, 50);
    EXPECT_EQ(len, 50);
    crunchbuffer(block, &len, bytes + 50, 10);
    // 55 bytes went in, were folded to 16, and the last 5 follow them.
    MD5Digest(bytes, 55, first);
    EXPECT_EQ(len, 21);
    EXPECT_EQ(std::memcmp(block, first, 16), 0);
    EXPECT_EQ(std::memcmp(block + 16, bytes + 55, 5), 0);
}

TEST(CryptHash, StoredTextChecksItsOwnText) {
    std::string stored = custom_crypt("s3cret", "ab", nullptr);
    ASSERT_EQ(stored.size(), 41u);
    EXPECT_EQ(stored[8], '!');
    EXPECT_EQ(custom_crypt("s3cret", stored.c_str(), nullptr), stored);
    EXPECT_NE(custom_crypt("s3creT", stored.c_str(), nullptr), stored);
    EXPECT_NE(custom_crypt("", stored.c_str(), nullptr), stored);
    // The digest out is the encoded tail.
    unsigned char d[16];
    custom_crypt("s3cret", stored.c_str(), d);
    char tail[33] = {};
    encode(tail, d, 16);
    EXPECT_EQ(stored.substr(9), tail);
}

TEST(CryptHash, SaltTextsThatAreNotStoredTextsAreHashed) {
    // Eight characters, or a ninth that is not "!": hashed, not decoded;
    // the same salt text always gives the same salt.
    for (const char* salt : {"abcdefgh", "ABCDEFGHI", "@@@@@@@@x@@"}) {
        std::string a = custom_crypt("pw", salt, nullptr);
        EXPECT_EQ(a, custom_crypt("pw", salt, nullptr)) << salt;
        EXPECT_NE(a.substr(0, 8), std::string(salt).substr(0, 8)) << salt;
        EXPECT_EQ(a[8], '!');
    }
    EXPECT_NE(std::string(custom_crypt("pw", "ab", nullptr)).substr(0, 8),
              std::string(custom_crypt("pw", "ac", nullptr)).substr(0, 8));
    // A stored text's salt is taken as it is.
    std::string own = custom_crypt("pw", "@ABCDEFG!", nullptr);
    EXPECT_EQ(own.substr(0, 9), "@ABCDEFG!");
}

TEST(CryptHash, LongTextsFoldAndStillCount) {
    std::string longer(5000, 'x');
    std::string stored = custom_crypt(longer.c_str(), "zz", nullptr);
    ASSERT_EQ(stored.size(), 41u);
    EXPECT_EQ(custom_crypt(longer.c_str(), stored.c_str(), nullptr), stored);
    // A change far past the first block still changes the result.
    std::string other = longer;
    other[4000] = 'y';
    EXPECT_NE(custom_crypt(other.c_str(), stored.c_str(), nullptr), stored);
}

TEST(CryptHash, FreshSaltsAreDrawnAtRandom) {
    std::set<std::string> salts;
    for (int i = 0; i < 20; i++) {
        char salt[9];
        make_crypt_salt(salt);
        ASSERT_EQ(std::strlen(salt), 8u);
        for (char c : std::string(salt))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/');
        salts.insert(salt);
    }
    EXPECT_EQ(salts.size(), 20u);
}

using CryptEfun = SaveObjectFixture;

const char* kCrypter = R"(
string a, b, c, d, e;
void run() {
    a = crypt("hunter2", 0);
    b = crypt("hunter2", 0);
    c = crypt("hunter2", a);
    d = crypt("hunter2", "x");
    e = oldcrypt("hunter2", a);
}
)";

TEST_F(CryptEfun, NumberOrShortSaltsAreRandomAndResultsVerify) {
    object* o = load("crypter", kCrypter);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(call(o, "run"), "");
    std::string v[5];
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(o->variables[i].type, T_STRING);
        v[i] = o->variables[i].u.string;
        EXPECT_EQ(v[i].size(), 41u);
        EXPECT_EQ(v[i][8], '!');
    }
    EXPECT_NE(v[0], v[1]);
    EXPECT_NE(v[0].substr(0, 8), v[1].substr(0, 8));
    EXPECT_EQ(v[2], v[0]);
    EXPECT_NE(v[3], v[0]);
    EXPECT_EQ(v[4], v[0]);
}

}  // namespace
