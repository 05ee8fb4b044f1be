// net/gmcp.cpp - receiving and sending GMCP messages.
#include "net/gmcp.h"

#include <cstring>

#include "net/client_options.h"
#include "net/comm.h"
#include "net/gmcp_json.h"
#include "net/mccp.h"
#include "net/telnet.h"
#include "values/stack.h"
#include "values/stralloc.h"
#include "vm/error.h"

// Splits a received message into a package name and an optional JSON value and applies both to the
// user object, and frames outgoing messages for telnet. Both directions first check that the
// client agreed to GMCP. Dropped input still returns true, so that the caller does not take a bad
// message for a lost connection.
bool gmcp_receive(interactive* ip, const std::string& body) {
    client_options* co = ip->options;
    if (!(co->agreed & CO_GMCP))
        return true;
    size_t cut = body.find_first_of(" \t\r\n");
    std::string package = body.substr(0, cut);
    if (package.empty() || package.find('\0') != std::string::npos)
        return true;
    // A message without a blank has no value text: "Core.Ping" gives from = 9, the size of the
    // body, and value stays 0.
    size_t from = cut == std::string::npos ? body.size() : body.find_first_not_of(" \t\r\n", cut);
    if (from == std::string::npos)
        from = body.size();
    svalue value = const0;
    if (from < body.size() && !json_to_svalue(body.data() + from, body.size() - from, &value))
        return true;
    copy_and_push_string(package.c_str());
    // The stack slot takes over the reference held by value, so nothing is freed here.
    check_stack_room(1);
    *++sp = value;
    return client_owner_apply(ip, "gmcp", 2);
}

bool gmcp_send(interactive* ip, const char* package, const svalue* v) {
    if (!ip->options || !(ip->options->agreed & CO_GMCP))
        return false;
    if (!*package)
        error("Empty GMCP package name.\n");
    for (const char* p = package; *p; p++)
        if (static_cast<unsigned char>(*p) <= ' ' || static_cast<unsigned char>(*p) == 255)
            error("Bad character in GMCP package name.\n");
    std::string msg;
    msg += static_cast<char>(telnet::IAC);
    msg += static_cast<char>(telnet::SB);
    msg += static_cast<char>(telnet::OPT_GMCP);
    msg += package;
    if (v) {
        std::string json = svalue_to_json(v);
        msg += ' ';
        // A byte 255 would read as IAC inside the frame, so it goes out twice.
        for (char c : json) {
            msg += c;
            if (static_cast<unsigned char>(c) == 255)
                msg += c;
        }
    }
    msg += static_cast<char>(telnet::IAC);
    msg += static_cast<char>(telnet::SE);
    if (msg.size() <= OUT_RING_SIZE / 2) {
        send_telnet(ip, reinterpret_cast<const unsigned char*>(msg.data()), msg.size());
        return true;
    }
    // Too long for the ring: queued behind it, whole or not at all.
    return mccp_queue(ip, msg.data(), msg.size());
}
