"""A real mud client against the bundled world on a port with the client
options: Debian's TinTin++ (tt++), scripted to create a character, walk
east and quit, with its telnet debugging on.  Its log must show each
option agreed (EOR, GMCP, MSSP, MCCP2, CHARSET UTF-8, the terminal-type
cycle up to MTTS), GMCP messages and MSSP variables received, the room
text read through the compressed stream and the stream's clean end.

tt++ runs on a pseudo-terminal of 80x24 (it needs one)."""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

from e2e_lib import Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
TT = "/usr/games/tt++"
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet clients",))

SCRIPT = """#nop The scripted session of the end-to-end test.
#config {debug telnet} on
#event {IAC WILL GMCP} {#send {\\xFF\\xFD\\xC9\\}}
#event {IAC SB GMCP} {#showme GMCP-EVENT <%0> <%1>}
#event {IAC SB MSSP} {#showme MSSP-EVENT <%0> <%1>}
#event {SESSION DISCONNECTED} {#end}
#action {By what name do you wish to be known?} {tina}
#action {Choose a password:} {s3cret}
#action {Type it again:} {s3cret}
#action {Type "help" for the commands.} {east}
#action {The door leads west to the square.} {quit}
#session w 127.0.0.1 PORT
"""


def tintin_log():
    script = os.path.join(d.dir, "session.tin")
    with open(script, "w") as f:
        f.write(SCRIPT.replace("PORT", str(d.base + 1)))
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    p = subprocess.Popen([TT, "-G", script], stdin=slave, stdout=slave, stderr=slave,
                         env=dict(os.environ, TERM="xterm"), cwd=d.dir, close_fds=True)
    os.close(slave)
    out = b""
    deadline = time.time() + 60
    try:
        while time.time() < deadline:
            ready, _, _ = select.select([master], [], [], 0.5)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                out += data
            elif p.poll() is not None:
                break
    finally:
        if p.poll() is None:
            p.kill()
        p.wait()
        os.close(master)
    text = out.decode("latin-1")
    text = re.sub(r"\x1b\[[0-9;?>#]*[a-zA-Z]|\x1b[=>]|\x1b\][^\x07]*\x07|\r", "", text)
    return text


def test_tintin_session():
    log = tintin_log()
    for want in ["SENT IAC DO EOR", "SENT IAC DO MSSP", "SENT IAC DO MCCP2",
                 "SENT IAC DO CHARSET", "INFO MCCP2 INITIALIZED",
                 "SENT IAC SB CHARSET ACCEPTED UTF-8", "SENT IAC SB TTYPE MTTS",
                 "RCVD IAC EOR", "MSSP-EVENT <NAME> <e2e>", "MSSP-EVENT <PLAYERS> <0>",
                 "GMCP-EVENT <Char.Name> <{fullname}{Tina}{name}{tina}>",
                 "GMCP-EVENT <Room.Info>", "{id}{/room/tavern}",
                 "The Crooked Lantern", "COMPRESSION END", "Goodbye, Tina."]:
        assert want in log, "%r not in the client's log:\n%s" % (want, log[-4000:])
    # The room text came after compression started.
    assert log.index("INFO MCCP2 INITIALIZED") < log.index("The village square")


if not os.path.exists(TT):
    print("SKIP tt++ is not installed (scripts/setup.sh installs it)")
    d.stop()
    sys.exit(0)
try:
    run([test_tintin_session], d)
finally:
    d.stop()
