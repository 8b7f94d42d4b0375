#!/usr/bin/env python3
"""korvid-fcgi behind a real web server, and faced with a raw FastCGI client.

    fcgi_test.py --server lighttpd|nginx --fcgi build/korvid-fcgi \\
                 --korvid build/korvid --gdtool build/tests/gdtool SOURCE-DIR

Two korvid-fcgi servers, on free loopback ports or sockets in a new
directory: one with two workers for the programs named *.cgi (and *.txt,
which it must refuse), one with a single worker for *.rexx, so that a
request and the next one meet the same worker. lighttpd starts both itself
(mod_fastcgi's bin-path, on Unix sockets); nginx passes requests to both,
started here with --listen on TCP ports. Then, over HTTP:

  - examples/chart.cgi answers with exactly the bytes GdImagePng writes;
  - what a program writes comes through byte for byte, its standard error
    goes to the web server's error log;
  - a table of isolation cases: a request that leaves something behind
    (images, trace settings, dropped functions, a directory, a variable,
    a queued line...), then one that looks for it and finds nothing;
  - a table of faults (a syntax error, error 40, exit, a loop past the time
    limit, kill -9 of a worker, and FastCGI streams from a raw client that
    are cut short, oversized, unknown or abandoned): each gets its answer,
    and after each the server still answers the chart correctly;
  - what may run (403 for the rest) and who may connect.

Every server is stopped when the test ends, however it ends. Exit status 77
(skipped) when the web server is not installed (tools/setup installs it).
"""

import argparse
import os
import re
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

QUERY = "values=3,7,2,9,0,5&title=Visitors+%26+more"
TIMEOUT = 3  # the servers' --timeout, in seconds
WAIT = 60    # the generous limit of every wait


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(ready, what):
    deadline = time.monotonic() + WAIT
    while not ready():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {WAIT} s")
        time.sleep(0.05)


# -- a small FastCGI client ---------------------------------------------------

BEGIN, PARAMS, STDIN, STDOUT, STDERR, END = 1, 4, 5, 6, 7, 3


def record(kind, content, version=1, request=1):
    return struct.pack(">BBHHBx", version, kind, request, len(content), 0) + content


def pair(name, value):
    def length(n):
        return bytes([n]) if n < 128 else struct.pack(">I", n | 0x80000000)
    return length(len(name)) + length(len(value)) + name + value


def request_bytes(params, body=b""):
    encoded = b"".join(pair(k.encode(), v.encode()) for k, v in params.items())
    data = record(BEGIN, struct.pack(">HB5x", 1, 0)) + record(PARAMS, encoded) + record(PARAMS, b"")
    return data + (record(STDIN, body) if body else b"") + record(STDIN, b"")


def connect(address):
    if isinstance(address, str):
        s = socket.socket(socket.AF_UNIX)
        s.connect(address)
    else:
        s = socket.create_connection(address)
    s.settimeout(WAIT)
    return s


def read_all(s):
    """Everything until the server closes; None when it does not."""
    data = b""
    while True:
        try:
            chunk = s.recv(65536)
        except ConnectionResetError:
            return data
        except socket.timeout:
            return None
        if not chunk:
            return data
        data += chunk


def fastcgi(address, params, body=b""):
    """One request; (stdout, stderr, ended) from the server's records."""
    with connect(address) as s:
        try:
            s.sendall(request_bytes(params, body))
        except (BrokenPipeError, ConnectionResetError):
            pass
        data = read_all(s) or b""
    out, err, ended = b"", b"", False
    while len(data) >= 8:
        _, kind, _, length, padding = struct.unpack(">BBHHB", data[:7])
        content, data = data[8:8 + length], data[8 + length + padding:]
        out += content if kind == STDOUT else b""
        err += content if kind == STDERR else b""
        ended = ended or kind == END
    return out, err, ended


# -- the web servers ----------------------------------------------------------

class Setup:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.www = os.path.join(work, "www")
        self.port = free_port()
        self.processes = []
        self.korvid_log = os.path.join(work, "korvid-fcgi.log")
        self.error_log = os.path.join(work, "error.log")

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def fcgi_command(self, workers, extra=()):
        return [self.args.fcgi, "--workers", str(workers), "--timeout", str(TIMEOUT), *extra]

    def start(self, command, log):
        out = open(log, "ab")
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        out.close()
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=WAIT)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False


