// net/websocket.cpp - the HTTP upgrade, the frames, and the page.
#include "net/websocket.h"

#include <errno.h>
#include <strings.h>
#include <sys/socket.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>

#include "base/debug_log.h"
#include "base/fatal.h"
#include "base/rc.h"
#include "net/tls.h"

// Incoming bytes pass through reader into data, and outgoing frames wait in out. Each buffer has a
// cursor that never exceeds its size; both are reset once the buffer is used up. Data decoded
// before eof or failed was set is still delivered.
struct ws_conn {
    ws_reader reader;
    std::string data;       // payload bytes not yet read by the connection
    size_t data_at = 0;
    std::string out;        // frames not yet taken by the stream
    size_t out_sent = 0;
    bool eof = false;       // a close frame came, or the stream ended
    bool failed = false;
};

namespace {

// Control opcodes have bit 8 set, which ws_read_frames relies on to tell them from data.
constexpr int OP_CONT = 0, OP_TEXT = 1, OP_BINARY = 2, OP_CLOSE = 8, OP_PING = 9, OP_PONG = 10;
// Frames held for a slow stream; beyond, sends would block.
constexpr size_t OUT_LIMIT = 64 * 1024;
constexpr size_t READ_CHUNK = 16 * 1024;

std::string page;          // the web client page, or empty
// Kept apart from page so that an empty file still counts as loaded.
bool page_loaded = false;

// The status goes out high byte first: 1002 becomes the bytes 3 and 234.
std::string close_frame(int code) {
    char body[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
    return websocket_frame(OP_CLOSE, body, 2);
}

// The value of header `name` in the request head, or null when absent.
bool header_value(const std::string& head, const char* name, std::string* value) {
    size_t n = strlen(name);
    // Starting at the first line break skips the request line. Every header must end in CRLF to be
    // seen, the first match wins, and value is left alone when nothing matches.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        size_t start = at + 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            break;
        // The length test keeps the index of the colon inside the line. Requiring the colon right
        // after the name stops "Upgrade" from matching "Upgrade-Insecure-Requests".
        if (end - start > n && head[start + n] == ':' && strncasecmp(head.data() + start, name, n) == 0) {
            size_t v = start + n + 1;
            while (v < end && (head[v] == ' ' || head[v] == '\t'))
                v++;
            size_t e = end;
            while (e > v && (head[e - 1] == ' ' || head[e - 1] == '\t'))
                e--;
            *value = head.substr(v, e - v);
            return true;
        }
        at = end;
    }
    return false;
}

// Whether the comma-separated list holds `token`, without regard to case.
bool has_token(const std::string& list, const char* token) {
    // Whole elements are compared, not substrings: in "keep-alive, Upgrade" the second element
    // matches "upgrade", while "upgrades" would not.
    size_t n = strlen(token);
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == ','))
            i++;
        size_t j = i;
        while (j < list.size() && list[j] != ',')
            j++;
        size_t e = j;
        while (e > i && list[e - 1] == ' ')
            e--;
        if (e - i == n && strncasecmp(list.data() + i, token, n) == 0)
            return true;
        i = j;
    }
    return false;
}

// The head must fit in 255 characters; a much longer status or type would cut off the blank line
// that separates it from the body.
std::string http_answer(const char* status, const char* type, const std::string& body) {
    char head[256];
    snprintf(head, sizeof head,
             "HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
             "Cache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n",
             status, type, body.size());
    return head + body;
}

}  // namespace

void websocket_init() {
    // The page is read once into memory, and only when a websocket port is configured. Later
    // changes to the file are not noticed, and page_loaded keeps a second call from appending it
    // again.
    bool wanted = false;
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        wanted = wanted || (external_port[i].port && port_websocket[i]);
    if (!wanted || page_loaded || !web_client_file)
        return;
    FILE* f = fopen(web_client_file, "rb");
    if (!f) {
        debug_message("WebSocket: cannot read the web client file '%s': %s\n", web_client_file,
                      strerror(errno));
        stop_driver(12);
    }
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        page.append(buf, n);
    fclose(f);
    page_loaded = true;
}

std::string websocket_accept_key(const std::string& key) {
    static const char guid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::string joined = key + guid;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    // 20 digest bytes encode to 4 * 7 = 28 characters, and EVP_EncodeBlock adds a NUL, which makes
    // 29.
    unsigned char out[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    int n = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(out), n);
}

