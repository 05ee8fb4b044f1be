// The telnet receiver on hostile byte streams: option negotiations cut
// anywhere, endless subnegotiations, IAC runs, control characters, and
// lines longer than the input buffer, in chunks of every size.  The
// connection writes into a socket pair whose other end is drained.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "harden/harden_fuzz.h"
#include "net/comm.h"

namespace {

const unsigned char IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;

// Builds a stream of 1 to 40 pieces, each of a kind drawn from nine. What comes out depends only
// on the state of rng, so a fixed seed gives the same streams on every run. Kind 8 has no case of
// its own and falls to the default, plain random bytes.
std::vector<unsigned char> hostile_stream(std::mt19937& rng) {
    std::vector<unsigned char> out;
    // Holds eleven entries, and the rng() % 11 draws below must match that count. The entry 255
    // equals IAC, so even the option byte can look like the start of a command.
    static const unsigned char options[] = {0, 1, 3, 24, 31, 34, 36, 39, 91, 200, 255};
    for (int pieces = 1 + static_cast<int>(rng() % 40); pieces; pieces--) {
        switch (rng() % 9) {
        // WILL + 0 to 3 gives 251 to 254, which covers WILL, WONT, DO and DONT.
        case 0: out.push_back(IAC); out.push_back(WILL + rng() % 4); out.push_back(options[rng() % 11]); break;
        case 1: {   // a subnegotiation, maybe never ended, maybe huge
            out.push_back(IAC);
            out.push_back(SB);
            out.push_back(options[rng() % 11]);
            out.push_back(rng() % 3);
            // Two times in three the body has 0 to 39 bytes, otherwise 2000 to 6999. A quarter of
            // the body bytes are fully random, so an IAC can turn up in the middle.
            size_t len = rng() % 3 ? rng() % 40 : 2000 + rng() % 5000;
            for (size_t i = 0; i < len; i++) out.push_back(rng() % 4 ? 'a' + rng() % 26 : rng() & 0xff);
            // One time in four the end marker is left out, and the next piece then follows
            // directly on an open subnegotiation.
            if (rng() % 4) { out.push_back(IAC); out.push_back(SE); }
            break;
        }
        // A run of 0 to 8: an odd one can leave a single IAC pending in front of the next piece.
        case 2: for (int i = rng() % 9; i; i--) out.push_back(IAC); break;
        case 3: out.push_back(IAC); out.push_back(240 + rng() % 16); break;
        case 4: {   // a line longer than any buffer
            size_t len = rng() % 2 ? 100 : 3000 + rng() % 20000;
            for (size_t i = 0; i < len; i++) out.push_back('x');
            out.push_back('\n');
            break;
        }
        // The literal has seven characters including the NUL in its middle, so % 7 reaches each of
        // them but not the terminator.
        case 5: for (int i = rng() % 20; i; i--) out.push_back("\r\n\b\x7f\x1b\0\t"[rng() % 7]); break;
        case 6: { // window size and terminal type answers with odd lengths
            // A doubled IAC inside a subnegotiation stands for one data byte 255, so this size
            // carries three data bytes (255, 255, 0) instead of four.
            const unsigned char naws[] = {IAC, SB, 31, 255, 255, 255, 255, 0, IAC, SE};
            const unsigned char ttype[] = {IAC, SB, 24, 0, 'x', 't', IAC, IAC, IAC, SE};
            const unsigned char* p = rng() % 2 ? naws : ttype;
            // Takes a prefix of 0 to 10 bytes. Both arrays have ten, so only a draw of 10 keeps
            // the closing SE.
            size_t len = rng() % 11;
            out.insert(out.end(), p, p + len);
            break;
        }
        case 7: out.push_back(IAC); out.push_back(SB); out.push_back(34); out.push_back(3);
                for (int i = rng() % 60; i; i--) out.push_back(rng() & 0xff);
                out.push_back(IAC); out.push_back(SE); break;
        default: for (int i = rng() % 30; i; i--) out.push_back(rng() & 0xff); break;
        }
    }
    return out;
}

// One seeded generator picks the streams, the input mode and the chunk sizes. Nothing is expected
// of the parsed result: the test passes when all 200 rounds run to their end.
TEST(HardenTelnet, HostileStreamsNeverCrash) {
    harden::harness h;
    object* owner = h.keep("user",
                           "void telnet_suboption(string s) {}\nvoid terminal_type(string s) {}\n"
                           "void window_size(int w, int h) {}\nvoid receive_message(string c, string m) {}\n");
    ASSERT_NE(owner, nullptr);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The drain loop below stops when read finds nothing and fails. On a blocking descriptor it
    // would wait there forever.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    std::mt19937 rng(31337);
    char drain[65536];
    for (int round = 0; round < 200; round++) {
        // Starts each round from an all-zero connection, so no parser state is carried over from
        // the stream before.
        interactive* ip = static_cast<interactive*>(std::calloc(1, sizeof(interactive)));
        ip->owner = owner;
        ip->fd = fds[0];
        ip->port_kind = PORT_TELNET;
        ip->fail_message = const0;
        ip->conn_flags = rng() % 2 ? CF_CHAR_MODE : 0;
        std::vector<unsigned char> bytes = hostile_stream(rng);
        size_t at = 0;
        while (at < bytes.size()) {
            // Chunks have 1 to 700 bytes and ignore the borders of the pieces, so a command can be
            // cut after any byte.
            size_t n = std::min(bytes.size() - at, static_cast<size_t>(1 + rng() % 700));
            set_eval(max_cost);
            error_context econ;
            ASSERT_TRUE(save_context(&econ));
            try {
                telnet_receive(ip, bytes.data() + at, static_cast<int>(n));
                // Take the commands out as the command pass does.
                while (cmd_in_buf(ip)) {
                    if (ip->conn_flags & CF_CHAR_MODE) {
                        ip->input_start++;
                    } else {
                        int i = ip->input_start;
                        // The scan has no bound of its own: it relies on cmd_in_buf being true in
                        // line mode only when a line end is in the buffer.
                        while (ip->input_buf[i] != '\r' && ip->input_buf[i] != '\n')
                            i++;
                        ip->input_start = i + 1;
                    }
                    clean_buf(ip);
                }
            } catch (const lpc_unwind&) {
                // Only the unwind path restores the context, while the pop below runs on both
                // paths and pairs with save_context.
                restore_context(&econ);
            }
            pop_context(&econ);
            // A chunk that ended in an error counts as consumed too, so the stream goes on with
            // the next one.
            at += n;
            // Emptied after each chunk, so that replies do not pile up in the socket buffer over
            // the rounds, which share one pair.
            while (read(fds[1], drain, sizeof drain) > 0) {
            }
        }
        std::free(ip);
    }
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