class Lighttpd(Setup):
    """lighttpd spawns both korvid-fcgi servers, each on a Unix socket."""

    def launch(self):
        binary = shutil.which("lighttpd") or "/usr/sbin/lighttpd"
        sockets = [os.path.join(self.work, name) for name in ("two.sock", "one.sock")]
        # lighttpd numbers the sockets of the servers it starts.
        self.two, self.one = (f"{path}-0" for path in sockets)
        two = " ".join(self.fcgi_command(2, ["--root", self.www]))
        one = " ".join(self.fcgi_command(1))
        conf = os.path.join(self.work, "lighttpd.conf")
        with open(conf, "w") as f:
            f.write(f'''server.modules = ("mod_fastcgi")
server.document-root = "{self.www}"
server.bind = "127.0.0.1"
server.port = {self.port}
server.errorlog = "{self.error_log}"
server.upload-dirs = ("{self.work}")
fastcgi.map-extensions = (".txt" => ".cgi")
fastcgi.server = (
    ".cgi" => (("socket" => "{sockets[0]}", "bin-path" => "{two}", "max-procs" => 1)),
    ".rexx" => (("socket" => "{sockets[1]}", "bin-path" => "{one}", "max-procs" => 1)),
)
''')
        # lighttpd hands its spawned servers its own standard error.
        self.start([binary, "-D", "-f", conf], self.korvid_log)
        wait_until(self.listening, "lighttpd listening")


