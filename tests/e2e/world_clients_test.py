"""The bundled default world on a port with the mud-client options, as a
client that speaks GMCP and MSSP sees it: its character's name and the
room it stands in on every move, an answered Core.Ping, and the world's
status variables."""
import json
import re
import sys

from e2e_lib import Client, Driver, run, IAC, DO, SB, SE, GA

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet clients",))
T = d.base + 1
GMCP, MSSP = 201, 70


def gmcp_messages(raw):
    """(package, value) of every GMCP message in raw bytes."""
    out = []
    for m in re.finditer(rb"\xff\xfa\xc9(.*?)\xff\xf0", raw, re.S):
        text = m.group(1).replace(b"\xff\xff", b"\xff").decode("utf-8")
        package, _, value = text.partition(" ")
        out.append((package, json.loads(value) if value else None))
    return out


def test_gmcp_on_every_move_and_mssp():
    c = Client(T)
    c.send(bytes([IAC, DO, GMCP]))
    c.expect("By what name do you wish to be known? ")
    c.line("gina")
    c.expect("Choose a password: ")
    c.line("s3cret")
    c.expect("Type it again: ")
    c.line("s3cret")
    c.expect("Exits:")
    c.expect_raw(b"> ")
    got = c.expect_raw(bytes([IAC, GA]))
    msgs = gmcp_messages(c.raw)
    assert ("Char.Name", {"name": "gina", "fullname": "Gina"}) in msgs, msgs
    room = [v for p, v in msgs if p == "Room.Info"]
    assert room and room[-1]["id"] == "/room/square", msgs
    assert room[-1]["name"] == "The village square" and room[-1]["exits"]["east"] == "/room/tavern"
    start = len(c.raw)
    c.line("east")
    c.expect("The Crooked Lantern")
    c.expect_raw(bytes([IAC, GA]))
    room = [v for p, v in gmcp_messages(c.raw[start:]) if p == "Room.Info"]
    assert room == [{"id": "/room/tavern", "name": "The Crooked Lantern",
                     "exits": {"west": "/room/square"}}], room
    c.send(bytes([IAC, SB, GMCP]) + b"Core.Ping" + bytes([IAC, SE]))
    c.expect_raw(bytes([IAC, SB, GMCP]) + b"Core.Ping" + bytes([IAC, SE]))
    # A second client asks for MSSP while it is still at the name prompt:
    # one player in the world.
    m = Client(T)
    m.expect("By what name do you wish to be known? ")
    m.send(bytes([IAC, DO, MSSP]))
    got = m.expect_raw(bytes([IAC, SE]))
    table = {}
    for part in got[got.index(b"\xff\xfaF") + 3:-2].split(b"\x01")[1:]:
        name, *values = part.split(b"\x02")
        table[name.decode()] = [v.decode() for v in values]
    assert table["NAME"] == ["e2e"] and table["PLAYERS"] == ["1"], table
    assert table["GENRE"] == ["Fantasy"] and table["PORT"] == [str(T)], table
    assert table["CODEBASE"][0].startswith("Kestrin "), table
    m.close()
    c.line("quit")
    c.expect("Goodbye, Gina.")
    c.close()


try:
    run([test_gmcp_on_every_move_and_mssp], d)
finally:
    d.stop()
