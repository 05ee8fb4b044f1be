"""Telnet negotiation, terminal type and window size, and the telnet
receiver's handling of awkward input."""
import sys
import time
from e2e_lib import Client, Driver, run, IAC, DO, DONT, WILL, WONT, SB, SE, GA

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet", "binary", "ascii", "MUD", "telnet"))
T = d.base + 1


def test_negotiation_terminal_type_and_window_size():
    c = Client(T)
    c.expect_raw(bytes([IAC, DO, 24, IAC, DO, 31, IAC, DO, 91]))
    c.expect("HELLO")
    c.send(bytes([IAC, WILL, 24]))
    c.expect_raw(bytes([IAC, SB, 24, 1, IAC, SE]))
    c.send(bytes([IAC, SB, 24, 0]) + b"xterm-256color" + bytes([IAC, SE]))
    c.expect("TT[xterm-256color]")
    c.send(bytes([IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE]))
    c.expect("WS[80x24]")
    # A NAWS width of 255 comes doubled inside the subnegotiation.
    c.send(bytes([IAC, SB, 31, 0, 255, 255, 0, 50, IAC, SE]))
    c.expect("WS[255x50]")
    # An option the server does not know is refused.
    c.send(bytes([IAC, WILL, 200]))
    c.expect_raw(bytes([IAC, DONT, 200]))
    c.send(bytes([IAC, DO, 201]))
    c.expect_raw(bytes([IAC, WONT, 201]))
    # After WILL was seen, every prompt ends with GA.
    c.line("echo hi")
    c.expect("ECHO[hi]")
    c.expect_raw(b"> " + bytes([IAC, GA]))
    c.close()


def test_sequences_split_at_every_byte():
    c = Client(T)
    c.expect("HELLO")
    seq = (bytes([IAC, SB, 24, 0]) + b"vt100" + bytes([IAC, SE]) +
           b"echo a" + bytes([IAC, IAC]) + b"b\r\n")
    for b in seq:
        c.send(bytes([b]))
    c.expect("TT[vt100]")
    # The byte comes back doubled: text never carries a telnet command.
    c.expect_raw(b"ECHO[a\xff\xffb]")
    c.close()


def test_are_you_there_and_timing_mark():
    c = Client(T)
    c.expect("HELLO")
    c.send(bytes([IAC, 246]) + b"echo after\r\n")
    c.expect_raw(b"\n[-Yes-] \n")
    c.expect("ECHO[after]")
    c.send(bytes([IAC, DO, 6]))
    c.expect_raw(bytes([IAC, WILL, 6]))
    c.send(bytes([IAC, 244]))
    c.expect_raw(bytes([127, IAC, WILL, 6]))
    c.send(bytes([IAC, 243]))
    c.expect_raw(bytes([28, IAC, WILL, 6]))
    # EC and EL are ignored; backspace and DEL edit the line being typed.
    c.send(b"echo abX\x08c" + bytes([IAC, 247, IAC, 248]) + b"dY\x7f\r\n")
    c.expect("ECHO[abcd]")
    c.close()


def test_suppress_go_ahead_and_linemode():
    c = Client(T)
    c.expect("HELLO")
    c.send(bytes([IAC, DO, 3]))
    c.expect_raw(bytes([IAC, WONT, 3]))     # line mode without LINEMODE
    c.send(bytes([IAC, WILL, 34]))
    c.expect_raw(bytes([IAC, DO, 34, IAC, SB, 34, 1, 3, IAC, SE]))
    # With line mode the client may suppress go-ahead: no GA any more.
    c.send(bytes([IAC, DO, 3]))
    c.expect_raw(bytes([IAC, WILL, 3]))
    c.line("echo nga")
    c.expect_raw(b"ECHO[nga]\r\n> ")
    c.line("echo again")
    got = c.expect_raw(b"ECHO[again]")
    assert bytes([IAC, GA]) not in got, got
    # A mode without the acknowledge bit is acknowledged.
    c.send(bytes([IAC, SB, 34, 1, 1, IAC, SE]))
    c.expect_raw(bytes([IAC, SB, 34, 1, 7, IAC, SE]))
    # Special characters: the defaults asked for come back with level 3.
    c.send(bytes([IAC, SB, 34, 3, 0, 3, 0, IAC, SE]))
    got = c.expect_raw(bytes([IAC, SE]))
    assert got.startswith(bytes([IAC, SB, 34, 3, 1, 3, 0, 2, 3, 243])), got
    c.close()


