#!/usr/bin/env python3
"""Soak of the driver on the bundled world: N scripted players on
127.0.0.1 for a while, walking, saying and telling (every message names
its sender, its receiver or room, and a sequence number), quitting and
logging back in, while the world's heart beats and call_outs run.

Every message is checked at its receiver:
- tell: each tell the sender saw confirmed ("You tell X: ...") must reach
  X exactly once, in order per sender and receiver, and nothing else;
- say: each say heard must come from a sender in the hearer's room at
  that moment (the room is in the text), never twice, in order per
  sender; while a hearer sees the sender stay in the room (no arrival or
  departure line between), the says it hears from that sender carry
  consecutive numbers (a gap is a lost say).
The driver's resident size, descriptors and processor time are sampled
every few seconds.  Prints the figures; exits 1 on any loss,
duplication, misrouting, disorder, a driver that died, or growth of the
resident size beyond --rss-growth percent between warm-up and the end.

  soak.py DRIVER MUDLIB [--players N] [--seconds S] [--think SECONDS]
"""
import argparse
import asyncio
import collections
import os
import random
import resource
import statistics
import sys
import re
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from e2e_lib import Driver  # noqa: E402

ROOMS = {
    "The village square": {"east": "The Crooked Lantern", "north": "A quiet garden",
                           "west": "The foot of the tower"},
    "The Crooked Lantern": {"west": "The village square"},
    "A quiet garden": {"south": "The village square"},
    "The foot of the tower": {"east": "The village square", "up": "The top of the tower"},
    "The top of the tower": {"down": "The foot of the tower"},
}
# Option negotiations and go-aheads in the stream (the server sends no
# subnegotiations of its own).
TELNET = re.compile(rb"\xff[\xfb-\xfe].|\xff[\xf0-\xfa]")
ROOM_ID = {name: i for i, name in enumerate(sorted(ROOMS))}
PRESENCE = (" leaves.", " arrives.", " is back.", " has lost the link.", " leaves the world.",
            " is gone, idle too long.", " fades away.")


def name_of(i):
    s = ""
    for _ in range(3):
        s = chr(ord("a") + i % 26) + s
        i //= 26
    return "soak" + s


class Stats:
    def __init__(self):
        self.sent = collections.Counter()        # kind -> messages sent
        self.checked = collections.Counter()     # kind -> deliveries checked
        self.lost = self.duplicated = self.misrouted = self.disordered = 0
        self.problems = []
        self.rtt = []
        self.logins = self.quits = self.moves = self.refused_tells = 0

    def problem(self, kind, text):
        setattr(self, kind, getattr(self, kind) + 1)
        if len(self.problems) < 30:
            self.problems.append("%s: %s" % (kind, text))


