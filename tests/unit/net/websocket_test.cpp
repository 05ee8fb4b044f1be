/*
 * Checks the server's half of the WebSocket protocol: the answer to the HTTP upgrade request, the
 * frames sent out and the reading of frames that come in. The reading tests build masked input
 * with client_frame and pass it to ws_read_frames. The ws_reader carries partial frames and open
 * messages from one call to the next, so one reader must serve one connection. Message bytes are
 * gathered in one string and frames to send back, such as pongs and closes, in another.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/websocket.h"

namespace {

// A client frame, masked with a fixed key.
std::string client_frame(int first_byte, const std::string& payload) {
    // The first byte holds the final-fragment bit 0x80 and the opcode in its low four bits: 0x01
    // opens a text message that goes on, 0x89 is a complete ping.
    std::string f(1, static_cast<char>(first_byte));
    size_t n = payload.size();
    // Lengths below 126 fit beside the mask bit. Longer ones put 126 there and the length in two
    // bytes, high byte first: 126 bytes give 0xfe 0x00 0x7e. There is no eight-byte form here, so
    // payloads must stay below 65536.
    if (n < 126) {
        f.push_back(static_cast<char>(0x80 | n));
    } else {
        f.push_back(static_cast<char>(0x80 | 126));
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n & 0xff));
    }
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(key, 4);
    // The key repeats every four bytes, and the same XOR applied again restores the payload.
    for (size_t i = 0; i < n; i++)
        f.push_back(static_cast<char>(payload[i] ^ key[i & 3]));
    return f;
}

}  // namespace

TEST(WebSocket, AcceptKeyOfTheProtocolsExample) {
    EXPECT_EQ(websocket_accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocket, ServerFramesCarryTheirLengthInThreeSizes) {
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \x02 escape.
    EXPECT_EQ(websocket_frame(2, "ab", 2), std::string("\x82\x02" "ab", 4));
    std::string mid(300, 'x');
    std::string f = websocket_frame(2, mid.data(), mid.size());
    // 0x7e is the marker 126, and 300 is 0x012c, sent high byte first.
    EXPECT_EQ(f.substr(0, 4), std::string("\x82\x7e\x01\x2c", 4));
    std::string big(70000, 'y');
    f = websocket_frame(2, big.data(), big.size());
    // 70000 does not fit in two bytes, so the header grows to ten: two bytes with the marker 127,
    // then eight of length.
    EXPECT_EQ(f.size(), 10 + big.size());
    EXPECT_EQ(static_cast<unsigned char>(f[1]), 127);
}

TEST(WebSocket, ReaderJoinsFragmentsAndAnswersPingsByteByByte) {
    // The ping sits between two fragments of one message. It must be answered without ending or
    // entering that message.
    std::string in = client_frame(0x01, "he") + client_frame(0x89, "p!") + client_frame(0x00, "ll") +
                     client_frame(0x80, "o");
    ws_reader r;
    std::string data, reply;
    // Single bytes cut every header, key and payload, so the reader has to keep the unfinished
    // part in r.
    for (char c : in)
        ASSERT_TRUE(ws_read_frames(&r, &c, 1, &data, &reply));
    EXPECT_EQ(data, "hello");
    EXPECT_EQ(reply, websocket_frame(10, "p!", 2));
    EXPECT_TRUE(r.raw.empty());
}

TEST(WebSocket, ReaderRefusesBadFramesWithTheirStatus) {
    struct Case { std::string bytes; int status; };
    std::string unmasked = std::string("\x81\x02", 2) + "hi";
    // Mask bit set, marker 127 and the length 0x100000. The explicit sizes keep the NUL bytes in
    // the strings. No key or payload follows, so the refusal must come from the announced length
    // alone.
    std::string huge = std::string("\x82\xff", 2) + std::string("\x00\x00\x00\x00\x00\x10\x00\x00", 8);
    const Case cases[] = {
        {unmasked, 1002},
        {huge, 1009},                                   // 1 MB announced
        {client_frame(0x80, "x"), 1002},                // continuation with none open
        {client_frame(0x01, "a") + client_frame(0x81, "b"), 1002},  // new message inside one
        {client_frame(0x09, std::string(126, 'p')), 1002},          // control frame in fragments and too long
        {client_frame(0xc1, "x"), 1002},                // a reserved bit
        {client_frame(0x83, "x"), 1002},                // an unknown opcode
        {client_frame(0x88, std::string("\x03\xe8", 2) + "bye"), 1000},  // close, answered in kind
    };
    for (const Case& c : cases) {
        ws_reader r;
        std::string data, reply;
        // An orderly close returns false as well: the result says that reading is over, not that
        // the peer made an error.
        EXPECT_FALSE(ws_read_frames(&r, c.bytes.data(), c.bytes.size(), &data, &reply));
        // Two header bytes and two status bytes must be there before the indexing below.
        ASSERT_GE(reply.size(), 4u);
        EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0x88);
        int status = (static_cast<unsigned char>(reply[2]) << 8) | static_cast<unsigned char>(reply[3]);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(r.closed);
    }
}

TEST(WebSocket, AnswersToRequestHeads) {
    bool up = false;
    // The header name in lower case, the mixed-case value and the list in Connection check that
    // matching ignores case and finds one token among several.
    std::string a = websocket_answer("GET /x HTTP/1.1\r\nHost: h\r\nupgrade: WebSocket\r\n"
                                     "Connection: keep-alive, Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                     "Sec-WebSocket-Version: 13\r\n\r\n", &up);
    EXPECT_TRUE(up);
    EXPECT_EQ(a.rfind("HTTP/1.1 101 ", 0), 0u);
    EXPECT_NE(a.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    struct Case { const char* head; const char* status; };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n", "400"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n", "400"},
        {"PUT / HTTP/1.1\r\n\r\n", "405"},
        {"GET /../etc/passwd HTTP/1.1\r\n\r\n", "404"},
        {"nonsense\r\n\r\n", "400"},
    };
    for (const Case& c : cases) {
        // up is still true from the accepted request, so the first case also shows that a refusal
        // resets it.
        a = websocket_answer(c.head, &up);
        EXPECT_FALSE(up) << c.head;
        // "HTTP/1.1 " has nine characters, so the status code starts at index 9.
        EXPECT_EQ(a.substr(9, 3), c.status) << c.head;
    }
}
