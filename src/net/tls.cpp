// net/tls.cpp - TLS sessions on memory buffers, moved to and from
// non-blocking sockets.
//
// Each session reads into a memory buffer what the socket delivers and
// takes from another what OpenSSL wrote; so no OpenSSL call ever waits on
// the socket, and a peer that stops halfway, sends garbage or never
// finishes costs one slot of the handshake stage (net/handshakes.cpp) until
// it fails, closes or passes the time limit.  Decrypted bytes are taken
// from the socket only when the last ones are used up, so what one
// connection holds stays small.
#include "net/tls.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstring>
#include <cstdio>
#include <string>

#include "base/debug_log.h"
#include "base/fatal.h"
#include "base/rc.h"

struct tls_conn {
    SSL* ssl;
    BIO* in;              // what the socket delivered, for OpenSSL to read
    BIO* out;             // what OpenSSL wrote, for the socket
    std::string wire;     // encrypted bytes taken from `out`, not yet sent
    size_t wire_sent;
    std::string plain;    // decrypted bytes not yet read by the connection
    size_t plain_at;
    bool eof;             // the peer closed (or sent its close notice)
    bool failed;          // a socket or protocol error
};

namespace {

// Encrypted output held for a slow socket; beyond, sends would block.
constexpr size_t WIRE_LIMIT = 64 * 1024;
// Bytes taken from the socket in one read.
constexpr size_t READ_CHUNK = 16 * 1024;

SSL_CTX* server_ctx = nullptr;

// The text of OpenSSL's oldest queued error (it names a reason and a
// routine, never data from the files), and the queue emptied.
std::string ssl_error_text() {
    unsigned long e = ERR_get_error();
    char buf[256];
    if (e)
        ERR_error_string_n(e, buf, sizeof buf);
    else
        snprintf(buf, sizeof buf, "%s", strerror(errno));
    ERR_clear_error();
    return buf;
}

[[noreturn]] void tls_setup_failure(const char* what, const char* file) {
    std::string why = ssl_error_text();
    debug_message("TLS: cannot use the %s '%s': %s\n", what, file ? file : "(none)", why.c_str());
    stop_driver(11);
}

// Moves what OpenSSL wrote into the wire buffer.
void take_output(tls_conn* t) {
    char buf[4096];
    int n;
    while ((n = BIO_read(t->out, buf, sizeof buf)) > 0)
        t->wire.append(buf, n);
}

// Reads once from the socket into OpenSSL's input.  False when nothing
// came (would block, end of stream or error: see eof and failed).
bool pull(tls_conn* t, int fd) {
    char buf[READ_CHUNK];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n == 0) {
        t->eof = true;
        return false;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            t->failed = true;
        return false;
    }
    BIO_write(t->in, buf, n);
    return true;
}

// Decrypts everything OpenSSL can from its input into `plain`.
void decrypt(tls_conn* t) {
    char buf[4096];
    for (;;) {
        int n = SSL_read(t->ssl, buf, sizeof buf);
        if (n > 0) {
            t->plain.append(buf, n);
            continue;
        }
        int err = SSL_get_error(t->ssl, n);
        if (err == SSL_ERROR_ZERO_RETURN)
            t->eof = true;
        else if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE)
            t->failed = true;
        ERR_clear_error();
        break;
    }
    take_output(t);   // alerts, session tickets
}

tls_conn* new_session() {
    SSL* ssl = SSL_new(server_ctx);
    if (!ssl)
        return nullptr;
    tls_conn* t = new tls_conn{ssl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()), {}, 0, {}, 0, false, false};
    if (!t->in || !t->out) {
        BIO_free(t->in);
        BIO_free(t->out);
        SSL_free(ssl);
        delete t;
        return nullptr;
    }
    // An empty memory buffer reads as "try again", not as the end.
    BIO_set_mem_eof_return(t->in, -1);
    SSL_set_bio(ssl, t->in, t->out);
    SSL_set_accept_state(ssl);
    return t;
}

void free_session(tls_conn* t) {
    SSL_free(t->ssl);   // frees both memory buffers
    delete t;
}

}  // namespace

