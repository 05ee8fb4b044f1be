// net/client_options.cpp - negotiation of the mud-client options, the
// terminal-type cycle, CHARSET and the prompt marks.
//
// Each option follows the usual rule that keeps negotiation from looping:
// a request that would not change the option's state is not answered.
#include "net/client_options.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/rc.h"
#include "net/comm.h"
#include "net/gmcp.h"
#include "net/mccp.h"
#include "net/mssp.h"
#include "net/telnet.h"
#include "values/object.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "world/simulate.h"

using namespace telnet;

namespace {

// Runs the option negotiation of a connection as a small state machine, kept in two bit sets of
// its record: `offered` for a WILL still unanswered, `agreed` for what is in force. The offers go
// out at the start; the client's WILL, WONT, DO and DONT then change the bits. Subnegotiation
// bytes collect in `sub` and are handed on by their option byte when the end arrives. Handlers
// that run LPC code can lose the connection; they then return -1, and neither `ip` nor its record
// may be touched afterwards.
constexpr unsigned char CHARSET_REQUEST = 1, CHARSET_ACCEPTED = 2, CHARSET_REJECTED = 3;
constexpr unsigned char TTYPE_IS = 0;
constexpr int TTYPE_MAX_REQUESTS = 3;

void reply(interactive* ip, unsigned char verb, unsigned char opt) {
    unsigned char r[3] = {IAC, verb, opt};
    send_telnet(ip, r, 3);
}

// The bit of an option we offer with WILL, or 0.
uint32_t offered_bit(unsigned char opt) {
    switch (opt) {
    case OPT_EOR: return CO_EOR;
    case OPT_GMCP: return CO_GMCP;
    case OPT_MSSP: return CO_MSSP;
    case OPT_MCCP2: return CO_MCCP2;
    case OPT_CHARSET: return CO_CHARSET;
    default: return 0;
    }
}

// The asked bit stays set until the client accepts, rejects or turns the option off, so only one
// REQUEST is out at a time.
void send_charset_request(interactive* ip) {
    client_options* co = ip->options;
    if (co->agreed & CO_CHARSET_ASKED)
        return;
    co->agreed |= CO_CHARSET_ASKED;
    // The ';' is the separator that opens the list, which here holds a single name.
    static const unsigned char req[] = {IAC, SB, OPT_CHARSET, CHARSET_REQUEST, ';', 'U', 'T', 'F',
                                        '-', '8', IAC, SE};
    send_telnet(ip, req, sizeof req);
}

// A client's CHARSET REQUEST: "[TTABLE ]<sep>name<sep>name...".
void answer_charset_request(interactive* ip, const std::string& body) {
    client_options* co = ip->options;
    // Skips the option byte and the request code. charset_sub() has checked that both are there;
    // compare() would throw if the body were shorter.
    size_t at = 2;
    if (body.compare(at, 8, "[TTABLE]") == 0)
        at += 9;   // the marker and its version byte
    bool utf8 = false;
    if (at < body.size()) {
        char sep = body[at];
        size_t from = at + 1;
        // The last name has no separator behind it, so the end of the body closes it. For ";UTF-8"
        // starting at 2, `from` is 3 and `to` is 8; `from` then becomes 9, past the size of 8, and
        // the loop ends.
        while (from <= body.size()) {
            size_t to = body.find(sep, from);
            if (to == std::string::npos)
                to = body.size();
            std::string name = body.substr(from, to - from);
            if (strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "UTF8") == 0)
                utf8 = true;
            from = to + 1;
        }
    }
    if (utf8) {
        co->agreed |= CO_UTF8;
        static const unsigned char yes[] = {IAC, SB, OPT_CHARSET, CHARSET_ACCEPTED,
                                            'U', 'T', 'F', '-', '8', IAC, SE};
        send_telnet(ip, yes, sizeof yes);
    } else {
        static const unsigned char no[] = {IAC, SB, OPT_CHARSET, CHARSET_REJECTED, IAC, SE};
        send_telnet(ip, no, sizeof no);
    }
}

int charset_sub(interactive* ip, const std::string& body) {
    client_options* co = ip->options;
    if (body.size() < 2)
        return 1;
    switch (static_cast<unsigned char>(body[1])) {
    case CHARSET_REQUEST:
        answer_charset_request(ip, body);
        break;
    case CHARSET_ACCEPTED: {
        std::string name = body.substr(2);
        if (strcasecmp(name.c_str(), "UTF-8") == 0)
            co->agreed |= CO_UTF8;
        co->agreed &= ~CO_CHARSET_ASKED;
        break;
    }
    case CHARSET_REJECTED:
        co->agreed &= ~(CO_UTF8 | CO_CHARSET_ASKED);
        break;
    }
    return 1;
}

