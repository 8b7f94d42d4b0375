#!/usr/bin/env python3
"""The CGI example behind a real web server: lighttpd with mod_cgi.

Starts lighttpd on a free loopback port with examples/chart.cgi served two
ways (run by korvid, and by the plain regina command with the package's
library), fetches the chart over HTTP from both, and checks that each answer
is an image/png whose body is a valid PNG file (signature, chunks, CRCs, gd
reads it) holding exactly the bytes that GdImagePng writes for the same
query. lighttpd is stopped when the test ends, however it ends.

    web_test.py --korvid build/korvid --gdtool build/tests/gdtool \\
                [--regina regina --addon-dir build] SOURCE-DIR

Exit status 77 (skipped) when lighttpd is not installed (tools/setup
installs it).
"""

import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

QUERY = "values=3,7,2,9,0,5&title=Visitors+%26+more"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def png_problems(data):
    """What is wrong with data as a PNG file: [] when it is a valid one."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return ["no PNG signature"]
    pos, kinds = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            return ["a chunk cut short"]
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) & 0xffffffff != crc:
            return [f"chunk {kind!r} damaged"]
        kinds.append(kind)
        pos += 12 + length
    if kinds[:1] != [b"IHDR"] or kinds[-1:] != [b"IEND"] or b"IDAT" not in kinds:
        return [f"chunks {kinds}"]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--korvid", required=True)
    parser.add_argument("--gdtool", required=True)
    parser.add_argument("--regina")
    parser.add_argument("--addon-dir")
    parser.add_argument("source")
    args = parser.parse_args()
    args.korvid, args.gdtool = os.path.abspath(args.korvid), os.path.abspath(args.gdtool)
    example = os.path.join(os.path.abspath(args.source), "examples", "chart.cgi")

    lighttpd = shutil.which("lighttpd") or ("/usr/sbin/lighttpd"
                                             if os.path.exists("/usr/sbin/lighttpd") else None)
    if not lighttpd:
        print("lighttpd is not installed (tools/setup installs it): skipped")
        return 77

    work = tempfile.mkdtemp(prefix="korvid-web-")
    server = None
    try:
        www = os.path.join(work, "www")
        os.mkdir(www)
        shutil.copy(example, os.path.join(www, "chart.cgi"))
        ways = {"korvid": "/chart.cgi"}
        assign = f'".cgi" => "{args.korvid}"'
        if args.regina and args.addon_dir:
            shutil.copy(example, os.path.join(www, "chart.rexx"))
            ways["regina"] = "/chart.rexx"
            assign += f', ".rexx" => "{shutil.which(args.regina) or args.regina}"'
        port = free_port()
        conf = os.path.join(work, "lighttpd.conf")
        with open(conf, "w") as f:
            f.write(f'''server.modules = ("mod_cgi", "mod_setenv")
server.document-root = "{www}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{work}/error.log"
server.pid-file = "{work}/lighttpd.pid"
server.upload-dirs = ("{work}")
cgi.assign = ({assign})
setenv.add-environment = ("REGINA_ADDON_DIR" => "{os.path.abspath(args.addon_dir or '.')}")
''')
        server = subprocess.Popen([lighttpd, "-D", "-f", conf], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if server.poll() is not None or time.monotonic() > deadline:
                    print("lighttpd did not start:", server.stdout.read().decode(errors="replace"))
                    return 1

        # What GdImagePng writes for the same chart.
        reference = os.path.join(work, "reference.png")
        subprocess.run([args.korvid, example, reference], cwd=work, check=True,
                       env=dict(os.environ, QUERY_STRING=QUERY))
        with open(reference, "rb") as f:
            want = f.read()

        failures = []
        for way, path in ways.items():
            url = f"http://127.0.0.1:{port}{path}?{QUERY}"
            with urllib.request.urlopen(url, timeout=60) as answer:
                kind = answer.headers.get("Content-Type")
                body = answer.read()
            got = os.path.join(work, f"{way}.png")
            with open(got, "wb") as f:
                f.write(body)
            info = subprocess.run([args.gdtool, "info", got], capture_output=True, text=True)
            problems = png_problems(body)
            if kind != "image/png":
                problems.append(f"Content-Type {kind!r}")
            if info.returncode != 0:
                problems.append("gd cannot read it")
            if body != want:
                problems.append(f"{len(body)} bytes, not the {len(want)} that GdImagePng writes")
            print(f"{way}: {len(body)} bytes, {info.stdout.strip()}, "
                  + ("; ".join(problems) or "GdImagePng's bytes"))
            failures += problems
        if failures:
            with open(os.path.join(work, "error.log"), errors="replace") as f:
                print(f.read())
        return 1 if failures else 0
    finally:
        if server:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
