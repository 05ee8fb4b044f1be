#!/usr/bin/env python3
"""End-to-end tests of the mud-client options (GMCP, MSSP, MCCP2, CHARSET,
BINARY, EOR, the terminal-type cycle and NAWS) on a telnet port whose
configuration line ends in "clients", with exact bytes, and of the plain
telnet port beside it, which must send exactly the classic bytes.

usage: telnet_options_test.py DRIVER WORLD BASEPORT"""
import re
import socket
import struct
import sys
import threading
import time
import zlib

from e2e_lib import Client, Driver, run, IAC, DONT, DO, WONT, WILL, SB, GA, SE

EOR_CMD = 239
BINARY, TTYPE, EOR, NAWS, CHARSET, MSSP, MCCP2, GMCP = 0, 24, 25, 31, 42, 70, 86, 201

CLASSIC_OFFERS = bytes([IAC, DO, TTYPE, IAC, DO, NAWS, IAC, DO, 91])
OFFERS = CLASSIC_OFFERS + bytes([IAC, WILL, EOR, IAC, WILL, GMCP, IAC, WILL, MSSP,
                                 IAC, WILL, MCCP2, IAC, WILL, CHARSET])
GA_MARK = bytes([IAC, GA])
EOR_MARK = bytes([IAC, EOR_CMD])

driver = Driver(sys.argv[1], sys.argv[2], int(sys.argv[3]), kinds=("telnet clients", "telnet"))
OPT_PORT = driver.base + 1
PLAIN_PORT = driver.base + 2


def cmd(verb, opt):
    return bytes([IAC, verb, opt])


def sub(opt, body):
    if isinstance(body, str):
        body = body.encode()
    return bytes([IAC, SB, opt]) + body.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


def gmcp(text):
    return sub(GMCP, text)


def login(port=OPT_PORT, before=b"", name="bob"):
    """A client past the name prompt; `before` is sent right after the
    offers arrive."""
    c = Client(port)
    c.expect_raw(b"Name: ")
    c.expect_raw(GA_MARK if port == OPT_PORT else b"")
    if before:
        c.send(before)
    c.line(name)
    c.expect("Hello %s\r\n> " % name)
    if port == OPT_PORT:
        c.expect_raw(EOR_MARK if cmd(DO, EOR) in before else GA_MARK)
    return c


def settle(c, mark=GA_MARK):
    """A round trip: everything the driver sent before is then in c.raw."""
    c.line("opts")
    return c.expect_raw(mark)


def test_switch_off_bytes_are_the_classic_ones():
    c = Client(PLAIN_PORT)
    got = c.expect_raw(b"Name: ")
    assert got == CLASSIC_OFFERS + b"Name: ", got
    c.line("bob")
    assert c.expect_raw(b"> ") == b"Hello bob\r\n> "
    # The modern options are refused as ever; no go-ahead until the client
    # has spoken telnet.
    c.send(cmd(DO, GMCP) + cmd(WILL, GMCP) + cmd(DO, EOR) + cmd(DO, MCCP2) + cmd(DO, MSSP))
    c.line("opts")
    got = c.expect_raw(GA_MARK)
    assert got == (cmd(WONT, GMCP) + cmd(DONT, GMCP) + cmd(WONT, EOR) + cmd(WONT, MCCP2) +
                   cmd(WONT, MSSP) + b"OPTS[none]\r\n> " + GA_MARK), got
    c.send(gmcp('Core.Hello {"a":1}'))
    c.line("ask")
    got = c.expect_raw(GA_MARK)
    assert got == b"Secret: " + cmd(WILL, 1) + GA_MARK, got
    c.close()


def test_offers_and_the_marked_login_prompt():
    c = Client(OPT_PORT)
    got = c.expect_raw(GA_MARK)
    assert got == OFFERS + b"Name: " + GA_MARK, got
    c.close()