void tls_init() {
    bool wanted = false;
    for (int i = 0; i < NUM_EXTERNAL_PORTS; i++)
        wanted = wanted || (external_port[i].port && port_tls[i]);
    if (!wanted || server_ctx)
        return;
    server_ctx = SSL_CTX_new(TLS_server_method());
    if (!server_ctx)
        tls_setup_failure("TLS library", nullptr);
    SSL_CTX_set_min_proto_version(server_ctx, TLS1_2_VERSION);
    // Renegotiation asked for by a client is refused: it would let one
    // peer make the driver redo expensive work at will.
    SSL_CTX_set_options(server_ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(server_ctx, SSL_MODE_RELEASE_BUFFERS);
    const char* cert = tls_certificate_file;
    const char* key = tls_key_file;
    if (!cert || SSL_CTX_use_certificate_chain_file(server_ctx, cert) != 1)
        tls_setup_failure("tls certificate file", cert);
    struct stat st;
    if (key && stat(key, &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
        debug_message("TLS: warning: the tls key file '%s' can be read by other users of the machine\n", key);
    if (!key || SSL_CTX_use_PrivateKey_file(server_ctx, key, SSL_FILETYPE_PEM) != 1)
        tls_setup_failure("tls key file", key);
    if (SSL_CTX_check_private_key(server_ctx) != 1)
        tls_setup_failure("tls key file (it does not match the certificate)", key);
}

bool tls_ready() {
    return server_ctx != nullptr;
}

tls_conn* tls_new() {
    if (!server_ctx)
        return nullptr;
    tls_conn* t = new_session();
    if (!t)
        ERR_clear_error();
    return t;
}

int tls_handshake_step(tls_conn* t, int fd, short revents) {
    if (revents & (POLLIN | POLLHUP | POLLERR))
        pull(t, fd);
    int r = SSL_do_handshake(t->ssl);
    take_output(t);
    bool done = r == 1;
    if (!done) {
        int err = SSL_get_error(t->ssl, r);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE)
            t->failed = true;
        ERR_clear_error();
    }
    if (!tls_drain(t, fd) || t->failed || (t->eof && !done))
        return -1;
    if (!done)
        return 0;
    // Application bytes that came with the last handshake message.
    decrypt(t);
    return 1;
}

void tls_free(tls_conn* t) {
    free_session(t);
}

ssize_t tls_recv(tls_conn* t, int fd, void* buf, size_t n) {
    if (t->plain_at >= t->plain.size() && !t->eof && !t->failed) {
        t->plain.clear();
        t->plain_at = 0;
        if (pull(t, fd))
            decrypt(t);
        tls_drain(t, fd);
    }
    size_t have = t->plain.size() - t->plain_at;
    if (have > 0) {
        if (n > have)
            n = have;
        memcpy(buf, t->plain.data() + t->plain_at, n);
        t->plain_at += n;
        return static_cast<ssize_t>(n);
    }
    if (t->failed) {
        errno = ECONNRESET;
        return -1;
    }
    if (t->eof)
        return 0;
    errno = EAGAIN;
    return -1;
}

ssize_t tls_send(tls_conn* t, int fd, const void* buf, size_t n) {
    if (!tls_drain(t, fd)) {
        errno = EPIPE;
        return -1;
    }
    if (t->wire.size() - t->wire_sent > WIRE_LIMIT) {
        errno = EAGAIN;
        return -1;
    }
    if (n == 0)
        return 0;
    int w = SSL_write(t->ssl, buf, static_cast<int>(n));
    take_output(t);
    if (w <= 0) {
        ERR_clear_error();
        t->failed = true;
        errno = EPIPE;
        return -1;
    }
    tls_drain(t, fd);
    return w;
}

int tls_drain(tls_conn* t, int fd) {
    if (t->failed)
        return 0;
    while (t->wire_sent < t->wire.size()) {
        ssize_t n = send(fd, t->wire.data() + t->wire_sent, t->wire.size() - t->wire_sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 1;
            t->failed = true;
            return 0;
        }
        t->wire_sent += n;
    }
    t->wire.clear();
    t->wire_sent = 0;
    return 1;
}

bool tls_wants_write(const tls_conn* t) {
    return t->wire_sent < t->wire.size();
}

bool tls_buffered(const tls_conn* t) {
    return t->plain_at < t->plain.size();
}

void tls_end(tls_conn* t, int fd) {
    if (!t->failed) {
        SSL_shutdown(t->ssl);
        take_output(t);
        tls_drain(t, fd);
    }
    ERR_clear_error();
    free_session(t);
}

ssize_t stream_recv(tls_conn* t, int fd, void* buf, size_t n) {
    return t ? tls_recv(t, fd, buf, n) : recv(fd, buf, n, 0);
}

ssize_t stream_send(tls_conn* t, int fd, const void* buf, size_t n, int flags) {
    // Out-of-band data has no meaning inside a TLS stream.
    return t ? tls_send(t, fd, buf, n) : send(fd, buf, n, flags | MSG_NOSIGNAL);
}