def test_long_subnegotiation_and_bad_bytes():
    c = Client(T)
    c.expect("HELLO")
    c.send(bytes([IAC, SB, 100]) + b"z" * 500 + bytes([IAC, SE]))
    got = c.expect("SUBOPT[")
    c.expect("]")
    c.send(b"echo x\x00y\x1bz\r\n")
    c.expect("ECHO[xy z]")
    c.close()
    assert "SUBOPT" in got


def test_huge_line_is_discarded_and_next_line_read():
    c = Client(T)
    c.expect("HELLO")
    c.send(b"echo " + b"q" * (1 << 20))
    c.send(b"\r\necho next\r\n")
    c.expect("ECHO[next]", timeout=30)
    c.close()


def test_client_that_never_reads_does_not_block_others():
    stuck = Client(T)
    stuck.expect("HELLO")
    for _ in range(200):
        stuck.line("spam")
    other = Client(T)
    other.expect("HELLO")
    other.line("echo still here")
    other.expect("ECHO[still here]", timeout=20)
    stuck.close()
    other.close()
    assert d.alive()


def test_mxp_enable_and_line_tags():
    c = Client(T)
    c.expect("HELLO")
    c.send(bytes([IAC, WILL, 91]))
    c.expect("MXP ON[1]")
    c.send(b"\x1b[1zsend\r\n")
    c.expect("TAG[ [1zsend]")
    c.line("echo plain")
    c.expect("ECHO[plain]")
    c.close()


def test_connect_answering_a_connected_object_is_refused():
    keeper = Client(T)
    keeper.expect("HELLO")
    keeper.line("name keeper")
    keeper.expect("NAME keeper")
    thief = Client(d.base + 5)
    assert thief.closed(), "the second connection must be refused"
    keeper.line("echo mine")
    keeper.expect("ECHO[mine]")
    keeper.close()


def test_clients_dropping_in_every_state():
    import socket
    import struct
    for i in range(60):
        c = Client(T)
        kind = i % 6
        if kind == 0:
            pass                                       # before any output
        elif kind == 1:
            c.expect("HELLO")
            c.line("spam")                             # mid-output
        elif kind == 2:
            c.send(bytes([IAC, SB, 24, 0]) + b"half")  # inside a subnegotiation
        elif kind == 3:
            c.send(b"ask\r\nsecr")                     # with an input_to pending
        elif kind == 4:
            c.send(b"keys\r\nab")                      # in character mode
        else:
            c.expect("HELLO")
            c.line("name drop%d" % i)                  # with a living name
        # Reset instead of an orderly close.
        c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        c.close()
    c = Client(T)
    c.expect("HELLO")
    c.line("echo survivor")
    c.expect("ECHO[survivor]")
    c.close()
    assert d.alive()


def test_master_destructed_inside_connect():
    d2 = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
    try:
        old = Client(d2.base + 1)
        old.expect("HELLO")
        old.line("name doom")
        old.expect("NAME doom")
        new = Client(d2.base + 1)
        assert new.closed(), "the connection must be refused"
        old.line("echo still")
        old.expect("ECHO[still]")
        old.close()
        assert d2.alive(), d2.output()
    finally:
        d2.stop()


def test_line_end_split_between_reads():
    """CR and LF of one line end in separate packets end one line, not two:
    the LF must not reach the input_to the line set up as an empty line."""
    c = Client(T)
    c.expect("HELLO")
    c.send("ask\r")
    c.expect("Secret: ")
    time.sleep(0.2)
    c.send("\n")
    time.sleep(0.2)
    c.send("pw\r\n")
    c.expect("GOT[pw][x1]")
    # A bare CR line end still takes the LF of a later line as its own
    # only when it comes first; a lone LF later is an empty line as before.
    c.send("echo one\r")
    c.expect("ECHO[one]")
    time.sleep(0.2)
    c.send("\necho two\r\n")
    c.expect("ECHO[two]")
    c.send("ask\r\n")
    c.expect("Secret: ")
    c.send("\n")
    c.expect("GOT[][x1]")
    c.close()


try:
    run([test_line_end_split_between_reads,
         test_master_destructed_inside_connect, test_clients_dropping_in_every_state, test_mxp_enable_and_line_tags, test_connect_answering_a_connected_object_is_refused,
         test_negotiation_terminal_type_and_window_size, test_sequences_split_at_every_byte,
         test_are_you_there_and_timing_mark, test_suppress_go_ahead_and_linemode,
         test_long_subnegotiation_and_bad_bytes, test_huge_line_is_discarded_and_next_line_read,
         test_client_that_never_reads_does_not_block_others], d)
finally:
    d.stop()
