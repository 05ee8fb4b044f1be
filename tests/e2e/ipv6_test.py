"""Listeners on IPv6: a dual-stack port ("ipv6") takes clients on ::1 and
on 127.0.0.1 and shows each address in its own form (an IPv4 client is
never shown as ::ffff:127.0.0.1); an "ipv6only" port refuses IPv4; a TLS
port on IPv6.  Skipped, and said so, on a host without an IPv6 loopback."""
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])


def have_ipv6_loopback():
    try:
        s = socket.socket(socket.AF_INET6)
        s.bind(("::1", 0))
        s.close()
        return True
    except OSError:
        return False


if not have_ipv6_loopback():
    print("SKIP the host has no IPv6 loopback (::1): nothing to test")
    sys.exit(0)

KEYS = tempfile.mkdtemp(prefix="lpc_ipv6_keys_")
CERT, KEY = os.path.join(KEYS, "cert.pem"), os.path.join(KEYS, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", "/CN=localhost", "-keyout", KEY, "-out", CERT],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# Slot 1 is the test world's telnet port (its last digit tells the kind);
# slot 2 is IPv6 alone, slot 3 TLS over IPv6.
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet ipv6", "telnet ipv6only", "telnet ipv6 tls"),
           extra="tls certificate file : %s\ntls key file : %s\n" % (CERT, KEY))
T = d.base + 1


class Client6(Client):
    def __init__(self, port, host="::1", timeout=10, wrap=None):
        raw = socket.create_connection((host, port), timeout)
        self.sock = wrap(raw) if wrap else raw
        self.sock.settimeout(timeout)
        self.raw = b""
        self.pos = 0


def test_dual_stack_port_shows_each_family_plainly():
    for host, shown in (("::1", "::1"), ("127.0.0.1", "127.0.0.1")):
        c = Client6(T, host)
        c.expect("HELLO")
        c.line("ipname")
        c.expect("IPNAME[%s][%s]" % (shown, shown))
        c.close()


def test_ipv6_only_port_refuses_ipv4():
    try:
        socket.create_connection(("127.0.0.1", d.base + 2), 3).close()
        raise AssertionError("an IPv4 client reached the ipv6only port")
    except ConnectionRefusedError:
        pass
    c = Client6(d.base + 2)
    c.line("over six")     # the test world echoes on this port's digit
    c.expect("over six")
    c.expect("bin")
    c.close()


def test_tls_over_ipv6():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.load_verify_locations(CERT)
    c = Client6(d.base + 3, wrap=lambda s: ctx.wrap_socket(s, server_hostname="localhost"))
    assert c.sock.version() in ("TLSv1.2", "TLSv1.3")
    c.close()


try:
    run([test_dual_stack_port_shows_each_family_plainly, test_ipv6_only_port_refuses_ipv4,
         test_tls_over_ipv6], d)
finally:
    d.stop()
    shutil.rmtree(KEYS, ignore_errors=True)
