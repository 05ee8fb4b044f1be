// net/mssp.cpp - building the MSSP table.
#include "net/mssp.h"

#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/rc.h"
#include "base/version.h"
#include "net/client_options.h"
#include "net/comm.h"
#include "net/mccp.h"
#include "net/telnet.h"
#include "values/array.h"
#include "values/mapping.h"
#include "values/object.h"
#include "vm/apply.h"
#include "vm/frame.h"
#include "world/master.h"
#include "world/simulate.h"

namespace {

// Collects status variables in a sorted table, the master's first, and writes them out as one
// telnet subnegotiation. The driver's own values are added with try_emplace, which leaves a name
// the master has given alone, so the order of the two steps decides who wins. Asking the master
// runs LPC code that may end the connection, so this is checked before ip is used again.
constexpr char MSSP_VAR = 1, MSSP_VAL = 2;

using table = std::map<std::string, std::vector<std::string>>;

// The text of a name or value with the bytes MSSP cannot carry removed.
std::string clean(const std::string& s) {
    // Bytes 1 and 2 are the markers of the frame and 255 is IAC, so one left in a text would break
    // the frame apart.
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u != 0 && u != 1 && u != 2 && u != 255)
            out += c;
    }
    return out;
}

// False means a type that has no text form; *out is then left as it was.
bool text_of(const svalue* v, std::string* out) {
    if (v->type == T_STRING) {
        *out = clean(v->u.string);
        return true;
    }
    if (v->type == T_NUMBER) {
        *out = std::to_string(v->u.number);
        return true;
    }
    if (v->type == T_REAL) {
        char buf[32];
        // Six significant digits: 1234567.0 becomes "1.23457e+06".
        snprintf(buf, sizeof buf, "%g", static_cast<double>(v->u.real));
        *out = buf;
        return true;
    }
    return false;
}

void add_master_values(table* t, mapping* m) {
    for (int b = m->mask; b >= 0; b--)
        for (mapping_node* n = m->table[b]; n; n = n->next) {
            if (n->key.type != T_STRING)
                continue;
            std::string name = clean(n->key.u.string);
            if (name.empty())
                continue;
            std::vector<std::string> values;
            std::string text;
            if (n->value.type == T_ARRAY) {
                // Elements without a text form are skipped. If none is left, the variable stays
                // out of the table and the driver's own value can still fill it.
                for (int i = 0; i < n->value.u.arr->size; i++)
                    if (text_of(&n->value.u.arr->item[i], &text))
                        values.push_back(text);
            } else if (text_of(&n->value, &text)) {
                values.push_back(text);
            }
            if (!values.empty())
                (*t)[name] = values;
        }
}

}  // namespace

bool mssp_send(interactive* ip) {
    object* ob = ip->owner;
    table t;
    if (master_ob && !(master_ob->flags & O_DESTRUCTED)) {
        // Keeps ob's memory valid over the apply, so that its flags can be read even if the master
        // destructed it.
        add_ref(ob, "mssp");
        svalue* r = safe_apply("get_mssp", master_ob, 0, ORIGIN_DRIVER);
        if (r && r->type == T_MAPPING)
            add_master_values(&t, r->u.map);
        // This must be read before the reference is given up. ip is only compared here, not
        // followed.
        bool alive = !(ob->flags & O_DESTRUCTED) && ob->interactive == ip;
        free_object(ob, "mssp");
        if (!alive)
            return false;
    }
    char version[64];
    t.try_emplace("NAME", std::vector<std::string>{clean(config_str[CFG_MUD_NAME] ? config_str[CFG_MUD_NAME] : "")});
    t.try_emplace("PLAYERS", std::vector<std::string>{std::to_string(num_user - num_hidden_users)});
    // The value is boot_time itself, not the seconds since then.
    t.try_emplace("UPTIME", std::vector<std::string>{std::to_string(boot_time)});
    t.try_emplace("PORT", std::vector<std::string>{std::to_string(ip->local_port)});
    t.try_emplace("CODEBASE", std::vector<std::string>{clean(get_version(version, sizeof version))});
    std::string msg;
    msg += static_cast<char>(telnet::IAC);
    msg += static_cast<char>(telnet::SB);
    msg += static_cast<char>(telnet::OPT_MSSP);
    // A PORT with two values goes out as 1 PORT 2 4000 2 4001, where 1 and 2 are the marker bytes.
    for (const auto& [name, values] : t) {
        msg += MSSP_VAR;
        msg += name;
        for (const std::string& v : values) {
            msg += MSSP_VAL;
            msg += v;
        }
    }
    msg += static_cast<char>(telnet::IAC);
    msg += static_cast<char>(telnet::SE);
    if (msg.size() <= OUT_RING_SIZE / 2)
        send_telnet(ip, reinterpret_cast<const unsigned char*>(msg.data()), msg.size());
    else
        mccp_queue(ip, msg.data(), msg.size());
    // True says that the connection is still there, not that the message was queued.
    return true;
}
