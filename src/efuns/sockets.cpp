// efuns/sockets.cpp - the efuns of LPC sockets.
//
// Each efun asks the master's valid_socket first (a refusal answers -7
// and leaves the socket alone), then hands over to the socket table of
// net/sockets.  The arguments are the top st_num_arg values; the result
// replaces them.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "net/comm.h"
#include "net/sockets.h"
#include "values/array.h"
#include "values/object.h"
#include "values/stack.h"
#include "vm/efun_table.h"
#include "vm/interpret.h"

namespace {

// The efun's arguments, taken when it starts: the master's valid_socket
// runs LPC code, which changes st_num_arg.
struct efun_args {
    // Both members are read from the machine's state on construction, so an efun declares this
    // before anything that can move sp. With three arguments base is sp - 2.
    svalue* base = sp - st_num_arg + 1;
    int n = st_num_arg;

    // Unlike the readers below, this does not compare i with n, so it is only for arguments the
    // efun is sure to have.
    svalue* at(int i) const { return base + i; }
    // A callback argument: a name or a function pointer, else none.
    const svalue* callback(int i) const {
        // The types are single bits, so one mask tests for both. A missing argument and one of
        // another type look the same to the caller: null here and in string(), 0 in number().
        return i < n && (base[i].type & (T_STRING | T_FUNCTION)) ? &base[i] : nullptr;
    }
    const char* string(int i) const {
        return i < n && base[i].type == T_STRING ? base[i].u.string : nullptr;
    }
    int number(int i) const { return i < n && base[i].type == T_NUMBER ? base[i].u.number : 0; }
    // Pops the saved count, not st_num_arg, which may have changed by now. The arguments must be
    // on top of the stack again.
    void answer(int r) const {
        pop_n_elems(n);
        push_number(r);
    }
};

// valid_socket for an operation on socket s, with its owner and peer.
bool permitted(const char* what, int s) {
    char host[INET_ADDRSTRLEN];
    int port = 0;
    if (!get_socket_address(s, host, &port, 0))
        strcpy(host, "0.0.0.0");
    return check_valid_socket(what, s, get_socket_owner(s), host, port);
}

// The connect check names the address being connected to while the
// socket has no peer yet.
bool connect_permitted(int s, const char* addr) {
    char host[INET_ADDRSTRLEN];
    int port = 0;
    if (!get_socket_address(s, host, &port, 0))
        strcpy(host, "0.0.0.0");
    // A socket that already has a peer is judged by that peer, and addr is not looked at.
    if (strcmp(host, "0.0.0.0") != 0 || port != 0)
        return check_valid_socket("connect", s, get_socket_owner(s), host, port);
    // Splits the address at the first blank: "host 4000" gives part "host" and p 4000. The port
    // stays 0 when there is no blank or no number after it. At most 63 characters are copied,
    // which leaves room for the terminator.
    char part[64];
    const char* blank = strchr(addr, ' ');
    size_t n = blank ? (size_t)(blank - addr) : strlen(addr);
    if (n > 63)
        n = 63;
    memcpy(part, addr, n);
    part[n] = '\0';
    int p = 0;
    if (blank)
        sscanf(blank + 1, "%d", &p);
    return check_valid_socket("connect", s, get_socket_owner(s), part, p);
}

}  // namespace

void f_socket_create() {
    efun_args a;
    int mode = a.number(0);
    int r;
    // No socket exists yet, so the master is given -1 as its number, the calling object as its
    // owner and no address.
    if (!check_valid_socket("create", -1, current_object, "N/A", -1))
        r = SOCK_EESECURITY;
    else
        r = socket_create(mode, a.callback(1), a.callback(2));
    a.answer(r);
}

void f_socket_bind() {
    efun_args a;
    int s = a.number(0);
    // The socket table is reached only when the master agrees; the other efuns use the same
    // conditional form. A missing third argument is passed on as null.
    int r = permitted("bind", s) ? socket_bind(s, a.number(1), a.string(2)) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_listen() {
    efun_args a;
    int s = a.number(0);
    int r = permitted("listen", s) ? socket_listen(s, a.callback(1)) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_accept() {
    efun_args a;
    int s = a.number(0);
    int r = permitted("accept", s) ? socket_accept(s, a.callback(1), a.callback(2)) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_connect() {
    efun_args a;
    int s = a.number(0);
    const char* addr = a.string(1);
    // Tested before the master is asked, because connect_permitted reads the address as a text.
    if (!addr) {
        a.answer(SOCK_EEBADADDR);
        return;
    }
    int r = connect_permitted(s, addr) ? socket_connect(s, addr, a.callback(2), a.callback(3))
                                       : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_write() {
    efun_args a;
    int s = a.number(0);
    // The message goes on as the stack value itself, so socket_write sees its type; only the
    // optional address is narrowed to a string.
    int r = permitted("write", s) ? socket_write(s, a.at(1), a.string(2)) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_close() {
    efun_args a;
    int s = a.number(0);
    int r = permitted("close", s) ? socket_close(s, 0) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_release() {
    efun_args a;
    int s = a.number(0);
    // Anything but an object becomes null and ends in the same refusal code, though the master is
    // still asked first.
    object* ob = a.at(1)->type == T_OBJECT ? a.at(1)->u.ob : nullptr;
    int r = permitted("release", s) && ob ? socket_release(s, ob, a.callback(2)) : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_acquire() {
    efun_args a;
    int s = a.number(0);
    int r = permitted("acquire", s) ? socket_acquire(s, a.callback(1), a.callback(2), a.callback(3))
                                    : SOCK_EESECURITY;
    a.answer(r);
}

void f_socket_error() {
    efun_args a;
    // Only a table lookup, so the master is not asked. An argument that is not a number is looked
    // up as 0.
    const char* text = socket_error_text(a.number(0));
    pop_n_elems(a.n);
    push_constant_string(text);
}

void f_socket_address() {
    efun_args a;
    svalue* what = a.at(0);
    int local = a.number(1) != 0;
    // Room for the longest IPv6 text of 45 characters, a blank, an int of up to 11 characters and
    // the terminator, 58 bytes in all.
    char text[INET6_ADDRSTRLEN + 16];
    if (what->type == T_OBJECT) {
        // For an object the answer is the peer of its user connection, whatever the local flag
        // says. A destructed object or one without a connection gives 0.
        interactive* ip = (what->u.ob->flags & O_DESTRUCTED) ? nullptr : what->u.ob->interactive;
        if (!ip) {
            a.answer(0);
            return;
        }
        snprintf(text, sizeof text, "%s %d", ip->peer.text, ip->peer.port);
    } else {
        char host[INET_ADDRSTRLEN];
        int port = 0;
        get_socket_address(what->u.number, host, &port, local);
        snprintf(text, sizeof text, "%s %d", host, port);
    }
    // The text is complete before the pop, since it was read through the first argument.
    pop_n_elems(a.n);
    copy_and_push_string(text);
}

void f_socket_status() {
    if (st_num_arg == 0) {
        // Without an argument every place of the socket table is listed, so an element's index is
        // its socket number.
        int n = max_lpc_socks();
        array* all = allocate_array(n);
        for (int i = 0; i < n; i++) {
            all->item[i].type = T_ARRAY;
            all->item[i].u.arr = socket_status(i);
        }
        push_refed_array(all);
        return;
    }
    // An argument that is not a number is asked for as -1, and a null answer becomes 0 below.
    array* st = socket_status(sp->type == T_NUMBER ? sp->u.number : -1);
    pop_n_elems(st_num_arg);
    if (st)
        push_refed_array(st);
    else
        push_number(0);
}
