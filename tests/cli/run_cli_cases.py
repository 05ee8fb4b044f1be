#!/usr/bin/env python3
"""Runs the driver executable over a table of command lines and
configuration files and checks, for each case, the exact text on standard
output and standard error, the exit status and the debug log.

usage: run_cli_cases.py DRIVER SCRATCH_DIR [CASE_NAME ...]
"""
import os
import re
import shutil
import subprocess
import sys

VERSION = "Kestrin v3.1-kr4.002w"
ARCH = "Microsoft Windows NT"
NO_CONFIG = (f"{VERSION} for {ARCH}.\n"
             "You must specify the configuration filename as an argument.\n")
DASHES = "-" * 76

# A complete configuration; cases change single lines of it.  The master
# and simul_efun files do not exist, so start-up always stops at loading
# them, which is as far as a run without a world can get.
BASE = [
    ("name", "Test World"),
    ("mudlib directory", "lib"),
    ("binary directory", "/bin"),
    ("log directory", "/log"),
    ("include directories", "/include"),
    ("save binaries directory", "/binaries"),
    ("master file", "/nosuch_master"),
    ("simulated efun file", "/nosuch_simul"),
    ("swap file", "/swap"),
    ("debug log file", "debug.log"),
    # Port 0 opens no port: start-up binds the ports before it loads the
    # world, and a real port could be taken on the test machine.
    ("external_port_1", "telnet 0"),
    ("time to clean up", "600"),
    ("time to reset", "1800"),
    ("time to swap", "300"),
    ("inherit chain size", "30"),
    ("maximum evaluation cost", "100000"),
    ("maximum array size", "15000"),
    ("maximum buffer size", "400000"),
    ("maximum mapping size", "15000"),
    ("maximum string length", "200000"),
    ("maximum bits in a bitfield", "1200"),
    ("maximum byte transfer", "10000"),
    ("maximum read file size", "200000"),
    ("reserved size", "0"),
    ("hash table size", "7001"),
    ("object table size", "1501"),
]


def config(drop=(), replace=None, extra_before="", extra_after=""):
    """The base configuration as text: keys in `drop` left out, keys in
    `replace` given the raw line there, extra text before and after."""
    replace = replace or {}
    lines = []
    for key, value in BASE:
        if key in drop:
            continue
        lines.append(replace.get(key, f"{key} : {value}"))
    return extra_before + "\n".join(lines) + "\n" + extra_after


def loadable(log_name="lib/log/debug.log", name="Test World"):
    """What a full run leaves in the debug log: the banner, then (after
    whatever the loader reports) the start-up's own failure message."""
    return (re.escape(f"{DASHES}\n{name} ({VERSION}) starting up on {ARCH} - ")
            + r"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\n\n\n"
            + r"(?:.*\n)?"
            + re.escape("The simul_efun (/nosuch_simul) and master "
                        "(/nosuch_master) objects must be loadable.\n"))


def missing(key):
    return f"*Error in config file.  Missing line:\n\t{key} \n"


def using(path="test.cfg"):
    return f"using config file: {path}\n"


# Each case: name, arguments ("{cfg}" is the configuration file), files to
# create (path -> bytes or str; a path ending in "/" is a directory), the
# expected exit status, stdout and stderr (exact text, or ("re", pattern)
# matched against the whole stream), and the debug log (None: must not
# exist; ("re", pattern); or absent from the case: not checked).
FULL_RUN_OUT = "Initializing internal tables....\n"
LIB = {"lib/": None, "lib/log/": None}

USAGE = ("Usage: driver [flags] CONFIG_FILE\n"
         "Starts the world that the configuration file describes (its mudlib\n"
         "directory, master and simul_efun files, ports and limits).\n"
         "Flags:\n"
         "  -Dname[=value]  predefine a macro for LPC code\n"
         "  -N              never contact the address server\n"
         "  -mdir           use dir as the mudlib directory\n"
         "  -c              log every compilation (and why a saved binary is not used)\n"
         "  -d              debug output (only in a driver built with DEBUG_MACRO)\n"
         "  -e              pass 1 to the master's epilog()\n"
         "  -ftext          call the master's flag() with text\n"
         "  -pnumber        listen on this port instead of the first configured one\n"
         "  -t              no heart-beat pass at start\n"
         "  -y              accepted and ignored\n"
         "  -h, --help      print this text and exit\n")