// One TERMINAL-TYPE IS answer: kept, applied as terminal_type(), and the
// next SEND of the cycle while the answers still change.
int ttype_sub(interactive* ip, const std::string& body) {
    client_options* co = ip->options;
    if (body.size() < 2 || static_cast<unsigned char>(body[1]) != TTYPE_IS)
        return 1;
    std::string answer = body.substr(2);
    size_t zero = answer.find('\0');
    if (zero != std::string::npos)
        answer.resize(zero);
    if (answer.size() > 64)
        answer.resize(64);
    // Answer n is stored in ttype[n - 1], so answer 2 is compared with ttype[0]. A repeat means
    // the client has no more names, and the cycle stops early. With n at 0 nothing was asked: the
    // answer is applied but not stored.
    int n = co->ttype_requests;   // this answers request n
    bool repeated = false;
    if (n >= 1 && n <= TTYPE_MAX_REQUESTS) {
        repeated = n >= 2 && answer == co->ttype[n - 2];
        if (!repeated)
            co->ttype[n - 1] = answer;
        if (strncasecmp(answer.c_str(), "MTTS ", 5) == 0)
            co->mtts = atoi(answer.c_str() + 5);
    }
    copy_and_push_string(answer.c_str());
    // The LPC code may have removed the connection and its record with it, so this check has to
    // come before `co` is used again.
    if (!client_owner_apply(ip, "terminal_type", 1))
        return -1;
    if (!repeated && n >= 1 && n < TTYPE_MAX_REQUESTS) {
        co->ttype_requests++;
        send_seq(ip, term_query);
    }
    return 1;
}

}  // namespace

bool client_owner_apply(interactive* ip, const char* fn, int n) {
    object* ob = ip->owner;
    // The extra reference keeps `ob` readable even if fn destructs it. `ip` may be freed by then,
    // so it is only compared, not read.
    add_ref(ob, "client_options");
    save_command_giver(ob);
    safe_apply(fn, ob, n, ORIGIN_DRIVER);
    restore_command_giver();
    bool alive = !(ob->flags & O_DESTRUCTED) && ob->interactive == ip;
    free_object(ob, "client_options");
    return alive;
}

void client_options_start(interactive* ip) {
    client_options* co = new client_options{};
    // The braces zero every field, so no bit is set and no stream exists; mtts needs -1 because 0
    // could be a real report.
    co->mtts = -1;
    ip->options = co;
    const unsigned char offers[] = {OPT_EOR, OPT_GMCP, OPT_MSSP, OPT_MCCP2, OPT_CHARSET};
    for (unsigned char opt : offers) {
        reply(ip, WILL, opt);
        co->offered |= offered_bit(opt);
    }
}

void client_options_free(interactive* ip) {
    if (!ip->options)
        return;
    // The compression stream hangs on the record, so it has to go before the record is deleted.
    mccp_free(ip);
    delete ip->options;
    ip->options = nullptr;
}

int client_options_will(interactive* ip, unsigned char opt) {
    client_options* co = ip->options;
    switch (opt) {
    case OPT_TTYPE:
        // The cycle starts here; each answer asks for the next.
        if (co->ttype_requests == 0) {
            co->ttype_requests = 1;
            send_seq(ip, term_query);
        }
        return 1;
    case OPT_BINARY:
        if (!(co->agreed & CO_BINARY_IN)) {
            co->agreed |= CO_BINARY_IN;
            reply(ip, DO, opt);
        }
        return 1;
    case OPT_CHARSET:
        // The client's own side of CHARSET has this separate bit, since CO_CHARSET stands for our
        // offer.
        if (!(co->agreed & CO_DO_CHARSET_SENT)) {
            co->agreed |= CO_DO_CHARSET_SENT;
            reply(ip, DO, opt);
        }
        return 1;
    default:
        return 0;
    }
}

int client_options_wont(interactive* ip, unsigned char opt) {
    client_options* co = ip->options;
    switch (opt) {
    case OPT_BINARY:
        if (co->agreed & CO_BINARY_IN) {
            co->agreed &= ~CO_BINARY_IN;
            reply(ip, DONT, opt);
        }
        return 1;
    case OPT_CHARSET:
        if (co->agreed & CO_DO_CHARSET_SENT) {
            co->agreed &= ~CO_DO_CHARSET_SENT;
            reply(ip, DONT, opt);
        }
        return 1;
    default:
        return 0;
    }
}