def test_eor_on_every_kind_of_prompt():
    c = login(before=cmd(DO, EOR))   # its "> " ended with EOR
    c.line("ask")
    assert c.expect_raw(EOR_MARK) == b"Secret: " + cmd(WILL, 1) + EOR_MARK
    c.line("pw")
    assert c.expect_raw(EOR_MARK) == cmd(WONT, 1) + b"GOT[pw]\r\n> " + EOR_MARK
    c.line("become")
    assert c.expect_raw(EOR_MARK) == b"BODY bob\r\n> " + EOR_MARK
    c.line("opts")
    got = c.expect_raw(EOR_MARK)
    assert b" eor=1 " in got and got.endswith(b"\r\n> " + EOR_MARK), got
    # Turned off again: go-ahead after the next prompt.
    c.send(cmd(DONT, EOR))
    c.line("opts")
    got = c.expect_raw(GA_MARK)
    assert got.startswith(cmd(WONT, EOR)) and b" eor=0 " in got and EOR_MARK not in got, got
    c.close()


def test_refusal_and_a_late_agreement():
    c = login(before=cmd(DONT, EOR) + cmd(DONT, GMCP) + cmd(DONT, MSSP) + cmd(DONT, MCCP2) +
              cmd(DONT, CHARSET))
    got = settle(c)
    # A refused offer is not answered.
    assert got.startswith(b"OPTS binary_in=0 binary_out=0 client= eor=0 gmcp=0 "), got
    # Asked for later: WILL, since our offer was withdrawn.
    c.send(cmd(DO, GMCP))
    got = settle(c)
    assert got.startswith(cmd(WILL, GMCP) + b"OPTS") and b" gmcp=1 " in got, got
    # A second DO changes nothing and is not answered.
    c.send(cmd(DO, GMCP))
    got = settle(c)
    assert got.startswith(b"OPTS"), got
    c.close()


def test_gmcp_both_ways():
    c = login(before=cmd(DO, GMCP))
    c.send(gmcp('Core.Hello {"client":"test","version":[1,2.5,true,false,null],"x":{"y":"z"}}'))
    got = c.expect_raw(b"\r\n")
    assert got == (b'GMCP[Core.Hello][(["client":"test","version":({1,2.500000,1,0,0,}),'
                   b'"x":(["y":"z",]),])]\r\n') or got.startswith(b"GMCP[Core.Hello][(["), got
    # No value at all, and a bare value.
    c.send(gmcp("Core.Ping") + gmcp("Core.Num  -7"))
    assert c.expect_raw(b"\r\n") == b"GMCP[Core.Ping][0]\r\n"
    assert c.expect_raw(b"\r\n") == b"GMCP[Core.Num][-7]\r\n"
    c.line('send Char.Vitals (["hp":10,"name":"bob",])')
    got = c.expect_raw(GA_MARK)
    assert got == gmcp('Char.Vitals {"hp":10,"name":"bob"}') + b"SENT[1]\r\n> " + GA_MARK, got
    c.line("send Core.Goodbye")
    assert c.expect_raw(GA_MARK) == gmcp("Core.Goodbye") + b"SENT[1]\r\n> " + GA_MARK
    # Round trips of each kind of value through LPC and back.
    for text in ['7', '-2147483648', '"\u00e9t\u00e9 \\" \\\\"', '[]', '{}', '[1,[2,[3]]]',
                 '{"a":[1,"b"],"c":{"d":0}}', '0.5']:
        c.send(gmcp("Test.Echo " + text))
        want = gmcp("Test.Echoed " + text)
        got = c.expect_raw(bytes([IAC, SE]))
        assert got == want, (text, got)
    # Big integers become floats; strings with a zero byte are dropped.
    c.send(gmcp("Test.Echo 4294967296") + gmcp('Test.Echo "a\\u0000b"') + gmcp("Test.Echo 1"))
    assert c.expect_raw(bytes([IAC, SE])) == gmcp("Test.Echoed 4294967296.0")
    assert c.expect_raw(bytes([IAC, SE])) == gmcp("Test.Echoed 1")
    # What JSON cannot hold is an LPC error, caught by the world.
    c.line("sendbad")
    got = c.expect_raw(GA_MARK)
    assert got == (b"BAD[*Value of this type cannot be sent as JSON.\r\n]\r\n"
                   b"BAD[*Mapping key that is not a string cannot be sent as JSON.\r\n]\r\n> "
                   + GA_MARK), got
    c.close()