CASES = [
    dict(name="--help", args=["--help"], status=0, stdout=USAGE, stderr=""),
    dict(name="-h among other arguments", args=["-N", "-h", "{cfg}"],
         files={"test.cfg": config()}, status=0, stdout=USAGE, stderr=""),
    # An unknown flag starts nothing: no banner, no configuration read.
    dict(name="unknown flag", args=["-x", "{cfg}"], files={"test.cfg": config()},
         status=255, stdout="", stderr="Unknown flag: -x\n" + USAGE, log=None),
    dict(name="a lone dash", args=["-"], status=255, stdout="", stderr="Unknown flag: -\n" + USAGE),
    dict(name="no arguments", args=[], status=255, stdout="", stderr=NO_CONFIG),
    dict(name="only flags", args=["-N", "-t", "-Dx"], status=255, stdout="", stderr=NO_CONFIG),
    dict(name="missing file", args=["nosuch.cfg"], status=255, stdout="",
         stderr="*Error: couldn't find or open config file: 'nosuch.cfg'\n"),
    dict(name="directory as file", args=["confdir"], files={"confdir/": None}, status=255,
         stdout="", stderr="*Error: couldn't find or open config file: 'confdir'\n"),
    dict(name="path through a file", args=["plain/test.cfg"], files={"plain": "x\n"},
         status=255, stdout="",
         stderr="*Error: couldn't find or open config file: 'plain/test.cfg'\n"),
    dict(name="unreadable file", args=["{cfg}"], files={"test.cfg": config()}, mode=0,
         status=255, stdout="", unprivileged=True,
         stderr="*Error: couldn't find or open config file: 'test.cfg'\n"),
    dict(name="empty file", args=["{cfg}"], files={"test.cfg": ""}, status=255, stdout="",
         stderr=using() + missing("name")),
    dict(name="only comments and blank lines", args=["{cfg}"],
         files={"test.cfg": "# nothing\n\n#name : x\n\n"}, status=255, stdout="",
         stderr=using() + missing("name")),
    dict(name="NUL bytes only", args=["{cfg}"], files={"test.cfg": b"\0" * 300},
         status=255, stdout="", stderr=using() + "*Error in config file: line too long:\n...\n"),
    dict(name="short line of NUL bytes", args=["{cfg}"], files={"test.cfg": b"\0" * 50 + b"\n"},
         status=255, stdout="", stderr=using() + missing("name")),
    dict(name="NUL byte before the key hides the line", args=["{cfg}"],
         files={"test.cfg": b"\0" + config().encode()}, status=255, stdout="",
         stderr=using() + missing("name")),
    dict(name="NUL byte ends the value", args=["{cfg}"],
         files=dict(LIB, **{"test.cfg": config(replace={"name": "name : Nul\0junk"})}),
         status=255, stdout=FULL_RUN_OUT, log=("re", loadable(name="Nul"))),
    dict(name="100 KB line", args=["{cfg}"],
         files={"test.cfg": "name : " + "x" * 100000 + "\n"}, status=255, stdout="",
         stderr=using() + "*Error in config file: line too long:\nname : "
         + "x" * 472 + "...\n"),
    dict(name="121 characters with the newline are too long", args=["{cfg}"],
         files={"test.cfg": config(drop={"object table size"},
                                   extra_after="object table size : " + "0" * 96 + "1501\n")},
         status=255, stdout="",
         stderr=using() + "*Error in config file: line too long:\nobject table size : "
         + "0" * 96 + "1501\n...\n"),
    dict(name="120 characters on a last line without newline", args=["{cfg}"],
         files=dict(LIB, **{"test.cfg": config(drop={"object table size"},
                                               extra_after="object table size : " + "0" * 96 + "1501")}),
         status=255, stdout=FULL_RUN_OUT, log=("re", loadable())),
    dict(name="value missing after the colon", args=["{cfg}"],
         files={"test.cfg": config(replace={"name": "name : "})}, status=255, stdout="",
         stderr=using() + missing("name")),
    dict(name="indented key is not found", args=["{cfg}"],
         files={"test.cfg": config(replace={"name": " name : Foo"})}, status=255, stdout="",
         stderr=using() + missing("name")),
    dict(name="key letters must match in case", args=["{cfg}"],
         files={"test.cfg": config(replace={"master file": "Master file : /m"})},
         status=255, stdout="", stderr=using() + missing("master file")),
    dict(name="missing number key", args=["{cfg}"],
         files={"test.cfg": config(drop={"hash table size"})}, status=255, stdout="",
         stderr=using() + missing("hash table size")),
    dict(name="number key with no number", args=["{cfg}"],
         files={"test.cfg": config(replace={"time to reset": "time to reset : soon"})},
         status=255, stdout="", stderr=using() + missing("time to reset")),
    dict(name="first missing required key stops the reading", args=["{cfg}"],
         files={"test.cfg": config(drop={"swap file", "time to swap", "name"})},
         status=255, stdout="", stderr=using() + missing("name")),
    dict(name="blanks around the colon are free", args=["{cfg}"],
         files=dict(LIB, **{"test.cfg": config(replace={
             "name": "name:Spaced  World",
             "log directory": "log directory     :   /log",
             "time to reset": "timetoreset:1800"})}),
         status=255, stdout=FULL_RUN_OUT, log=("re", loadable(name="Spaced  World"))),
    dict(name="missing debug log file warns and uses debug.log", args=["{cfg}"],
         files=dict(LIB, **{"test.cfg": config(drop={"debug log file"})}),
         status=255, stdout=FULL_RUN_OUT,
         stderr=("re", re.escape(using() + "*Warning: Missing line in config file:\n"
                                 "\tdebug log file \n") + loadable()),
         log=("re", loadable())),
    dict(name="debug log path keeps inner slashes", args=["{cfg}"],
         files={"lib/": None, "lib/log/": None, "lib/log/logs/": None,
                "test.cfg": config(replace={"debug log file": "debug log file : /logs/run.log"})},
         status=255, stdout=FULL_RUN_OUT, log_file="lib/log/logs/run.log",
         log=("re", loadable())),
    dict(name="port line without a number", args=["{cfg}"],
         files={"test.cfg": config(extra_after="external_port_2 : telnet\n")},
         status=255, stdout="", stderr=using() + "Syntax error in port specification\n"),
    dict(name="port kind is case-sensitive", args=["{cfg}"],
         files={"test.cfg": config(extra_after="external_port_3 : Telnet 4000\n")},
         status=255, stdout="", stderr=using() + "Unknown kind of external port: Telnet\n"),
    dict(name="port number and external_port_1 together", args=["{cfg}"],
         files={"test.cfg": config(extra_after="port number : 4000\nexternal_port_2 : bogus 1\n")},
         status=255, stdout="",
         stderr=using() + "Warning: external_port_1 already defined to be 'telnet 4000' by the line\n"
         "    'port number : 4000'; ignoring the line 'external_port_1 : telnet 0'\n"
         "Unknown kind of external port: bogus\n"),
    dict(name="global include file gets quotes", args=["{cfg}"],
         files={"test.cfg": config(drop={"name"}, extra_before="global include file : globals.h\n")},
         status=255, stdout="",
         stderr=using() + "Missing '\"' or '<' around global include file name; adding quotes.\n"
         + missing("name")),
    dict(name="unknown fd6 kind disables it", args=["{cfg}"],
         files={"test.cfg": config(drop={"time to clean up"}, extra_before="fd6 kind : pipe\n")},
         status=255, stdout="",
         stderr=using() + "Unknown port type for fd6 kind.  fd6 support disabled.\n"
         + missing("time to clean up")),
    dict(name="fd6 kind ignores case", args=["{cfg}"],
         files={"test.cfg": config(drop={"time to clean up"}, extra_before="fd6 kind : Telnet\n")},
         status=255, stdout="", stderr=using() + missing("time to clean up")),
    dict(name="array limit above 65535", args=["{cfg}"],
         files=dict(LIB, **{"test.cfg": config(replace={
             "maximum array size": "maximum array size : 70000"})}),
         status=255, stdout=FULL_RUN_OUT,
         stderr=("re", re.escape(using() + "Maximum array size can not exceed 65535") + loadable())),
    dict(name="bad mudlib directory in the configuration", args=["{cfg}"],
         files={"test.cfg": config(replace={"mudlib directory": "mudlib directory : nosuchdir"})},
         status=255, stdout=FULL_RUN_OUT,
         stderr=using() + "Bad mudlib directory: nosuchdir\n", log=None),
    dict(name="-m naming a missing directory fails before the log opens",
         args=["{cfg}", "-mnosuchdir"], files=dict(LIB, **{"test.cfg": config()}),
         status=255, stdout=FULL_RUN_OUT, stderr=using() + "Bad mudlib directory: nosuchdir\n",
         log=None),
    dict(name="-m replaces the configured directory", args=["-mother", "{cfg}"],
         files={"other/": None, "other/log/": None,
                "test.cfg": config(replace={"mudlib directory": "mudlib directory : nosuchdir"})},
         status=255, stdout=FULL_RUN_OUT, log_file="other/log/debug.log", log=("re", loadable())),
    dict(name="debug log that cannot be opened aborts", args=["{cfg}"],
         files={"lib/": None, "test.cfg": config()}, status=-6, stdout=FULL_RUN_OUT,
         stderr=using() + "log/debug.log: No such file or directory\n", log=None),
    dict(name="-D without text", args=["{cfg}", "-D"], files=dict(LIB, **{"test.cfg": config()}),
         status=255, stdout=FULL_RUN_OUT, stderr=using() + "Illegal flag syntax: -D\n", log=None),
    dict(name="full run stops at loading the master", args=["-y", "-DX=1", "{cfg}", "ignored"],
         files=dict(LIB, **{"test.cfg": config()}), status=255, stdout=FULL_RUN_OUT,
         stderr=("re", re.escape(using()) + loadable()), log=("re", loadable())),
]


