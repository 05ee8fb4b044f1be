"""A telnet port with the word tls, on the bundled world: a client over
Python's ssl module makes a character and plays; handshakes that stop
halfway, garbage instead of a ClientHello and some hundreds of handshakes
in a row leave the driver serving everyone else, with as many descriptors
open afterwards as before; a tls port without usable certificate and key
files keeps the driver from starting, and says so without showing the key."""
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
from e2e_lib import CONFIG, Client, Driver, IAC, WILL, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
ROUNDS = int(os.environ.get("TLS_ROUNDS", "300"))

KEYS = tempfile.mkdtemp(prefix="lpc_tls_keys_")
CERT = os.path.join(KEYS, "cert.pem")
KEY = os.path.join(KEYS, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", "/CN=localhost", "-keyout", KEY, "-out", CERT],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.chmod(KEY, 0o600)
FILES = "tls certificate file : %s\ntls key file : %s\n" % (CERT, KEY)

d = Driver(DRIVER, WORLD, BASE, kinds=("telnet", "telnet tls"), extra=FILES)
T = d.base + 1
S = d.base + 2

CTX = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
CTX.load_verify_locations(CERT)   # the test certificate is its own authority


class TLSClient(Client):
    def __init__(self, port, timeout=10):
        raw = socket.create_connection(("127.0.0.1", port), timeout)
        self.sock = CTX.wrap_socket(raw, server_hostname="localhost")
        self.sock.settimeout(timeout)
        self.raw = b""
        self.pos = 0


def new_character(c, name, password):
    c.expect("By what name do you wish to be known? ")
    c.line(name)
    c.expect("Choose a password: ")
    c.expect_raw(bytes([IAC, WILL, 1]))
    c.line(password)
    c.expect("Type it again: ")
    c.line(password)
    c.expect("Exits:")
    c.expect("> ")


def client_hello():
    """The first bytes a real client sends."""
    inc, out = ssl.MemoryBIO(), ssl.MemoryBIO()
    obj = CTX.wrap_bio(inc, out, server_hostname="localhost")
    try:
        obj.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return out.read()


def fd_count():
    return len(os.listdir("/proc/%d/fd" % d.proc.pid))


def settled_fd_count(want, timeout=10):
    """The driver's descriptors, once back to `want` (or the timeout)."""
    deadline = time.time() + timeout
    n = fd_count()
    while n > want and time.time() < deadline:
        time.sleep(0.1)
        n = fd_count()
    return n


def test_tls_client_makes_a_character_and_plays():
    c = TLSClient(S)
    assert c.sock.version() in ("TLSv1.2", "TLSv1.3"), c.sock.version()
    new_character(c, "tessa", "hidden1")
    c.line("look")
    c.expect("Exits:")
    # A plain telnet user beside hears what the TLS user says.
    p = Client(T)
    new_character(p, "paulo", "hidden2")
    c.line("say over the secure line")
    p.expect("over the secure line")
    c.line("quit")
    assert c.closed(), "quit did not close the TLS connection"
    p.close()


def test_halfway_and_garbage_handshakes_do_not_stall_others():
    hello = client_hello()
    half = socket.create_connection(("127.0.0.1", S), 5)
    half.sendall(hello[:len(hello) // 2])
    silent = socket.create_connection(("127.0.0.1", S), 5)   # sends nothing at all
    garbage = socket.create_connection(("127.0.0.1", S), 5)
    garbage.sendall(b"GET / HTTP/1.0\r\n\r\n" + bytes(range(256)) * 4)
    garbage.settimeout(5)
    got = b""
    try:
        while True:
            chunk = garbage.recv(4096)
            if not chunk:
                break
            got += chunk
    except (ConnectionResetError, socket.timeout) as e:
        assert not isinstance(e, socket.timeout), "garbage was not refused"
    assert b"By what name" not in got
    # While the half handshake and the silent one wait, both kinds of
    # users are served.
    c = TLSClient(S)
    c.expect("By what name do you wish to be known? ")
    p = Client(T)
    p.expect("By what name do you wish to be known? ")
    for s in (half, silent, garbage, c.sock, p.sock):
        s.close()


def test_many_handshakes_leak_no_descriptors():
    time.sleep(0.5)
    before = settled_fd_count(0, timeout=0)
    hello = client_hello()
    for i in range(ROUNDS):
        s = socket.create_connection(("127.0.0.1", S), 5)
        kind = i % 4
        if kind == 0:     # a whole handshake, then gone
            t = CTX.wrap_socket(s, server_hostname="localhost")
            t.close()
        elif kind == 1:   # gone after the ClientHello
            s.sendall(hello)
            s.close()
        elif kind == 2:   # gone halfway through the ClientHello
            s.sendall(hello[:20])
            s.close()
        else:             # garbage
            s.sendall(b"\x16\x03\x01\xff\xff" + os.urandom(200))
            s.close()
    after = settled_fd_count(before)
    assert after <= before, "descriptors: %d before, %d after %d handshakes" % (before, after, ROUNDS)
    # And the port still works.
    c = TLSClient(S)
    c.expect("By what name do you wish to be known? ")
    c.close()
    print("descriptors %d before and %d after %d handshakes" % (before, after, ROUNDS))


def start_fails(extra):
    """Runs the driver on a tls port with `extra` lines; its status and
    output, expecting it to end by itself."""
    tmp = tempfile.mkdtemp(prefix="lpc_tls_bad_")
    cfg = os.path.join(tmp, "config")
    with open(cfg, "w") as f:
        f.write(CONFIG % (d.lib, tmp, "external_port_1 : telnet %d tls\n" % (d.base + 7)) + extra)
    try:
        r = subprocess.run([DRIVER, cfg], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=60)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return r.returncode, r.stdout.decode("latin-1")


def test_tls_port_without_usable_files_refuses_to_start():
    bad_key = os.path.join(KEYS, "bad.pem")
    with open(bad_key, "w") as f:
        f.write("-----BEGIN PRIVATE KEY-----\nSECRETMARKERSECRETMARKER\n-----END PRIVATE KEY-----\n")
    os.chmod(bad_key, 0o600)
    cases = [
        ("", "tls certificate file"),
        ("tls certificate file : %s\n" % CERT, "tls key file"),
        ("tls certificate file : %s\ntls key file : %s\n" % (CERT, KEYS + "/none.pem"), "tls key file"),
        ("tls certificate file : %s\ntls key file : %s\n" % (KEYS + "/none.pem", KEY), "tls certificate file"),
        ("tls certificate file : %s\ntls key file : %s\n" % (CERT, bad_key), "tls key file"),
    ]
    for extra, named in cases:
        status, out = start_fails(extra)
        assert status != 0, "started with %r:\n%s" % (extra, out)
        assert named in out, "no word of %r for %r:\n%s" % (named, extra, out)
        assert "SECRETMARKER" not in out and "PRIVATE KEY" not in out, out


try:
    run([test_tls_client_makes_a_character_and_plays,
         test_halfway_and_garbage_handshakes_do_not_stall_others,
         test_many_handshakes_leak_no_descriptors,
         test_tls_port_without_usable_files_refuses_to_start], d)
finally:
    d.stop()
    shutil.rmtree(KEYS, ignore_errors=True)