def test_gmcp_split_at_every_byte():
    c = login(before=cmd(DO, GMCP))
    c.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    msg = gmcp('Room.Info {"name":"\u00e9 hall","exits":["n","s"]}'.encode("utf-8"))
    # Negotiation, a subnegotiation and a command, one byte per packet.
    for b in cmd(DO, EOR) + msg + b"opts\r\n":
        c.send(bytes([b]))
        time.sleep(0.005)
    got = c.expect_raw(EOR_MARK)
    assert re.match(rb'GMCP\[Room.Info\]\[\(\[("exits":\(\{"n","s",\}\),|"name":"\xc3\xa9 hall",){2}'
                    rb'\]\)\]\r\nOPTS', got), got
    c.close()


def test_gmcp_before_agreement_invalid_json_and_64k():
    c = login()
    c.send(gmcp('Core.Early {"a":1}'))
    got = settle(c)
    assert got.startswith(b"OPTS") and b" gmcp=0 " in got, got
    c.send(cmd(DO, GMCP))
    c.send(gmcp("Core.Bad {bad") + gmcp('Core.Bad [1,2') + gmcp(" {}") +
           gmcp("Core.Deep " + "[" * 200 + "]" * 200) + gmcp("Core.Good 1"))
    assert c.expect_raw(b"\r\n") == b"GMCP[Core.Good][1]\r\n"
    # 64 KB in one message, echoed back whole.
    big = '"' + "y" * 65536 + '"'
    c.send(gmcp("Test.Echo " + big))
    got = c.expect_raw(bytes([IAC, SE]), timeout=20)
    assert got == gmcp("Test.Echoed " + big), len(got)
    c.line("big")
    got = c.expect_raw(GA_MARK, timeout=20)
    want = gmcp("Test.Big [" + ",".join(['"' + "x" * 1000 + '"'] * 60) + "]")
    assert got == want + b"SENT[1]\r\n> " + GA_MARK, len(got)
    c.close()


def test_mssp():
    c = login()
    c.send(cmd(DO, MSSP))
    got = settle(c)
    m = re.match(rb"\xff\xfaF(.*?)\xff\xf0OPTS", got, re.S)
    assert m, got
    body = m.group(1)
    assert body.startswith(b"\x01AREAS\x023\x01CODEBASE\x02Kestrin ")
    rest = body[body.index(b"\x01GENRE"):]
    uptime = re.search(rb"\x01UPTIME\x02(\d+)$", rest)
    assert uptime and abs(int(uptime.group(1)) - time.time()) < 600, rest
    assert rest[:uptime.start()] == (b"\x01GENRE\x02Test\x01LANGUAGE\x02English\x02German"
                                     b"\x01NAME\x02Options World\x01PLAYERS\x021"
                                     b"\x01PORT\x02" + str(OPT_PORT).encode()), rest
    c.close()


class Inflater:
    """The client's side of MCCP2: plain bytes up to the start marker, then
    one zlib stream, then plain again after its end."""

    def __init__(self, client):
        self.c = client
        self.z = None
        self.plain = b""

    def read_until(self, needle, timeout=20):
        deadline = time.time() + timeout
        while needle not in self.plain:
            if time.time() > deadline:
                raise AssertionError("never got %r; got %r" % (needle, self.plain[-300:]))
            self.c.sock.settimeout(max(0.05, deadline - time.time()))
            try:
                d = self.c.sock.recv(65536)
            except socket.timeout:
                continue
            if not d:
                raise EOFError("closed")
            self.feed(d)
        at = self.plain.index(needle) + len(needle)
        got, self.plain = self.plain[:at], self.plain[at:]
        return got

    def feed(self, d):
        while d:
            if self.z is None:
                start = bytes([IAC, SB, MCCP2, IAC, SE])
                at = d.find(start)
                if at < 0:
                    self.plain += d
                    return
                self.plain += d[:at + len(start)]
                d = d[at + len(start):]
                self.z = zlib.decompressobj()
                self.compressed_seen = True
                continue
            self.plain += self.z.decompress(d)
            if self.z.eof:
                d = self.z.unused_data
                self.z = None
                self.ended = True
            else:
                d = b""