// Sets upgrade to true only together with the 101 answer. Every other answer announces that the
// connection closes, so frames may follow only when upgrade is true.
std::string websocket_answer(const std::string& head, bool* upgrade) {
    *upgrade = false;
    size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    char method[16], target[1024], version[16];
    // The line limit and the field widths keep sscanf within its arrays, each with room for the
    // NUL. Any HTTP/1.x version passes.
    if (line.size() >= 1024 || sscanf(line.c_str(), "%15s %1023s %15s", method, target, version) != 3 ||
        strncmp(version, "HTTP/1.", 7) != 0)
        return http_answer("400 Bad Request", "text/plain", "Bad request.\n");
    if (strcmp(method, "GET") != 0)
        return http_answer("405 Method Not Allowed", "text/plain", "Only GET is served here.\n");
    std::string up, conn, key, ver;
    if (header_value(head, "Upgrade", &up) && has_token(up, "websocket")) {
        // A key of 16 bytes in base64 is always 24 characters long; only this length is checked.
        // The refusal names version 13 so that the client learns which one is spoken.
        if (!header_value(head, "Connection", &conn) || !has_token(conn, "upgrade") ||
            !header_value(head, "Sec-WebSocket-Key", &key) || key.size() != 24 ||
            !header_value(head, "Sec-WebSocket-Version", &ver) || ver != "13")
            return "HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Version: 13\r\nContent-Length: 0\r\n"
                   "Connection: close\r\n\r\n";
        *upgrade = true;
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " + websocket_accept_key(key) + "\r\n\r\n";
    }
    std::string path = target;
    // The target is compared as sent, query included, so "/?a=1" gets the 404.
    if ((path == "/" || path == "/index.html") && page_loaded)
        return http_answer("200 OK", "text/html; charset=utf-8", page);
    return http_answer("404 Not Found", "text/plain", "Nothing here.\n");
}

// Builds one complete, unmasked frame, as a server must send it. Lengths up to 125 fit the second
// byte; 300 is written as 126, 1, 44; from 65536 on, 127 and eight bytes follow. Callers must keep
// control payloads within 125 bytes.
std::string websocket_frame(int opcode, const char* payload, size_t n) {
    std::string f;
    f.push_back(static_cast<char>(0x80 | opcode));
    if (n < 126) {
        f.push_back(static_cast<char>(n));
    } else if (n < 65536) {
        f.push_back(126);
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n & 0xff));
    } else {
        f.push_back(127);
        for (int i = 7; i >= 0; i--)
            f.push_back(static_cast<char>((static_cast<uint64_t>(n) >> (8 * i)) & 0xff));
    }
    f.append(payload, n);
    return f;
}

// Handles all complete frames in the bytes seen so far and keeps an unfinished one in raw for the
// next call. Payloads are joined in data, so message boundaries and the text or binary kind are
// lost. False means no more frames will be read, though data may still have gained bytes in the
// same call.
bool ws_read_frames(ws_reader* r, const char* bytes, size_t n, std::string* data, std::string* reply) {
    if (r->closed)
        return false;
    r->raw.append(bytes, n);
    size_t at = 0;
    bool ok = true;
    while (ok) {
        size_t have = r->raw.size() - at;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(r->raw.data() + at);
        if (have < 2)
            break;
        bool fin = p[0] & 0x80;
        int opcode = p[0] & 0x0f;
        bool masked = p[1] & 0x80;
        uint64_t len = p[1] & 0x7f;
        size_t head = 2;
        if (len == 126) {
            // Leaving before at moves keeps the whole frame, header included, to be parsed again
            // when more bytes are there.
            if (have < 4)
                break;
            len = (p[2] << 8) | p[3];
            head = 4;
        } else if (len == 127) {
            if (have < 10)
                break;
            len = 0;
            for (int i = 0; i < 8; i++)
                len = (len << 8) | p[2 + i];
            head = 10;
        }
        bool control = opcode & 0x8;
        int error = 0;
        // These tests need only the header, so a bad frame is refused before its payload arrives.
        // The size limit also keeps the sum of lengths below from overflowing. Control frames skip
        // the in_message tests because they may come between the fragments of a message.
        if ((p[0] & 0x70) || !masked)
            error = 1002;   // reserved bits, or an unmasked client frame
        else if (control && (!fin || len > 125))
            error = 1002;
        else if (opcode != OP_CONT && opcode != OP_TEXT && opcode != OP_BINARY && opcode != OP_CLOSE &&
                 opcode != OP_PING && opcode != OP_PONG)
            error = 1002;
        else if (len > WS_MAX_FRAME)
            error = 1009;   // too big: refused before it is read
        else if (opcode == OP_CONT && !r->in_message)
            error = 1002;
        else if ((opcode == OP_TEXT || opcode == OP_BINARY) && r->in_message)
            error = 1002;
        if (error) {
            *reply += close_frame(error);
            r->closed = true;
            ok = false;
            break;
        }
        // The 4 are the mask bytes: a 5-byte payload with a short header needs 2 + 4 + 5 = 11
        // bytes.
        if (have < head + 4 + len)
            break;
        const unsigned char* mask = p + head;
        std::string payload(reinterpret_cast<const char*>(p + head + 4), len);
        // The four mask bytes repeat, so payload byte 5 is combined with mask[1].
        for (size_t i = 0; i < len; i++)
            payload[i] = static_cast<char>(payload[i] ^ mask[i & 3]);
        at += head + 4 + len;
        switch (opcode) {
        case OP_CONT:
        case OP_TEXT:
        case OP_BINARY:
            *data += payload;
            // A first fragment without the final bit opens a message, and the continuation that
            // carries the bit closes it.
            r->in_message = !fin;
            break;
        case OP_PING:
            *reply += websocket_frame(OP_PONG, payload.data(), payload.size());
            break;
        case OP_PONG:
            break;
        case OP_CLOSE:
            // Answered with the status the client gave (or none).
            *reply += websocket_frame(OP_CLOSE, payload.data(), payload.size() >= 2 ? 2 : 0);
            // Frames behind a close are not parsed, even when they came in the same read.
            r->closed = true;
            ok = false;
            break;
        }
    }
    // Consumed frames are removed in one go after the loop, since p and mask point into raw while
    // it runs.
    r->raw.erase(0, at);
    return ok;
}

