"""The web client page in a real browser: headless Chromium (Debian's
chromium) opens the page from the bundled world's websocket port, makes a
new character (the password box hides what is typed while echo is off),
turns colour on, types look and say, walks the command history, and a
screenshot is taken.  The checks read the page's own text.  Chromium is
driven over its DevTools protocol with the WebSocket client of ws_lib.

Skipped, and said so, when chromium is not installed.  WEB_SCREENSHOT
names where the screenshot goes (default: a temporary file, printed)."""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request
import ws_lib
from e2e_lib import Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
if not CHROMIUM:
    print("SKIP chromium is not installed (Debian's package chromium): no browser to test with")
    sys.exit(0)

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "client.html")
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet", "telnet websocket"),
           extra="web client file : %s\n" % os.path.abspath(PAGE))
URL = "http://127.0.0.1:%d/" % (d.base + 2)
PROFILE = tempfile.mkdtemp(prefix="lpc_chromium_")
SHOT = os.environ.get("WEB_SCREENSHOT") or os.path.join(tempfile.gettempdir(), "lpc_web_client.png")


class Browser:
    def __init__(self):
        self.proc = subprocess.Popen(
            [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-dev-shm-usage", "--remote-debugging-port=0", "--user-data-dir=" + PROFILE,
             "--window-size=1000,700", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(PROFILE, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            assert time.time() < deadline and self.proc.poll() is None, "chromium did not start"
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port, timeout=10))
        page = [t for t in targets if t["type"] == "page"][0]
        path = page["webSocketDebuggerUrl"].split(str(port), 1)[1]
        sock = socket.create_connection(("127.0.0.1", port), 10)
        sock.settimeout(30)
        self.ws = ws_lib.Conn(sock, path=path, host="127.0.0.1:%d" % port)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.sock.sendall(ws_lib.frame(1, json.dumps({"id": self.next_id, "method": method,
                                                         "params": params})))
        while True:
            msg = json.loads(self.ws.message())
            if msg.get("id") == self.next_id:
                assert "error" not in msg, msg
                return msg["result"]

    def js(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        assert "exceptionDetails" not in r, r
        return r["result"].get("value")

    def text(self):
        # Right after navigating, the new document may not hold the screen yet.
        return self.js("(document.getElementById('screen') || {innerText: ''}).innerText")

    def wait_text(self, needle, timeout=15):
        deadline = time.time() + timeout
        while needle not in self.text():
            assert time.time() < deadline, "never saw %r; the page shows:\n%s" % (needle, self.text()[-1500:])
            time.sleep(0.1)

    def type(self, line):
        self.js("(() => { const l = document.getElementById('line'); l.value = %s;"
                " l.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'})); })()" % json.dumps(line))

    def key(self, name):
        self.js("document.getElementById('line').dispatchEvent(new KeyboardEvent('keydown', {key: %s}))"
                % json.dumps(name))

    def close(self):
        # The browser and its helper processes form their own group.
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()


def test_page_logs_in_plays_and_is_photographed():
    b = Browser()
    try:
        b.call("Page.navigate", url=URL)
        b.wait_text("By what name do you wish to be known?")
        assert b.js("document.getElementById('state').textContent") == "connected"
        b.type("wanda")
        b.wait_text("Choose a password:")
        # Echo is off: the box hides what is typed, and the page does not
        # repeat it on the screen.
        deadline = time.time() + 5
        while b.js("document.getElementById('line').type") != "password":
            assert time.time() < deadline, "the password box never hid its text"
            time.sleep(0.1)
        b.type("webpass1")
        b.wait_text("Type it again:")
        b.type("webpass1")
        b.wait_text("Exits:")
        assert "webpass1" not in b.text(), "the password was shown"
        assert b.js("document.getElementById('line').type") == "text"
        b.type("colour on")
        b.type("look")
        b.wait_text("The village square")
        b.type("say hello from the browser")
        b.wait_text("You say: hello from the browser")
        # The say line came in colour (ANSI turned into a coloured span).
        coloured = b.js("Array.from(document.querySelectorAll('#screen span'))"
                        ".filter(s => s.textContent.includes('hello from the browser') && s.style.color)"
                        ".length")
        assert coloured >= 1, "the say line has no colour"
        b.key("ArrowUp")
        assert b.js("document.getElementById('line').value") == "say hello from the browser"
        b.key("ArrowUp")
        assert b.js("document.getElementById('line').value") == "look"
        shot = base64.b64decode(b.call("Page.captureScreenshot", format="png")["data"])
        assert shot.startswith(b"\x89PNG"), shot[:8]
        with open(SHOT, "wb") as f:
            f.write(shot)
        print("screenshot of the page: %s (%d bytes)" % (SHOT, len(shot)))
    finally:
        b.close()


try:
    run([test_page_logs_in_plays_and_is_photographed], d)
finally:
    d.stop()
    shutil.rmtree(PROFILE, ignore_errors=True)