class Player:
    def __init__(self, soak, index):
        self.soak = soak
        self.name = name_of(index)
        self.cap = self.name.capitalize()
        self.password = "pw" + self.name
        self.room = None
        self.online = False
        self.say_seq = 0
        self.tell_seq = collections.Counter()            # receiver -> last sent
        self.confirmed = collections.defaultdict(set)    # receiver -> confirmed seqs
        self.heard_tells = collections.defaultdict(list)  # sender -> seqs heard
        self.heard_says = collections.defaultdict(set)   # sender -> seqs heard
        self.last_say = {}                               # sender -> (seq, segment)
        self.segment = collections.Counter()             # sender -> presence segment
        self.waiters = []                                # (predicate, future)
        self.writer = None
        self.recent = collections.deque(maxlen=8)       # for a report on a stall

    # -- the stream ---------------------------------------------------------
    async def reader(self, r):
        buf = b""
        while True:
            data = await r.read(65536)
            if not data:
                break
            buf += data
            if b"\xff" in buf and not buf.endswith(b"\xff") and buf[-2:-1] != b"\xff":
                buf = TELNET.sub(b"", buf)
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                self.line(line.decode("latin-1").rstrip("\r"))
            # Prompts come without a line end.
            if buf.endswith(b": ") or buf.endswith(b"? "):
                self.line(buf.decode("latin-1"), partial=True)
        self.line("<EOF>")

    def line(self, text, partial=False):
        self.recent.append(text)
        if "you administer this world" in text:
            self.soak.admin = self
        while text.startswith("> "):
            text = text[2:]
        if not partial:
            self.check(text)
        for w in list(self.waiters):
            pred, fut = w
            if not fut.done() and pred(text):
                fut.set_result(text)
                self.waiters.remove(w)

    async def expect(self, pred, timeout=60):
        fut = asyncio.get_running_loop().create_future()
        self.waiters.append((pred, fut))
        try:
            return await asyncio.wait_for(fut, timeout)
        except asyncio.TimeoutError:
            raise AssertionError("%s stalled %d s; last lines %r" % (self.name, timeout, list(self.recent)))

    def check(self, text):
        st = self.soak.stats
        if text in ROOMS:
            self.room = text
            # A new room: every presence segment ends.
            self.segment.update(self.segment.keys())
            self.last_say.clear()
            return
        if " tells you: t " in text:
            who, _, rest = text.partition(" tells you: t ")
            parts = rest.split()
            if len(parts) != 3:
                st.problem("misrouted", "%s got a garbled tell %r" % (self.name, text))
                return
            sender, receiver, seq = parts[0], parts[1], int(parts[2])
            st.checked["tell"] += 1
            if receiver != self.name or who.lower() != sender:
                st.problem("misrouted", "%s got %r" % (self.name, text))
                return
            heard = self.heard_tells[sender]
            if seq in heard:
                st.problem("duplicated", "%s got tell %d from %s again" % (self.name, seq, sender))
            elif heard and seq < heard[-1]:
                st.problem("disordered", "%s got tell %d from %s after %d" % (self.name, seq, sender, heard[-1]))
            heard.append(seq)
            return
        if " says: m " in text:
            who, _, rest = text.partition(" says: m ")
            parts = rest.split()
            if len(parts) != 3:
                st.problem("misrouted", "%s heard a garbled say %r" % (self.name, text))
                return
            sender, seq, room = parts[0], int(parts[1]), int(parts[2])
            st.checked["say"] += 1
            if who.lower() != sender or self.room is None or ROOM_ID[self.room] != room:
                st.problem("misrouted", "%s in %s heard %r" % (self.name, self.room, text))
                return
            heard = self.heard_says[sender]
            if seq in heard:
                st.problem("duplicated", "%s heard say %d of %s again" % (self.name, seq, sender))
            heard.add(seq)
            last = self.last_say.get(sender)
            seg = self.segment[sender]
            if last and last[0] >= seq:
                st.problem("disordered", "%s heard say %d of %s after %d" % (self.name, seq, sender, last[0]))
            elif last and last[1] == seg and seq != last[0] + 1:
                st.problem("lost", "%s missed says %d..%d of %s" % (self.name, last[0] + 1, seq - 1, sender))
            self.last_say[sender] = (seq, seg)
            return
        for p in PRESENCE:
            if text.endswith(p):
                who = text[:-len(p)]
                if who.lower() in self.soak.by_name:
                    self.segment[who.lower()] += 1
                return

    # -- actions -------------------------------------------------------------
    def send(self, text):
        self.writer.write((text + "\r\n").encode())

    async def login(self, port):
        r, self.writer = await asyncio.open_connection("127.0.0.1", port, limit=1 << 20)
        task = asyncio.create_task(self.reader(r))
        self.room = None
        await self.expect(lambda t: t.startswith("By what name"))
        self.send(self.name)
        t = await self.expect(lambda t: t.endswith("Password: ") or t.endswith("Choose a password: "))
        self.send(self.password)
        if "Choose" in t:
            await self.expect(lambda t: t.startswith("Type it again:"))
            self.send(self.password)
        await self.expect(lambda t: t.startswith('Type "help" for the commands.'))
        self.online = True
        self.soak.stats.logins += 1

        return task

    async def timed(self, text, pred):
        """Sends a command and waits for its confirmation; one that never
        comes is counted as lost and the player goes on."""
        t0 = time.monotonic()
        self.send(text)
        try:
            got = await self.expect(pred)
        except AssertionError as e:
            self.soak.stats.problem("lost", "no confirmation of %r: %s" % (text, e))
            return ""
        self.soak.stats.rtt.append(time.monotonic() - t0)
        return got

    async def say(self):
        self.say_seq += 1
        self.soak.stats.sent["say"] += 1
        room = ROOM_ID[self.room]
        await self.timed("say m %s %d %d" % (self.name, self.say_seq, room),
                         lambda t: t.startswith("You say: m %s %d " % (self.name, self.say_seq)))

    async def tell(self):
        target = self.soak.random_online(self)
        if not target:
            return
        self.tell_seq[target.name] += 1
        seq = self.tell_seq[target.name]
        text = "t %s %s %d" % (self.name, target.name, seq)
        got = await self.timed("tell %s %s" % (target.name, text),
                               lambda t: t.endswith(text) and t.startswith("You tell ") or
                               t.startswith("No one called ") or "has lost the link" in t)
        self.soak.stats.sent["tell"] += 1
        if got.startswith("You tell "):
            self.confirmed[target.name].add(seq)
        else:
            self.soak.stats.refused_tells += 1

    async def walk(self):
        exits = ROOMS[self.room]
        d = random.choice(sorted(exits))
        await self.timed("go " + d, lambda t: t == exits[d])
        self.soak.stats.moves += 1

    async def quit(self, task):
        self.online = False
        self.send("quit")
        await self.expect(lambda t: t == "<EOF>")
        await task
        self.writer.close()
        self.soak.stats.quits += 1

    async def life(self, port, end, think, start_delay):
        await asyncio.sleep(start_delay)
        task = await self.login(port)
        while time.monotonic() < end:
            await asyncio.sleep(random.uniform(0, 2 * think))
            if time.monotonic() >= end:
                break
            x = random.random()
            if x < 0.40:
                await self.say()
            elif x < 0.75:
                await self.tell()
            elif x < 0.98:
                await self.walk()
            else:
                await self.quit(task)
                await asyncio.sleep(random.uniform(0.5, 3))
                task = await self.login(port)
        return task


