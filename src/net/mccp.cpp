// net/mccp.cpp - MCCP2: one zlib stream per connection, fed from the
// output ring at each flush.
#include "net/mccp.h"

#include <errno.h>
#include <sys/socket.h>
#include <zlib.h>

#include "base/rc.h"
#include "net/client_options.h"
#include "net/comm.h"
#include "net/telnet.h"

namespace {

// Appends n bytes to the wire buffer: deflated with `flush` while the
// connection compresses, else as they are.
void feed(client_options* co, const char* in, size_t n, int flush) {
    z_stream* zs = co->zs;
    if (!zs) {
        co->wire.append(in, n);
        return;
    }
    unsigned char out[8192];
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    zs->avail_in = n;
    do {
        zs->next_out = out;
        zs->avail_out = sizeof out;
        int r = deflate(zs, flush);
        co->wire.append(reinterpret_cast<char*>(out), sizeof out - zs->avail_out);
        if (r == Z_STREAM_END || r == Z_STREAM_ERROR || r == Z_BUF_ERROR)
            break;
    } while (zs->avail_in > 0 || zs->avail_out == 0);
}

// Moves what the ring holds into the wire buffer, the stream flushed with
// `mode` (Z_SYNC_FLUSH or Z_FINISH).  The ring is left empty.
void drain_ring(interactive* ip, int mode) {
    client_options* co = ip->options;
    while (ip->out_length > 0) {
        int chunk = OUT_RING_SIZE - ip->out_read;
        if (chunk > ip->out_length)
            chunk = ip->out_length;
        feed(co, ip->out_ring + ip->out_read, chunk, Z_NO_FLUSH);
        ip->out_read = (ip->out_read + chunk) % OUT_RING_SIZE;
        ip->out_length -= chunk;
    }
    ip->out_read = ip->out_write = 0;
    if (co->zs)
        feed(co, "", 0, mode);
}

}  // namespace

bool mccp_start(interactive* ip) {
    client_options* co = ip->options;
    if (co->zs)
        return true;
    static const unsigned char start[] = {telnet::IAC, telnet::SB, telnet::OPT_MCCP2, telnet::IAC,
                                          telnet::SE};
    send_telnet(ip, start, sizeof start);
    // Everything queued so far, the marker last, goes out in the clear.
    drain_ring(ip, Z_SYNC_FLUSH);
    z_stream* zs = new z_stream{};
    // The fastest level: with a thousand clients the deflate time is what
    // the driver feels, and room text compresses well at any level.
    if (deflateInit(zs, Z_BEST_SPEED) != Z_OK) {
        delete zs;
        return false;
    }
    co->zs = zs;
    return true;
}

void mccp_end(interactive* ip) {
    client_options* co = ip->options;
    if (!co || !co->zs)
        return;
    drain_ring(ip, Z_FINISH);
    mccp_free(ip);
}

void mccp_free(interactive* ip) {
    client_options* co = ip->options;
    if (!co || !co->zs)
        return;
    deflateEnd(co->zs);
    delete co->zs;
    co->zs = nullptr;
}

bool mccp_busy(const interactive* ip) {
    return ip->options && (ip->options->zs || !ip->options->wire.empty());
}

bool mccp_wire_waiting(const interactive* ip) {
    return ip->options && !ip->options->wire.empty();
}

bool mccp_queue(interactive* ip, const char* bytes, size_t n) {
    client_options* co = ip->options;
    if (!co || (ip->conn_flags & (CF_CLOSING | CF_LINK_DEAD)) || co->wire.size() + n > CLIENT_WIRE_LIMIT)
        return false;
    drain_ring(ip, Z_NO_FLUSH);
    feed(co, bytes, n, Z_SYNC_FLUSH);
    mccp_flush(ip);
    return true;
}

int mccp_flush(interactive* ip) {
    client_options* co = ip->options;
    if (co->wire.size() < CLIENT_WIRE_LIMIT)
        drain_ring(ip, Z_SYNC_FLUSH);
    size_t sent = 0;
    int result = 1;
    while (sent < co->wire.size()) {
        ssize_t n = user_send(ip, co->wire.data() + sent, co->wire.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK && errno != EAGAIN) {
                ip->conn_flags |= CF_LINK_DEAD;
                result = 0;
            }
            break;
        }
        if (n == 0) {
            ip->conn_flags |= CF_LINK_DEAD;
            result = 0;
            break;
        }
        sent += n;
        inet_packets++;
        inet_volume += n;
        inet_out_packets++;
        inet_out_volume += n;
        external_port[ip->port_slot].out_packets++;
        external_port[ip->port_slot].out_volume += n;
    }
    co->wire.erase(0, sent);
    return result;
}
