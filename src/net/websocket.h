// net/websocket.h - WebSocket (RFC 6455) under the telnet layer, and the
// one page a websocket port serves.
//
// A websocket port first reads an HTTP request of bounded size.  An upgrade
// request becomes a connection whose byte stream travels in binary frames
// (the telnet bytes as they are, IAC sequences included; text frames from
// the client are taken as bytes too); a plain GET of "/" gets the web
// client page, anything else an error status, and the socket is closed
// after the answer.  Client frames must be masked; fragments, ping, pong
// and close are handled here; a frame larger than WS_MAX_FRAME ends the
// connection with status 1009.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct tls_conn;
struct ws_conn;

constexpr size_t WS_MAX_HEAD = 8192;        // largest HTTP request head
constexpr size_t WS_MAX_FRAME = 64 * 1024;  // largest frame payload taken

// Reads the page file named by "web client file" when a port has the word
// websocket and the key is given; an unreadable file ends the process.
void websocket_init();

// The answer to one HTTP request head (the text up to and including the
// blank line).  Sets *upgrade when it is a valid WebSocket upgrade; the
// answer is then the 101 response.
std::string websocket_answer(const std::string& head, bool* upgrade);

// The Sec-WebSocket-Accept value for a client's key.
std::string websocket_accept_key(const std::string& key);

// One frame: the server's frames are never masked.
std::string websocket_frame(int opcode, const char* payload, size_t n);

// The connection's WebSocket state; `early` holds bytes that came after
// the request head.
ws_conn* ws_new(const char* early, size_t n);
void ws_free(ws_conn* w);

// The shim over the stream (TLS session t, or the plain socket fd):
// answers like recv and send on a non-blocking socket.
ssize_t ws_recv(ws_conn* w, tls_conn* t, int fd, void* buf, size_t n);
ssize_t ws_send(ws_conn* w, tls_conn* t, int fd, const void* buf, size_t n);
// Sends queued frames: 1 sent or would block, 0 failed.
int ws_drain(ws_conn* w, tls_conn* t, int fd);
bool ws_wants_write(const ws_conn* w);
bool ws_buffered(const ws_conn* w);
// Sends a close frame (1000), if the socket takes it.
void ws_end(ws_conn* w, tls_conn* t, int fd);

// The frame reader, apart from any socket (for tests): takes bytes from
// the client, appends the data to *data and the frames to send back (pong,
// close) to *reply.  Returns false once the connection must end (a close
// frame, a protocol error, an oversized frame); *reply then holds the
// close frame to send.
struct ws_reader {
    std::string raw;         // bytes not yet parsed
    bool in_message = false; // a fragmented data message is open
    bool closed = false;
};
bool ws_read_frames(ws_reader* r, const char* bytes, size_t n, std::string* data, std::string* reply);