ws_conn* ws_new(const char* early, size_t n) {
    ws_conn* w = new ws_conn;
    // Bytes that arrived right behind the HTTP request must be decoded here, as the socket will
    // not deliver them again. Replies they cause wait in out until the next drain.
    if (n) {
        if (!ws_read_frames(&w->reader, early, n, &w->data, &w->out))
            w->eof = true;
    }
    return w;
}

void ws_free(ws_conn* w) {
    delete w;
}

// Returns 0 when the connection failed and 1 when everything was sent or the stream would block;
// out_sent then marks where to resume.
int ws_drain(ws_conn* w, tls_conn* t, int fd) {
    if (w->failed)
        return 0;
    // Encrypted bytes held by the TLS layer are pushed even when no frame waits here.
    if (t && !tls_drain(t, fd))
        return 0;
    while (w->out_sent < w->out.size()) {
        ssize_t n = stream_send(t, fd, w->out.data() + w->out_sent, w->out.size() - w->out_sent, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 1;
            w->failed = true;
            return 0;
        }
        w->out_sent += n;
    }
    w->out.clear();
    w->out_sent = 0;
    return 1;
}

ssize_t ws_recv(ws_conn* w, tls_conn* t, int fd, void* buf, size_t n) {
    // The stream is read only after all decoded data was handed out, which bounds what one
    // connection holds.
    if (w->data_at >= w->data.size() && !w->eof && !w->failed) {
        w->data.clear();
        w->data_at = 0;
        char chunk[READ_CHUNK];
        ssize_t got = stream_recv(t, fd, chunk, sizeof chunk);
        if (got == 0) {
            w->eof = true;
        } else if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                w->failed = true;
        } else if (!ws_read_frames(&w->reader, chunk, got, &w->data, &w->out)) {
            // A close frame or protocol error counts as the end of the stream, but data decoded
            // ahead of it is delivered first.
            w->eof = true;
        }
        // Pongs and close answers produced by the read go out now, without waiting for the next
        // send.
        ws_drain(w, t, fd);
    }
    size_t have = w->data.size() - w->data_at;
    if (have > 0) {
        if (n > have)
            n = have;
        memcpy(buf, w->data.data() + w->data_at, n);
        w->data_at += n;
        return static_cast<ssize_t>(n);
    }
    if (w->failed) {
        errno = ECONNRESET;
        return -1;
    }
    if (w->eof)
        return 0;
    // A read that brought only a ping or part of a frame ends here. Returning 0 would tell the
    // caller that the stream is over.
    errno = EAGAIN;
    return -1;
}

ssize_t ws_send(ws_conn* w, tls_conn* t, int fd, const void* buf, size_t n) {
    // After the client's close no more data frames may follow, so sending fails as on a closed
    // pipe.
    if (!ws_drain(w, t, fd) || w->eof) {
        errno = EPIPE;
        return -1;
    }
    // Tested before the new frame is added, so out can exceed the limit by one frame.
    if (w->out.size() - w->out_sent > OUT_LIMIT) {
        errno = EAGAIN;
        return -1;
    }
    w->out += websocket_frame(OP_BINARY, static_cast<const char*>(buf), n);
    ws_drain(w, t, fd);
    // The bytes are either all taken or all refused. They may still be queued at this point, and a
    // failure of the drain above shows up on the next call.
    return static_cast<ssize_t>(n);
}

bool ws_wants_write(const ws_conn* w) {
    // Covers only frames held here; what the TLS session holds is reported by tls_wants_write.
    return w->out_sent < w->out.size();
}

bool ws_buffered(const ws_conn* w) {
    // Decoded data does not make the socket readable again, so the caller must ask here before it
    // waits.
    return w->data_at < w->data.size();
}

void ws_end(ws_conn* w, tls_conn* t, int fd) {
    if (w->failed)
        return;
    // A closed reader has already queued its close frame, and a second one must not follow. The
    // session is not freed here; ws_free does that.
    if (!w->reader.closed)
        w->out += close_frame(1000);
    ws_drain(w, t, fd);   // also the answer to the client's own close
}