class Nginx(Setup):
    """nginx passes requests to both korvid-fcgi servers on TCP ports."""

    def launch(self):
        binary = shutil.which("nginx") or "/usr/sbin/nginx"
        os.mkdir(os.path.join(self.work, "logs"))  # where nginx looks before its configuration
        self.two, self.one = ("127.0.0.1", free_port()), ("127.0.0.1", free_port())
        for workers, address, extra in ((2, self.two, ["--root", self.www]), (1, self.one, [])):
            self.start(self.fcgi_command(workers, ["--listen", f"127.0.0.1:{address[1]}", *extra]),
                       self.korvid_log)
        for address in (self.two, self.one):
            wait_until(lambda: self.accepts(address), f"korvid-fcgi on {address}")
        params = "\n".join(f"        fastcgi_param {name} {value};" for name, value in (
            ("SCRIPT_FILENAME", "$document_root$fastcgi_script_name"),
            ("QUERY_STRING", "$query_string"), ("REQUEST_METHOD", "$request_method"),
            ("CONTENT_TYPE", "$content_type"), ("CONTENT_LENGTH", "$content_length"),
            ("SCRIPT_NAME", "$fastcgi_script_name"), ("REQUEST_URI", "$request_uri"),
            ("SERVER_PROTOCOL", "$server_protocol"), ("GATEWAY_INTERFACE", "CGI/1.1"),
            ("REMOTE_ADDR", "$remote_addr"), ("SERVER_PORT", "$server_port")))
        temp = "\n".join(f"    {kind}_temp_path {self.work}/{kind};"
                         for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        conf = os.path.join(self.work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f'''daemon off;
worker_processes 1;
pid {self.work}/nginx.pid;
error_log {self.error_log} info;
events {{ worker_connections 256; }}
http {{
    access_log off;
{temp}
    server {{
        listen 127.0.0.1:{self.port};
        root {self.www};
        location ~ \\.(cgi|txt)$ {{
            fastcgi_pass 127.0.0.1:{self.two[1]};
{params}
        }}
        location ~ \\.rexx$ {{
            fastcgi_pass 127.0.0.1:{self.one[1]};
{params}
        }}
    }}
}}
''')
        self.start([binary, "-p", self.work, "-c", conf], os.path.join(self.work, "nginx.out"))
        wait_until(self.listening, "nginx listening")

    @staticmethod
    def accepts(address):
        try:
            connect(address).close()
            return True
        except OSError:
            return False


# -- the programs -------------------------------------------------------------

TEXT = "say 'Content-Type: text/plain'; say\n"

PROGRAMS = {
    # A request's state, one line a check (query: handles=a,b,c).
    "probe.rexx": TEXT + r"""
parse value value('QUERY_STRING', , 'ENVIRONMENT') with 'handles=' handles '&'
alive = ''
do while handles <> ''
    parse var handles h ',' handles
    alive = alive Alive(h)
end
say 'images' strip(alive)
say 'debug' GdVariable('DEBUG') GdVariable('DEBUGFILE')
say 'directory' directory()
say 'variable' value('KORVID_LEFT', , 'ENVIRONMENT') 'query' value('QUERY_STRING', , 'ENVIRONMENT')
say 'queued' queued()
say 'body' charin(, , 100)
x.0 = 2; x.1 = 1; x.2 = 2; y.0 = 2; y.1 = 1; y.2 = 3
im = GdImageCreate(4, 4)
ink = GdImageColorAllocate(im, 0, 0, 0)
call GdImagePolygon im, 'x.', 'y.', ink
call GdImageDestroy im
say 'functions' (im <> '')
exit 0
Alive: procedure
    signal on syntax name Dead
    return GdImageGetWidth(arg(1))
Dead:
    return 'gone'
""",
    "images.rexx": TEXT + """
a = GdImageCreate(10, 10); b = GdImageCreate(3, 3); c = GdImageCreateTrueColor(5, 5)
call GdImageSetBrush a, b
call GdImageSetTile c, b
call charout , a || ',' || b || ',' || c
""",
    "trace.rexx": TEXT + "call GdVariable 'DEBUG', 7; call GdVariable 'DEBUGFILE', 'trace.txt'\n",
    "drop.rexx": TEXT + "call GdDropFuncs\n",
    "rxdrop.rexx": TEXT + "call RxFuncDrop 'GdImageCreate'; call RxFuncDrop 'GdImagePolygon'\n",
    "directory.rexx": TEXT + "call directory '/'\n",
    "variable.rexx": TEXT + "call value 'KORVID_LEFT', 'here', 'ENVIRONMENT'\n",
    "queue.rexx": TEXT + "queue 'secret'; push 'more'\n",
    "single.rexx": TEXT + "options SINGLE_INTERPRETER\n",
    "body.rexx": TEXT + "say linein()\n",
    "exit.rexx": TEXT + "say 'leaving'\nexit 3\nsay 'never'\n",
    # Faults, each on the server of two workers.
    "syntax.cgi": "say 'Content-Type: text/plain'; say\nsay 'unclosed\n",
    "error40.cgi": "x = 1\nim = GdImageCreate('wide', 2)\n",
    "loop.cgi": "do forever; nop; end\n",
    "binary.cgi": "call charout , 'Content-Type: application/octet-stream' || '0d0a0d0a'x\n"
                  "call charout , '00ff0d0a1a'x\ncall lineout , '00'x\nsay '01'x\n"
                  "call lineout 'stderr', 'to the error log'\n",
    "empty.cgi": "",
    "comments.cgi": "#!/usr/bin/env korvid\n/* nothing /* but */ comments */ -- here\n",
    "secret.txt": "say 'Content-Type: text/plain'; say; say 'ran'\n",
}

# Isolation: the request that leaves something, its query and body, and what
# the probe that follows must say (lines that start so).
ISOLATION = [
    ("images.rexx", "", b"", "images gone gone gone"),
    ("trace.rexx", "", b"", "debug 0 stderr"),
    ("drop.rexx", "", b"", "functions 1"),
    ("rxdrop.rexx", "", b"", "functions 1"),
    ("directory.rexx", "", b"", "directory {www}"),
    ("variable.rexx", "from=dirty", b"", "variable  query handles="),
    ("queue.rexx", "", b"", "queued 0"),
    ("single.rexx", "", b"", "functions 1"),
    ("body.rexx", "", b"first line\nsecond line\n", "body "),
]


class Test:
    def __init__(self, setup):
        self.setup = setup
        self.failures = []

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.failures.append(what)

    def get(self, path, body=None):
        """(status, content type, body) of an HTTP request."""
        try:
            with urllib.request.urlopen(self.setup.url(path), data=body, timeout=WAIT) as answer:
                return answer.status, answer.headers.get("Content-Type"), answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers.get("Content-Type"), error.read()

    def logs(self):
        text = ""
        for log in (self.setup.korvid_log, self.setup.error_log):
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    text += f.read()
        return text

    def killed(self):
        return len(re.findall(r"was killed by signal", self.logs()))

    def chart_answers(self, want, what):
        status, kind, body = self.get(f"chart.cgi?{QUERY}")
        self.check(status == 200 and kind == "image/png" and body == want,
                   f"{what}: then the chart is GdImagePng's file ({status}, {kind}, {len(body)} bytes)")

    # -- the cases ------------------------------------------------------------

    def chart(self, want):
        status, kind, body = self.get(f"chart.cgi?{QUERY}")
        self.check(status == 200 and kind == "image/png", f"chart: 200 image/png ({status} {kind})")
        self.check(body == want, f"chart: the {len(want)} bytes that GdImagePng writes ({len(body)})")
        status, kind, body = self.get("binary.cgi")
        self.check(body == b"\x00\xff\r\n\x1a" + b"\x00\n" + b"\x01\n",
                   f"charout, lineout and say: every byte unchanged ({body!r})")
        wait_until(lambda: "to the error log" in self.logs(), "standard error in the error log")
        self.check(True, "standard error: in the web server's error log")

    def isolation(self):
        www = self.setup.www
        for dirty, query, body, want in ISOLATION:
            status, _, left = self.get(f"{dirty}?{query}", body or None)
            handles = left.decode(errors="replace").strip() if dirty == "images.rexx" else ""
            status2, _, probe = self.get(f"probe.rexx?handles={handles}")
            lines = probe.decode(errors="replace").splitlines()
            want = want.format(www=os.path.realpath(www))
            self.check(status == 200 and status2 == 200 and want in lines,
                       f"isolation after {dirty}: the next request sees {want!r} ({lines})")
        trace = os.path.join(www, "trace.txt")
        size = os.path.getsize(trace) if os.path.exists(trace) else -1
        self.get("probe.rexx")
        self.check(os.path.exists(trace) and os.path.getsize(trace) == size,
                   "isolation: the trace file of an earlier request gets no more lines")
        self.check(self.killed() == 0, "isolation: no worker ended on the way")

    def faults(self, want):
        www = self.setup.www
        status, _, _ = self.get("syntax.cgi")
        self.check(status == 500, f"syntax error: 500 ({status})")
        wait_until(lambda: f'Error 6 running "{www}/syntax.cgi", line 2' in self.logs(),
                   "the syntax error in the error log")
        status, _, _ = self.get("error40.cgi")
        self.check(status == 500, f"error 40: 500 ({status})")
        wait_until(lambda: f'Error 40 running "{www}/error40.cgi", line 2: Incorrect call to routine'
                   in self.logs(), "error 40 with program and line in the error log")
        status, _, body = self.get("exit.rexx")
        self.check(status == 200 and body == b"leaving\n", f"exit: ends the request ({status} {body!r})")
        for program in ("empty.cgi", "comments.cgi"):
            status, _, _ = self.get(program)
            self.check(status in (200, 500, 502), f"{program}: answered ({status})")
        self.chart_answers(want, "program faults")
        self.check(self.killed() == 0, "program faults: no worker ended")

        # A loop past the time limit: 504, while the other worker serves.
        answers = {}
        loop = threading.Thread(target=lambda: answers.update(loop=self.get("loop.cgi")))
        loop.start()
        time.sleep(0.5)
        self.chart_answers(want, "while a program loops")
        looping = loop.is_alive()
        loop.join(WAIT)
        status = answers.get("loop", (None,))[0]
        self.check(status in (500, 504), f"loop past --timeout: {status}")
        self.check(looping, "loop: the other worker answered while it ran")
        wait_until(lambda: "loop.cgi: stopped after" in self.logs(), "the stopped loop in the log")
        self.chart_answers(want, "after the loop")

        # kill -9 of a worker: it is replaced.
        workers = self.workers()
        os.kill(workers[0], signal.SIGKILL)
        wait_until(lambda: self.killed() == 1, "the killed worker in the master's log")
        wait_until(lambda: len(self.workers()) == 2, "a worker in the killed one's place")
        self.chart_answers(want, "kill -9 of a worker")

    def workers(self):
        """The workers of this test's server of two (the one with --root
        and this test's directory): its processes whose parent is one of
        them, the master."""
        parents = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    words = f.read().split(b"\0")
                with open(f"/proc/{pid}/stat") as f:
                    parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            if words[0] != self.setup.args.fcgi.encode() or self.setup.www.encode() not in words:
                del parents[int(pid)]
        return sorted(pid for pid, parent in parents.items() if parent in parents)

    def raw(self, want):
        """Streams no web server sends, straight to the server of two."""
        address = self.setup.two
        chart = {"SCRIPT_FILENAME": os.path.join(self.setup.www, "chart.cgi"), "QUERY_STRING": QUERY}
        whole = request_bytes(chart)
        begin = record(BEGIN, struct.pack(">HB5x", 1, 0))
        cases = [
            ("a record header cut short", whole[:3]),
            ("a parameters record cut short", begin + struct.pack(">BBHHBx", 1, PARAMS, 1, 65535, 0)
             + b"\x0f" * 1000),
            ("a parameter a gigabyte long", begin + record(PARAMS, struct.pack(">IB", 0xc0000000, 1))),
            ("a record of no known type", record(99, b"x" * 100) + whole),
            ("a protocol version of its own", record(BEGIN, struct.pack(">HB5x", 1, 0), version=9)),
            ("a role of its own", record(BEGIN, struct.pack(">HB5x", 77, 0)) + whole[16:]),
            ("an HTTP request", b"GET /chart.cgi HTTP/1.0\r\n\r\n"),
            ("a request whose client leaves before the answer", whole),
        ]
        for what, data in cases:
            with connect(address) as s:
                s.sendall(data)
                s.shutdown(socket.SHUT_WR)
                if what.startswith("a request whose"):
                    continue
                read_all(s)
            self.chart_answers(want, what)
        self.check(self.killed() == 1, "raw streams: no worker ended (but the one killed)")
        # The connection that sends nothing is closed after the time limit.
        with connect(address) as s:
            self.check(read_all(s) == b"", "a connection that sends nothing: closed")
        out, _, ended = fastcgi(address, chart)
        self.check(ended and out.endswith(want), "a raw request of the chart: GdImagePng's bytes")

    def access(self):
        www, address = self.setup.www, self.setup.two
        os.mkdir(os.path.join(www, "folder.cgi"))
        outside = os.path.join(self.setup.work, "outside")
        os.mkdir(outside)
        shutil.copy(os.path.join(www, "exit.rexx"), os.path.join(outside, "away.cgi"))
        os.symlink(os.path.join(outside, "away.cgi"), os.path.join(www, "link.cgi"))
        status, _, _ = self.get("secret.txt")
        self.check(status == 403, f"an extension not served: 403 ({status})")
        for name, why in (("secret.txt", "not named with an extension"),
                          ("folder.cgi", "not a regular file"),
                          ("link.cgi", "outside " + os.path.realpath(www)),
                          ("missing.cgi", "cannot be found"),
                          ("../outside/away.cgi", "outside ")):
            out, err, _ = fastcgi(address, {"SCRIPT_FILENAME": os.path.join(www, name)})
            self.check(out.startswith(b"Status: 403") and why.encode() in err,
                       f"{name}: 403, '{why}' ({out[:20]!r} {err!r})")
        out, err, _ = fastcgi(address, {})
        self.check(out.startswith(b"Status: 403"), f"no SCRIPT_FILENAME: 403 ({out[:20]!r})")


def allow_and_modes(args, work):
    """--allow refuses the peers it does not list; --socket-mode."""
    failures = []
    port = free_port()
    log = os.path.join(work, "allow.log")
    sock = os.path.join(work, "mode.sock")
    with open(log, "wb") as out:
        servers = [subprocess.Popen([args.fcgi, "--workers", "1", "--listen", f"127.0.0.1:{port}",
                                     "--allow", "10.9.8.7,192.0.2.0/24"], stdout=out, stderr=out),
                   subprocess.Popen([args.fcgi, "--workers", "1", "--listen", sock,
                                     "--socket-mode", "0604"], stdout=out, stderr=out)]
    try:
        wait_until(lambda: os.path.exists(sock) and Nginx.accepts(("127.0.0.1", port)),
                   "the servers of --allow and --socket-mode")
        out, _, _ = fastcgi(("127.0.0.1", port), {"SCRIPT_FILENAME": "/x.rexx"})
        wait_until(lambda: "refused a connection from 127.0.0.1" in open(log).read(),
                   "the refusal in the log")
        ok = out == b""
        print(("ok    " if ok else "FAIL  ") + f"--allow: a peer not listed is closed unread ({out!r})")
        failures += [] if ok else ["--allow"]
        mode = stat.S_IMODE(os.stat(sock).st_mode)
        ok = mode == 0o604
        print(("ok    " if ok else "FAIL  ") + f"--socket-mode 0604: the socket's mode ({oct(mode)})")
        failures += [] if ok else ["--socket-mode"]
    finally:
        for server in servers:
            server.terminate()
            server.wait(timeout=WAIT)
    ok = not os.path.exists(sock)
    print(("ok    " if ok else "FAIL  ") + "the socket made is removed at the end")
    failures += [] if ok else ["socket removed"]
    return failures + stopped_in_flight(args, work) + spawned(args, work)


def stopped_in_flight(args, work):
    """SIGTERM to the master while a request runs: the request is answered
    whole, then the server ends. The program sends the signal itself (to
    its worker's parent), so nothing here depends on timing."""
    sock = os.path.join(work, "stopping.sock")
    program = os.path.join(work, "stop.rexx")
    with open(program, "w") as f:
        f.write(TEXT + "address system 'w=$(cut -d\" \" -f4 /proc/$PPID/stat); "
                "kill -TERM $(cut -d\" \" -f4 /proc/$w/stat)'\n"
                "address system 'sleep 1'\nsay 'finished'\n")
    server = subprocess.Popen([args.fcgi, "--workers", "2", "--listen", sock],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: os.path.exists(sock) and Nginx.accepts(sock), "the server to stop")
        out, _, ended = fastcgi(sock, {"SCRIPT_FILENAME": program})
        server.wait(timeout=WAIT)
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
    ok = ended and out.endswith(b"\n\nfinished\n") and server.returncode == 0
    print(("ok    " if ok else "FAIL  ") + f"SIGTERM: the request in flight is answered, then the "
          f"server ends ({out!r}, {server.returncode})")
    return [] if ok else ["SIGTERM"]


def spawned(args, work):
    """Started by spawn-fcgi, which hands it the listening socket on
    descriptor 0, as a web server does."""
    spawner = shutil.which("spawn-fcgi")
    if not spawner:
        print("skip  spawn-fcgi is not installed (tools/setup installs it)")
        return []
    sock = os.path.join(work, "spawned.sock")
    program = os.path.join(work, "hello.rexx")
    with open(program, "w") as f:
        f.write(TEXT + "say 'hello' value('QUERY_STRING', , 'ENVIRONMENT')\n")
    # The one program of --program runs whatever the request names.
    server = subprocess.Popen([spawner, "-n", "-s", sock, "--", args.fcgi, "--workers", "1",
                               "--program", program],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: os.path.exists(sock) and Nginx.accepts(sock), "spawn-fcgi's socket")
        out, _, _ = fastcgi(sock, {"SCRIPT_FILENAME": "/etc/passwd", "QUERY_STRING": "from=spawn-fcgi"})
    finally:
        server.terminate()
        server.wait(timeout=WAIT)
    ok = out.endswith(b"\n\nhello from=spawn-fcgi\n")
    print(("ok    " if ok else "FAIL  ") + f"spawned by spawn-fcgi, --program: answers ({out!r})")
    return [] if ok else ["spawn-fcgi"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", choices=("lighttpd", "nginx"), required=True)
    parser.add_argument("--fcgi", required=True)
    parser.add_argument("--korvid", required=True)
    parser.add_argument("--gdtool", required=True)
    parser.add_argument("source")
    args = parser.parse_args()
    args.fcgi, args.korvid = os.path.abspath(args.fcgi), os.path.abspath(args.korvid)
    if not (shutil.which(args.server) or os.path.exists(f"/usr/sbin/{args.server}")):
        print(f"{args.server} is not installed (tools/setup installs it): skipped")
        return 77

    work = tempfile.mkdtemp(prefix="korvid-fcgi-")
    setup = (Lighttpd if args.server == "lighttpd" else Nginx)(args, work)
    try:
        os.mkdir(setup.www)
        example = os.path.join(os.path.abspath(args.source), "examples", "chart.cgi")
        shutil.copy(example, os.path.join(setup.www, "chart.cgi"))
        for name, text in PROGRAMS.items():
            with open(os.path.join(setup.www, name), "w") as f:
                f.write(text)
        reference = os.path.join(work, "reference.png")
        subprocess.run([args.korvid, example, reference], cwd=work, check=True,
                       env=dict(os.environ, QUERY_STRING=QUERY))
        with open(reference, "rb") as f:
            want = f.read()
        setup.launch()
        test = Test(setup)
        test.chart(want)
        test.isolation()
        test.faults(want)
        test.raw(want)
        test.access()
        failures = test.failures + allow_and_modes(args, work)
        if failures:
            print(test.logs()[-6000:])
        return 1 if failures else 0
    finally:
        setup.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