def make_files(root, files, mode):
    for path, content in (files or {}).items():
        full = os.path.join(root, path)
        if path.endswith("/"):
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full) or root, exist_ok=True)
        data = content.encode() if isinstance(content, str) else content
        with open(full, "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(full, mode)


def matches(expected, actual):
    if isinstance(expected, tuple):
        return re.fullmatch(expected[1], actual, re.DOTALL) is not None
    return expected == actual


def run_case(driver, scratch, case):
    root = os.path.join(scratch, re.sub(r"[^A-Za-z0-9]+", "_", case["name"]))
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    make_files(root, case.get("files"), case.get("mode"))
    args = [a.replace("{cfg}", "test.cfg") for a in case["args"]]
    prefix = []
    if case.get("unprivileged") and os.geteuid() == 0:
        # root reads any file: run this case without the capabilities
        # that override file permissions
        prefix = ["setpriv", "--inh-caps=-dac_override,-dac_read_search",
                  "--bounding-set=-dac_override,-dac_read_search"]
    proc = subprocess.run(prefix + [driver] + args, cwd=root, capture_output=True, timeout=60)
    out = proc.stdout.decode(errors="replace")
    err = proc.stderr.decode(errors="replace")
    problems = []
    if proc.returncode != case["status"]:
        problems.append(f"exit status {proc.returncode}, expected {case['status']}")
    if "stdout" in case and not matches(case["stdout"], out):
        problems.append(f"stdout {out!r}, expected {case['stdout']!r}")
    if "stderr" in case and not matches(case["stderr"], err):
        problems.append(f"stderr {err!r}, expected {case['stderr']!r}")
    if "log" in case:
        log_path = os.path.join(root, case.get("log_file", "lib/log/debug.log"))
        if case["log"] is None:
            if os.path.exists(log_path):
                problems.append(f"debug log {log_path} exists")
        elif not os.path.exists(log_path):
            problems.append(f"no debug log at {log_path}")
        else:
            with open(log_path, "rb") as f:
                text = f.read().decode(errors="replace")
            if not matches(case["log"], text):
                problems.append(f"debug log {text!r}, expected {case['log']!r}")
    return problems


def main():
    driver = os.path.abspath(sys.argv[1])
    scratch = os.path.abspath(sys.argv[2])
    only = set(sys.argv[3:])
    os.makedirs(scratch, exist_ok=True)
    failed = 0
    ran = 0
    for case in CASES:
        if only and case["name"] not in only:
            continue
        if case.get("unprivileged") and os.geteuid() == 0 and not shutil.which("setpriv"):
            print(f"skip  {case['name']} (root reads any file, and setpriv is missing)")
            continue
        ran += 1
        problems = run_case(driver, scratch, case)
        if problems:
            failed += 1
            print(f"FAIL  {case['name']}")
            for p in problems:
                print(f"      {p}")
        else:
            print(f"ok    {case['name']}")
    print(f"{ran - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