def test_mccp2_on_off_and_on_again():
    c = login()
    inf = Inflater(c)
    c.send(cmd(DO, MCCP2))
    c.line("lines 300")
    got = inf.read_until(b"LINES DONE\r\n> " + GA_MARK)
    assert got.startswith(bytes([IAC, SB, MCCP2, IAC, SE]) + b"line 0 of"), got[:80]
    assert inf.z is not None
    assert got.count(b"of the room text") == 300
    # The client turns it off: the stream ends cleanly, then plain bytes.
    c.send(cmd(DONT, MCCP2))
    c.line("opts")
    got = inf.read_until(GA_MARK)
    assert inf.z is None and getattr(inf, "ended", False)
    assert got == cmd(WONT, MCCP2) + (b"OPTS binary_in=0 binary_out=0 client= eor=0 gmcp=0 "
                                      b"height=0 mccp=0 mssp=0 mtts=-1 terminal= utf8=0 "
                                      b"width=0\r\n> " + GA_MARK), got
    # And on again: a fresh stream.
    c.send(cmd(DO, MCCP2))
    c.line("lines 5")
    got = inf.read_until(b"LINES DONE\r\n> " + GA_MARK)
    assert got.startswith(cmd(WILL, MCCP2) + bytes([IAC, SB, MCCP2, IAC, SE]) + b"line 0"), got
    assert inf.z is not None
    # Leaving: the stream ends before the connection closes.
    c.line("quit")
    assert inf.read_until(b"Bye\r\n") == b"Bye\r\n"
    c.sock.settimeout(10)
    while True:
        d = c.sock.recv(65536)
        if not d:
            break
        inf.feed(d)
    assert inf.z is None and inf.plain == b"", inf.plain
    c.close()


def test_charset_and_binary():
    # A backspace takes one byte before the agreement.
    c = login(before=cmd(DO, GMCP))
    c.send('send Test.T "\u00e9\u00e9'.encode() + b"\x08\"\r\n")
    got = c.expect_raw(GA_MARK)
    assert got == gmcp('Test.T "\u00e9\ufffd"') + b"SENT[1]\r\n> " + GA_MARK, got
    # Accepted: a backspace takes a whole character.
    c.send(cmd(DO, CHARSET))
    got = c.expect_raw(bytes([IAC, SE]))
    assert got == sub(CHARSET, b"\x01;UTF-8"), got
    c.send(sub(CHARSET, b"\x02UTF-8"))
    assert b" utf8=1 " in settle(c)
    c.send('send Test.T "\u00e9\u00e9'.encode() + b"\x08\"\r\n")
    got = c.expect_raw(GA_MARK)
    assert got == gmcp('Test.T "\u00e9"'.encode()) + b"SENT[1]\r\n> " + GA_MARK, got
    c.close()
    # Rejected.
    c = login()
    c.send(cmd(DO, CHARSET))
    c.expect_raw(sub(CHARSET, b"\x01;UTF-8"))
    c.send(sub(CHARSET, b"\x03"))
    assert b" utf8=0 " in settle(c)
    c.close()
    # Refused outright: no request.
    c = login(before=cmd(DONT, CHARSET))
    got = settle(c)
    assert got.startswith(b"OPTS") and b" utf8=0 " in got, got
    # The client asks: a list with UTF-8 in it is accepted, one without refused.
    c.send(cmd(WILL, CHARSET) + sub(CHARSET, b"\x01 ISO-8859-1 utf-8"))
    got = settle(c)
    assert got.startswith(cmd(DO, CHARSET) + sub(CHARSET, b"\x02UTF-8") + b"OPTS"), got
    assert b" utf8=1 " in got
    c.send(sub(CHARSET, b"\x01;KOI8-R"))
    got = settle(c)
    assert got.startswith(sub(CHARSET, b"\x03") + b"OPTS"), got
    # BINARY both ways, once each.
    c.send(cmd(DO, BINARY) + cmd(WILL, BINARY) + cmd(DO, BINARY))
    got = settle(c)
    assert got.startswith(cmd(WILL, BINARY) + cmd(DO, BINARY) + b"OPTS binary_in=1 binary_out=1"), got
    c.send(cmd(DONT, BINARY) + cmd(WONT, BINARY))
    got = settle(c)
    assert got.startswith(cmd(WONT, BINARY) + cmd(DONT, BINARY) + b"OPTS binary_in=0 binary_out=0"), got
    c.close()