class Soak:
    def __init__(self, n):
        self.players = [Player(self, i) for i in range(n)]
        self.by_name = {p.name: p for p in self.players}
        self.stats = Stats()
        self.admin = None

    def random_online(self, me):
        for _ in range(5):
            p = random.choice(self.players)
            if p is not me and p.online:
                return p
        return None

    def verify_tells(self):
        st = self.stats
        for s in self.players:
            for rname, seqs in s.confirmed.items():
                heard = self.by_name[rname].heard_tells.get(s.name, [])
                for seq in seqs - set(heard):
                    st.problem("lost", "tell %d from %s to %s" % (seq, s.name, rname))
                for seq in set(heard) - seqs:
                    st.problem("misrouted", "tell %d from %s to %s was never confirmed" % (seq, s.name, rname))


def sample(pid):
    with open("/proc/%d/status" % pid) as f:
        rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
    fds = len(os.listdir("/proc/%d/fd" % pid))
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return rss, fds, cpu


async def main_async(args, d):
    soak = Soak(args.players)
    port = d.base + 1
    pid = d.proc.pid
    t0 = time.monotonic()
    ramp = min(30.0, args.players / 40.0)
    end = t0 + ramp + args.seconds
    samples = []
    stop_sampling = False

    async def sampler():
        while not stop_sampling:
            samples.append((time.monotonic() - t0,) + sample(pid))
            await asyncio.sleep(args.sample)

    st = asyncio.create_task(sampler())
    lives = [asyncio.create_task(p.life(port, end, args.think, random.uniform(0, ramp)))
             for p in soak.players]
    tasks = await asyncio.gather(*lives)
    # Let the last messages arrive, then everyone leaves.
    await asyncio.sleep(3)
    end_sample = sample(pid)
    admin_task = None
    if args.leak_check and soak.admin:
        admin_task = tasks[soak.players.index(soak.admin)]
    await asyncio.gather(*(p.quit(t) for p, t in zip(soak.players, tasks) if t is not admin_task))
    stop_sampling = True
    await st
    after_quit = sample(pid)
    if admin_task:
        # The administrator ends the world: the driver exits the ordinary
        # way, so the leak checker of a sanitizer build reports.
        soak.admin.send("shutdown now")
        await soak.admin.expect(lambda t: t == "<EOF>", 60)
        await admin_task
        await asyncio.get_running_loop().run_in_executor(None, d.proc.wait, 60)
    soak.verify_tells()
    return soak, samples, end_sample, after_quit, ramp


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("driver")
    ap.add_argument("mudlib")
    ap.add_argument("--players", type=int, default=1000)
    ap.add_argument("--seconds", type=float, default=600)
    ap.add_argument("--think", type=float, default=4.0, help="mean seconds between a player's commands")
    ap.add_argument("--sample", type=float, default=5.0)
    ap.add_argument("--rss-growth", type=float, default=5.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--leak-check", action="store_true",
                    help="end with the administrator's shutdown and read the sanitizer's leak report")
    args = ap.parse_args()
    random.seed(args.seed)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    d = Driver(args.driver, args.mudlib, 43770, kinds=("telnet",),
               extra="maximum logins per address : 0\n")
    status = 1
    try:
        t = time.time()
        soak, samples, end_sample, after_quit, ramp = asyncio.run(main_async(args, d))
        st = soak.stats
        warm = next((s for s in samples if s[0] >= ramp + min(30, args.seconds / 4)), samples[-1])
        rtt = sorted(st.rtt)
        p = lambda q: rtt[min(len(rtt) - 1, int(q * len(rtt)))] * 1000 if rtt else 0
        cpu = end_sample[2] - samples[0][3]
        print("players %d, %.1f minutes (after a %.0f s ramp), wall %.0f s" %
              (args.players, args.seconds / 60, ramp, time.time() - t))
        print("sent: says %d, tells %d (%d refused: receiver gone); moves %d; logins %d, quits %d" %
              (st.sent["say"], st.sent["tell"], st.refused_tells, st.moves, st.logins, st.quits))
        print("checked at receivers: says %d, tells %d" % (st.checked["say"], st.checked["tell"]))
        print("lost %d, duplicated %d, misrouted %d, out of order %d" %
              (st.lost, st.duplicated, st.misrouted, st.disordered))
        print("round trip (command to its confirmation): p50 %.1f ms, p99 %.1f ms, max %.1f ms (%d commands)" %
              (p(0.5), p(0.99), p(1.0) if rtt else 0, len(rtt)))
        print("resident size: warm-up %d KB (at %.0f s), end %d KB, after everyone quit %d KB" %
              (warm[1], warm[0], end_sample[0], after_quit[0]))
        print("descriptors: start %d, peak %d, end %d, after everyone quit %d" %
              (samples[0][2], max(s[2] for s in samples), end_sample[1], after_quit[1]))
        print("driver processor time: %.1f s over the run (%.0f%% of one core)" %
              (cpu, 100 * cpu / max(1, samples[-1][0])))
        leak_ok = True
        if args.leak_check:
            out = d.output()
            reports = out.count("ERROR: LeakSanitizer") + out.count("ERROR: AddressSanitizer")
            leak_ok = soak.admin is not None and d.proc.returncode is not None and reports == 0
            print("shutdown by the administrator: driver status %s, sanitizer reports %d" %
                  (d.proc.returncode, reports))
            if reports:
                print(out[out.find("ERROR: "):][:4000])
        for pr in st.problems:
            print("  " + pr)
        growth = 100.0 * (end_sample[0] - warm[1]) / warm[1]
        print("resident growth warm-up to end: %+.1f%%" % growth)
        ok = (st.lost == st.duplicated == st.misrouted == st.disordered == 0 and leak_ok
              and (d.alive() or args.leak_check)
              and growth <= args.rss_growth and st.checked["say"] > 0 and st.checked["tell"] > 0)
        status = 0 if ok else 1
        print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
    finally:
        keep = os.environ.get("SOAK_KEEP_LOG")
        if keep:
            with open(keep, "w") as f:
                f.write(d.output())
        if not d.alive() and not args.leak_check:
            print(d.output()[-3000:])
        d.stop()
    sys.exit(status)


if __name__ == "__main__":
    main()
