// net/telnet.cpp - the telnet receiver of telnet ports: data bytes into
// the input buffer, option negotiation, subnegotiations (terminal type,
// window size, line mode with its special characters, MXP).
//
// The state survives between reads, so a sequence split at any byte is
// taken up where it stopped.  Applies made from here may remove the
// connection: after each one the loop stops unless the owner still holds
// the same record.
#include <cstring>
#include <string>

#include "base/rc.h"
#include "net/client_options.h"
#include "net/comm.h"
#include "net/telnet.h"
#include "world/simulate.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "values/object.h"

namespace {

using namespace telnet;

void reply3(interactive* ip, unsigned char a, unsigned char b, unsigned char c) {
    unsigned char r[3] = {a, b, c};
    send_telnet(ip, r, 3);
}

// Bytes beyond INPUT_BUF_SIZE - 1 are dropped without notice, so input_end never passes that index
// here and the buffer's last slot stays unwritten.
void store(interactive* ip, char c) {
    if (ip->input_end < INPUT_BUF_SIZE - 1)
        ip->input_buf[ip->input_end++] = c;
}

// Applies fn in the owner with the values already pushed; returns whether
// the owner still holds ip afterwards.
bool owner_apply(interactive* ip, const char* fn, int n) {
    // ob is fetched before the apply because ip may be gone once it returns. The final test
    // therefore only compares the pointer ip and never reads through it. Callers must stop using
    // ip on false.
    object* ob = ip->owner;
    save_command_giver(ob);
    safe_apply(fn, ob, n, ORIGIN_DRIVER);
    restore_command_giver();
    return !(ob->flags & O_DESTRUCTED) && ob->interactive == ip;
}

// The cap of 250 leaves room in the caller's 256-byte array for the closing IAC SE, which
// slc_exchange writes without a check. A reply that grows past the cap is cut.
void slc_append(unsigned char* out, int* n, unsigned char v) {
    if (*n < 250)
        out[(*n)++] = v;
}

// Answers a list of special characters, sent as triplets of function, level and value, with one
// reply built in out. special_chars is updated along the way, so it holds what the reply tells the
// client.
void slc_exchange(interactive* ip) {
    unsigned char out[256];
    int n = 0;
    slc_append(out, &n, IAC);
    slc_append(out, &n, SB);
    slc_append(out, &n, OPT_LINEMODE);
    slc_append(out, &n, 3);
    const unsigned char* in = reinterpret_cast<unsigned char*>(ip->sub_buf);
    // The first two bytes are the option and the subcommand. An incomplete triplet at the end is
    // ignored: with sub_length 6 the bytes 2 to 4 are read and byte 5 is not.
    for (int i = 2; i + 2 < ip->sub_length; i += 3) {
        int func = in[i], level = in[i + 1], value = in[i + 2];
        // Bit 128 marks an acknowledgement. Answering one could keep both sides replying to each
        // other forever.
        if (level & 128)
            continue;
        // Function 0 with value 0 addresses the whole table: level 3 restores the defaults and
        // reports them, level 2 reports the current settings unchanged.
        if (func == 0 && value == 0 && (level == 2 || level == 3)) {
            for (int f = 1; f <= NUM_SLC; f++) {
                slc_append(out, &n, f);
                if (level == 3) {
                    ip->special_chars[f - 1][0] = slc_default_flags[f - 1];
                    ip->special_chars[f - 1][1] = slc_default_chars[f - 1];
                    slc_append(out, &n, 3);
                    slc_append(out, &n, slc_default_chars[f - 1]);
                } else {
                    slc_append(out, &n, ip->special_chars[f - 1][0]);
                    slc_append(out, &n, ip->special_chars[f - 1][1]);
                }
            }
            continue;
        }
        // The range test must come first, since func - 1 is the index into the table. Functions
        // out of range or with a default flag of 0 are refused with level 0.
        if (func < 1 || func > NUM_SLC || slc_default_flags[func - 1] == 0) {
            slc_append(out, &n, func);
            slc_append(out, &n, 0);
            slc_append(out, &n, value);
            // 255 is IAC on the wire, so it is sent twice to be read as data.
            if (value == 255)
                slc_append(out, &n, 255);
            continue;
        }
        int f = func - 1;
        // Only the low two bits hold the level; the bits above are flags. A level of 98 (64 + 32 +
        // 2) is handled as 2.
        switch (level & 3) {
        case 3:
            slc_append(out, &n, func);
            slc_append(out, &n, slc_default_flags[f]);
            slc_append(out, &n, slc_default_chars[f]);
            ip->special_chars[f][0] = slc_default_flags[f];
            ip->special_chars[f][1] = slc_default_chars[f];
            break;
        // The client cannot change this character, so its choice is taken over and acknowledged
        // with 129, which is 128 + 1.
        case 1:
            slc_append(out, &n, func);
            slc_append(out, &n, 129);
            slc_append(out, &n, value);
            ip->special_chars[f][0] = level;
            ip->special_chars[f][1] = value;
            break;
        // Levels 0 and 2 arrive here. A function whose default flag is 1 keeps its stored
        // character and is reported back at level 1; for others the entry is cleared and the
        // client's value acknowledged with 128.
        default:
            if (slc_default_flags[f] == 1) {
                slc_append(out, &n, func);
                slc_append(out, &n, 1);
                slc_append(out, &n, ip->special_chars[f][1]);
            } else {
                slc_append(out, &n, func);
                slc_append(out, &n, 128);
                slc_append(out, &n, value);
                ip->special_chars[f][0] = 0;
                ip->special_chars[f][1] = 0;
            }
            break;
        }
    }
    // The header alone is 4 bytes, so a list that produced no answers, such as one of
    // acknowledgements only, sends nothing.
    if (n > 4) {
        out[n++] = IAC;
        out[n++] = SE;
        send_telnet(ip, out, n);
    }
}

// Acts on a finished subnegotiation; false when the connection went away.
bool end_subnegotiation(interactive* ip) {
    // sub_length can be as large as SUB_BUF_SIZE, so sub_buf needs one byte more than that for
    // this terminator.
    ip->sub_buf[ip->sub_length] = '\0';
    const unsigned char* b = reinterpret_cast<unsigned char*>(ip->sub_buf);
    int len = ip->sub_length;
    if (len == 0)
        return true;
    switch (b[0]) {
    case OPT_TTYPE:
        // A second byte of 0 means the client is stating its terminal type; the name is everything
        // after it, up to a NUL if it contains one.
        if (len >= 2 && b[1] == 0) {
            copy_and_push_string(std::string(ip->sub_buf + 2, len - 2).c_str());
            return owner_apply(ip, "terminal_type", 1);
        }
        return true;
    case OPT_NAWS:
        // The option byte and four size bytes are needed. Width and height come high byte first:
        // 0, 80, 0, 24 pushes 80 and then 24, and a pair 1, 44 gives 300.
        if (len > 4) {
            push_number((b[1] << 8) | b[2]);
            push_number((b[3] << 8) | b[4]);
            return owner_apply(ip, "window_size", 2);
        }
        return true;
    case OPT_LINEMODE:
        if (len < 2)
            return true;
        switch (b[1]) {
        case 1:
            // Bit 4 of the mode mask marks an acknowledgement, which gets no answer. The mask 7
            // sent back carries that bit itself.
            if (len >= 3 && !(b[2] & 4)) {
                const unsigned char ack[] = {255, 250, 34, 1, 7, 255, 240};
                send_telnet(ip, ack, 7);
            }
            break;
        case 3:
            slc_exchange(ip);
            break;
        // Requests nested inside line mode are refused: WILL is answered with DONT and DO with
        // WONT, naming the same option byte.
        case WILL:
            if (len >= 3) {
                const unsigned char r[] = {255, 250, 34, DONT, b[2], 255, 240};
                send_telnet(ip, r, 7);
            }
            break;
        case DO:
            if (len >= 3) {
                const unsigned char r[] = {255, 250, 34, WONT, b[2], 255, 240};
                send_telnet(ip, r, 7);
            }
            break;
        }
        return true;
    default: {
        // The string is handed on as a C string, which would end at the first NUL. Each NUL
        // becomes the letter I, so the bytes x, 0, y arrive as "xIy".
        std::string text(ip->sub_buf, len);
        for (char& c : text)
            if (c == '\0')
                c = 'I';
        copy_and_push_string(text.c_str());
        return owner_apply(ip, "telnet_suboption", 1);
    }
    }
}

}  // namespace