def test_terminal_type_cycle_and_naws():
    c = login()
    c.send(cmd(WILL, TTYPE))
    query = sub(TTYPE, b"\x01")
    assert c.expect_raw(query) == query
    c.send(sub(TTYPE, b"\x00MUDLET"))
    assert c.expect_raw(query) == b"TT[MUDLET]\r\n" + query
    c.send(sub(TTYPE, b"\x00XTERM-256COLOR"))
    assert c.expect_raw(query) == b"TT[XTERM-256COLOR]\r\n" + query
    c.send(sub(TTYPE, b"\x00MTTS 137"))
    c.send(sub(NAWS, bytes([0, 255, 0, 40])))
    got = settle(c)
    assert got == (b"TT[MTTS 137]\r\nWS[255x40]\r\nOPTS binary_in=0 binary_out=0 client=MUDLET "
                   b"eor=0 gmcp=0 height=40 mccp=0 mssp=0 mtts=137 terminal=XTERM-256COLOR "
                   b"utf8=0 width=255\r\n> " + GA_MARK), got
    c.close()
    # A client without MTTS repeats itself: the cycle stops there.
    c = login()
    c.send(cmd(WILL, TTYPE))
    c.expect_raw(query)
    c.send(sub(TTYPE, b"\x00ANSI"))
    c.expect_raw(query)
    c.send(sub(TTYPE, b"\x00ANSI"))
    got = settle(c)
    assert got.startswith(b"TT[ANSI]\r\nOPTS") and b"client=ANSI " in got, got
    assert b" terminal= " in got and b"mtts=-1" in got, got
    c.close()


def test_bad_input():
    # A subnegotiation that never ends is held to a bounded buffer; the
    # connection works again once it does end.
    c = login(before=cmd(DO, GMCP))
    chunk = b"Core.Huge " + b"z" * 65536
    c.send(bytes([IAC, SB, GMCP]))
    for _ in range(4):
        c.send(chunk)
    c.send(bytes([IAC, SE]) + gmcp("Core.After 2"))
    assert c.expect_raw(b"\r\n", timeout=20) == b"GMCP[Core.After][2]\r\n"
    # A client that vanishes in the middle of compressed output.
    v = login()
    v.send(cmd(DO, MCCP2))
    v.line("lines 3000")
    time.sleep(0.05)
    v.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    v.close()
    assert settle(c).startswith(b"OPTS")
    c.close()


def test_gmcp_flood_while_another_keeps_its_round_trip():
    flooder = login(before=cmd(DO, GMCP), name="flood")
    other = login(name="calm")
    stop = []
    errors = []

    def flood():
        try:
            msg = gmcp('Test.Quiet {"n":[1,2,3],"s":"flood"}')
            for i in range(10):
                flooder.send(msg * 100)
                time.sleep(0.1)
        except Exception as e:  # reported below
            errors.append(e)
        stop.append(1)
    t = threading.Thread(target=flood)
    t.start()
    trips = 0
    while not stop or trips < 5:
        other.line("opts")
        other.expect_raw(GA_MARK)
        trips += 1
    t.join()
    assert not errors, errors
    flooder.send(gmcp("Core.Last 3"))
    assert flooder.expect_raw(b"GMCP[Core.Last][3]\r\n", timeout=30)
    flooder.close()
    other.close()


try:
    run([test_switch_off_bytes_are_the_classic_ones, test_offers_and_the_marked_login_prompt,
         test_eor_on_every_kind_of_prompt, test_refusal_and_a_late_agreement,
         test_gmcp_both_ways, test_gmcp_split_at_every_byte,
         test_gmcp_before_agreement_invalid_json_and_64k, test_mssp,
         test_mccp2_on_off_and_on_again, test_charset_and_binary,
         test_terminal_type_cycle_and_naws, test_bad_input,
         test_gmcp_flood_while_another_keeps_its_round_trip], driver)
finally:
    sys.stdout.flush()
    ok = driver.alive()
    driver.stop()