int client_options_do(interactive* ip, unsigned char opt) {
    client_options* co = ip->options;
    if (opt == OPT_BINARY) {
        if (!(co->agreed & CO_BINARY_OUT)) {
            co->agreed |= CO_BINARY_OUT;
            reply(ip, WILL, opt);
        }
        return 1;
    }
    uint32_t bit = offered_bit(opt);
    if (!bit)
        return 0;
    if (co->agreed & bit) {
        // Asked again: only MSSP has something to send again.
        if (opt == OPT_MSSP)
            return mssp_send(ip) ? 1 : -1;
        return 1;
    }
    // While our offer is out, the client's DO is the answer to it and needs no reply. After an
    // earlier DONT no offer is open, so a new DO has to be answered with WILL.
    if (!(co->offered & bit))
        reply(ip, WILL, opt);
    co->offered &= ~bit;
    co->agreed |= bit;
    switch (opt) {
    case OPT_MSSP:
        return mssp_send(ip) ? 1 : -1;
    case OPT_MCCP2:
        // Compression could not start, so the agreement is taken back and the client is told not
        // to expect it.
        if (!mccp_start(ip)) {
            co->agreed &= ~bit;
            reply(ip, WONT, opt);
        }
        return 1;
    case OPT_CHARSET:
        send_charset_request(ip);
        return 1;
    default:
        return 1;
    }
}

int client_options_dont(interactive* ip, unsigned char opt) {
    client_options* co = ip->options;
    if (opt == OPT_BINARY) {
        if (co->agreed & CO_BINARY_OUT) {
            co->agreed &= ~CO_BINARY_OUT;
            reply(ip, WONT, opt);
        }
        return 1;
    }
    uint32_t bit = offered_bit(opt);
    if (!bit)
        return 0;
    if (co->offered & bit) {
        co->offered &= ~bit;   // our offer refused: nothing to answer
        return 1;
    }
    if (!(co->agreed & bit))
        return 1;
    co->agreed &= ~bit;
    if (opt == OPT_MCCP2)
        mccp_end(ip);   // the stream's end first, then the plain answer
    // Without CHARSET the UTF-8 agreement lapses too, and client_options_erase() removes single
    // bytes again.
    if (opt == OPT_CHARSET)
        co->agreed &= ~(CO_UTF8 | CO_CHARSET_ASKED);
    reply(ip, WONT, opt);
    return 1;
}

void client_options_sub_byte(interactive* ip, unsigned char c) {
    client_options* co = ip->options;
    // Bytes past the limit are dropped but the overflow is remembered, so that the end can tell a
    // cut message from a whole one.
    if (co->sub.size() < CLIENT_SUB_LIMIT)
        co->sub += static_cast<char>(c);
    else
        co->sub_overflow = true;
}

int client_options_sub_end(interactive* ip) {
    client_options* co = ip->options;
    std::string body;
    // The bytes leave the record before a handler runs: the next subnegotiation starts empty, and
    // the body outlives a record freed by LPC code.
    body.swap(co->sub);
    bool overflow = co->sub_overflow;
    co->sub_overflow = false;
    if (body.empty())
        return 0;
    unsigned char opt = static_cast<unsigned char>(body[0]);
    switch (opt) {
    case OPT_GMCP:
        // A cut message is not parsed; 1 also keeps it from the classic rules.
        if (overflow)
            return 1;
        return gmcp_receive(ip, body.substr(1)) ? 1 : -1;
    case OPT_CHARSET:
        return overflow ? 1 : charset_sub(ip, body);
    case OPT_TTYPE:
        return overflow ? 1 : ttype_sub(ip, body);
    case OPT_NAWS:
        // Each size is two bytes, high one first: 0, 80, 0, 24 gives width 80 and height 24.
        if (body.size() > 4) {
            co->width = (static_cast<unsigned char>(body[1]) << 8) | static_cast<unsigned char>(body[2]);
            co->height = (static_cast<unsigned char>(body[3]) << 8) | static_cast<unsigned char>(body[4]);
        }
        return 0;   // window_size() as ever
    default:
        return overflow ? 1 : 0;
    }
}

void client_options_erase(interactive* ip) {
    if (ip->input_end <= ip->input_start)
        return;
    unsigned char last = ip->input_buf[--ip->input_end];
    if (!(ip->options->agreed & CO_UTF8))
        return;
    // Continuation bytes (10xxxxxx) go with the lead byte before them.
    while ((last & 0xC0) == 0x80 && ip->input_end > ip->input_start)
        last = ip->input_buf[--ip->input_end];
}

void send_prompt_mark(interactive* ip) {
    // Connections without a record can come here too and get the go-ahead rule.
    if (ip->options && (ip->options->agreed & CO_EOR)) {
        static const unsigned char eor[] = {IAC, EOR};
        send_telnet(ip, eor, 2);
    } else if (!(ip->conn_flags & CF_NO_GA)) {
        send_seq(ip, ga);
    }
}