// Runs each byte through a state machine: 0 is plain data, 1 follows an IAC, 2 to 5 await the
// option of WILL, WONT, DO and DONT, 6 is inside a subnegotiation and 7 follows an IAC there.
void telnet_receive(interactive* ip, const unsigned char* bytes, int n) {
    object* ob = ip->owner;
    for (int k = 0; k < n; k++) {
        unsigned char c = bytes[k];
        switch (ip->telnet_state) {
        case 0:
            if (c == IAC) {
                ip->telnet_state = 1;
            } else if (c == 0) {
                // NUL is a no-op on a telnet stream (it follows a bare CR);
                // stored, it would cut the line short.
            } else if (c == 27) {
                // An escape is stored as a space, so this path never puts a raw escape character
                // into the input buffer.
                store(ip, ' ');
            } else if (c == 8 || c == 127) {
                // In character mode the erase key is passed on as input. Otherwise it edits the
                // line, and the last branch never moves input_end below input_start, where the
                // unread input begins.
                if (ip->conn_flags & CF_CHAR_MODE)
                    store(ip, c);
                else if (ip->options)
                    client_options_erase(ip);   // a whole character once UTF-8 is agreed
                else if (ip->input_end > ip->input_start)
                    ip->input_end--;
            } else {
                store(ip, c);
            }
            break;
        case 1:
            // Back to plain data first: one-byte commands are then finished, and those that need
            // more bytes set their own state below.
            ip->telnet_state = 0;
            switch (c) {
            case 243:
                send_seq(ip, break_response);
                break;
            case 244:
                send_seq(ip, ip_response);
                break;
            case 245:
                // Abort output: what is queued goes out now, the mark urgent.
                flush_message(ip);
                ip->urgent_next = 1;
                send_seq(ip, abort_response);
                break;
            case 246:
                send_telnet(ip, reinterpret_cast<const unsigned char*>(ayt_response), 10);
                break;
            case SB:
                ip->sub_length = 0;
                ip->telnet_state = 6;
                break;
            case WILL:
                ip->telnet_state = 2;
                break;
            case WONT:
                ip->telnet_state = 3;
                break;
            case DO:
                ip->telnet_state = 4;
                break;
            case DONT:
                ip->telnet_state = 5;
                break;
            case IAC:
                // A doubled IAC stands for one data byte of 255.
                store(ip, static_cast<char>(255));
                break;
            default:
                break;
            }
            break;
        case 2:
            ip->telnet_state = 0;
            ip->conn_flags |= CF_TELNET_SEEN;
            // The option code is asked first. A negative result ends the loop without touching ip
            // again, a positive one means the option is dealt with, and 0 leaves it to the switch
            // below.
            if (int r = ip->options ? client_options_will(ip, c) : 0) {
                if (r < 0)
                    return;
                break;
            }
            switch (c) {
            case OPT_TTYPE:
                // The answer to this query comes back as a subnegotiation and reaches the owner
                // through terminal_type.
                send_seq(ip, term_query);
                break;
            case OPT_NAWS:
            case OPT_ECHO:
                break;
            case OPT_LINEMODE:
                ip->conn_flags |= CF_LINEMODE;
                set_linemode(ip);
                break;
            case OPT_MXP:
                ip->conn_flags |= CF_MXP;
                if (!owner_apply(ip, "mxp_enable", 0))
                    return;
                break;
            default:
                // Options not known here are refused explicitly, so the client is not left waiting
                // for an answer.
                reply3(ip, IAC, DONT, c);
                break;
            }
            break;
        case 3:
            ip->telnet_state = 0;
            ip->conn_flags |= CF_TELNET_SEEN;
            if (ip->options && client_options_wont(ip, c))
                break;
            // While CF_CHAR_MODE is set, a WONT leaves CF_LINEMODE as it was.
            if (c == OPT_LINEMODE && !(ip->conn_flags & CF_CHAR_MODE))
                ip->conn_flags &= ~CF_LINEMODE;
            break;
        case 4:
            ip->telnet_state = 0;
            if (int r = ip->options ? client_options_do(ip, c) : 0) {
                if (r < 0)
                    return;
                break;
            }
            switch (c) {
            case OPT_SGA:
                // Go-aheads are switched off only in line mode. Character mode agrees without
                // setting CF_NO_GA, and a client in neither mode is refused.
                if (ip->conn_flags & CF_LINEMODE) {
                    ip->conn_flags |= CF_NO_GA;
                    send_seq(ip, yes_single);
                } else if (ip->conn_flags & CF_CHAR_MODE) {
                    send_seq(ip, yes_single);
                } else {
                    send_seq(ip, no_single);
                }
                break;
            case OPT_ECHO:
                break;
            case OPT_TM:
                send_seq(ip, do_tm_response);
                break;
            default:
                reply3(ip, IAC, WONT, c);
                break;
            }
            break;
        case 5:
            ip->telnet_state = 0;
            if (ip->options && client_options_dont(ip, c))
                break;
            if (c == OPT_SGA && (ip->conn_flags & CF_LINEMODE)) {
                ip->conn_flags &= ~CF_NO_GA;
                send_seq(ip, no_single);
            }
            break;
        case 6:
            if (c == IAC) {
                ip->telnet_state = 7;
                break;
            }
            // Bytes past SUB_BUF_SIZE are dropped from sub_buf, but the option code below still
            // receives every byte.
            if (ip->sub_length < SUB_BUF_SIZE)
                ip->sub_buf[ip->sub_length++] = c;
            if (ip->options)
                client_options_sub_byte(ip, c);
            break;
        case 7:
            if (c == IAC) {
                if (ip->sub_length < SUB_BUF_SIZE)
                    ip->sub_buf[ip->sub_length++] = c;
                if (ip->options)
                    client_options_sub_byte(ip, c);
                ip->telnet_state = 6;
            } else if (c == SE) {
                // The state is reset before the handlers run because they may remove the
                // connection, after which ip must not be written. end_subnegotiation is called
                // only when the option code returned 0.
                ip->telnet_state = 0;
                int r = ip->options ? client_options_sub_end(ip) : 0;
                if (r < 0 || (r == 0 && !end_subnegotiation(ip)))
                    return;
            } else {
                // An IAC followed by anything but IAC or SE is skipped with that byte, and the
                // subnegotiation goes on.
                ip->telnet_state = 6;
            }
            break;
        default:
            ip->telnet_state = 0;
            break;
        }
        // Catches removals by calls that report nothing. It reads the owner, not ip.
        if (ob->interactive != ip)
            return;
    }
}
