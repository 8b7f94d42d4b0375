#!/usr/bin/env python3
"""Runs end-to-end cases: REXX programs through the real korvid binary.

A case file (*.cases) holds any number of cases:

    === name-without-blanks
    args: -v {prog} a b      words of the command line (default: {prog})
    env: NAME=value          environment of the run (repeatable)
    status: 216              expected exit status (default 0)
    before: command          shell command run in the case's directory first
    after: command           shell command run afterwards; its standard output
                             is appended to korvid's before comparing
    valgrind: skip           never run this case under valgrind (it would
                             disturb valgrind itself)
    timeout: 30              seconds korvid is given before it is killed and the
                             case fails as a hang (ten times as many under
                             valgrind; without the line 300 in both)
    --- program              the REXX program, written to prog.rexx
    --- stdin                standard input of the run (default: empty)
    --- stdout               expected standard output (default: empty)
    --- stderr               expected standard error (default: empty)
    --- stderr re            the same, where {{...}} in a line is a regular expression
    --- stderr gd            only what gd and its image libraries report about a
                             damaged file ("GdName: GD Warning: ..." lines, gd's
                             libjpeg messages among them, and libpng's and
                             libtiff's warnings), any number of lines; the
                             section stays empty
    --- file NAME            a file written into the directory before the run
    --- end                  ends a section; without it, a section's trailing
                             blank lines (the gap before the next case) are dropped

Placeholders, replaced in every part: {prog} the program's absolute path,
{dir} the case's directory, {font} the TrueType test font, {korvid} and
{gdtool} the binaries, {root} the source tree, {q} a double quote.

With KORVID_VALGRIND=1 every run of korvid is made under valgrind's memcheck
with leak checking, and any report fails the case.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
HERE = os.path.dirname(os.path.abspath(__file__))


class Case:
    def __init__(self, name):
        self.name = name
        self.args = "{prog}"
        self.env = {}
        self.status = 0
        self.before = []
        self.after = []
        self.sections = {}  # name -> text
        self.files = {}
        self.stderr_re = False
        self.stderr_gd = False
        self.valgrind = True
        self.timeout = None


def parse(path):
    cases, case, section = [], None, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    def close_open_section():
        if section is None:
            return
        body = case.files[section[1]] if section[0] == "file" else case.sections[section[0]]
        while body and body[-1] == "":
            body.pop()

    for line in lines:
        if line.startswith("=== "):
            close_open_section()
            case = Case(line[4:].strip())
            if not re.fullmatch(r"[A-Za-z0-9_.-]+", case.name):
                raise SystemExit(f"{path}: case name {case.name!r} must be one word")
            cases.append(case)
            section = None
        elif case is None:
            continue
        elif line.startswith("--- "):
            words = line[4:].split(None, 1)
            kind = words[0]
            if kind != "end":
                close_open_section()
            if kind == "end":
                section = None
            elif kind == "file":
                section = ("file", words[1])
                case.files[words[1]] = []
            else:
                if kind == "stderr" and len(words) > 1 and words[1] == "re":
                    case.stderr_re = True
                if kind == "stderr" and len(words) > 1 and words[1] == "gd":
                    case.stderr_gd = True
                section = (kind, None)
                case.sections[kind] = []
        elif section is None:
            if not line.strip() or line.startswith("#"):
                continue
            if case.sections or case.files:
                raise SystemExit(f"{path}: case {case.name}: {line!r} after a section")
            key, _, value = line.partition(":")
            value = value.strip()
            if key == "args":
                case.args = value
            elif key == "env":
                name, _, val = value.partition("=")
                case.env[name] = val
            elif key == "status":
                case.status = int(value)
            elif key == "before":
                case.before.append(value)
            elif key == "after":
                case.after.append(value)
            elif key == "valgrind" and value == "skip":
                case.valgrind = False
            elif key == "timeout":
                case.timeout = int(value)
            else:
                raise SystemExit(f"{path}: case {case.name}: unknown line {line!r}")
        elif section[0] == "file":
            case.files[section[1]].append(line)
        else:
            case.sections[section[0]].append(line)
    close_open_section()
    return cases


def text_of(lines):
    return "".join(line + "\n" for line in lines) if lines else ""


def pattern(line):
    """A line whose {{...}} parts are regular expressions, the rest literal."""
    parts = re.split(r"\{\{(.*?)\}\}", line)
    return "".join(part if i % 2 else re.escape(part) for i, part in enumerate(parts))


# What gd and the libraries it reads with write about a damaged file: gd's
# messages, each on a line of its own after the name of the function that
# was running (korvid's error method); libpng's warnings, which libpng
# writes itself; and libtiff's, which name its function, or nothing (gd
# opens its files without a name).
GD_REPORT = re.compile(r"(Gd[A-Za-z0-9]+: GD (Warning|Error|Notice): |libpng warning: |"
                       r"(_?TIFF|ZIP|LZW|PackBits|Fax|OJPEG|JPEG|LZMA|ZSTD|Predictor|"
                       r"ThunderScan|NeXT|PixarLog|LogL|Lerc|WebP|Deflate)\w*: |: ).*")


def only_gd_reports(actual):
    stray = [line for line in actual.splitlines() if line and not GD_REPORT.fullmatch(line)]
    if not stray:
        return []
    return ["stderr holds more than gd's reports:", "\n".join(stray)]


def compare(label, expected, actual, as_regex):
    if not as_regex:
        if expected == actual:
            return []
        return [f"{label} differs", "--- expected", expected, "--- actual", actual]
    exp_lines, act_lines = expected.splitlines(), actual.splitlines()
    ok = len(exp_lines) == len(act_lines) and all(
        re.fullmatch(pattern(e), a) for e, a in zip(exp_lines, act_lines))
    if ok:
        return []
    return [f"{label} does not match", "--- expected (patterns)", expected, "--- actual", actual]


def run_case(case, korvid, gdtool, keep):
    work = tempfile.mkdtemp(prefix=f"korvid-{case.name}-")
    failures = run_in(case, work, korvid, gdtool)
    if failures:
        failures.append(f"(case directory kept: {work})")
    elif keep:
        print(f"(case directory kept: {work})")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return failures


def run_in(case, work, korvid, gdtool):
    prog = os.path.join(work, "prog.rexx")
    subst = {"{prog}": prog, "{dir}": work, "{font}": FONT, "{korvid}": korvid,
             "{gdtool}": gdtool or "gdtool-not-built", "{q}": '"',
             "{root}": os.path.dirname(os.path.dirname(HERE))}

    def fill(text):
        for key, value in subst.items():
            text = text.replace(key, value)
        return text

    failures = []
    if "program" in case.sections:
        with open(prog, "w", encoding="latin-1") as f:
            f.write(fill(text_of(case.sections["program"])))
    for name, lines in case.files.items():
        with open(os.path.join(work, name), "w", encoding="latin-1") as f:
            f.write(fill(text_of(lines)))
    env = dict(os.environ)
    env.pop("MOLVEN_DEBUG", None)
    # What libraries outside korvid keep (a sanitizer build reports leaks).
    env.setdefault("LSAN_OPTIONS", "print_suppressions=0:suppressions=" +
                   os.path.join(HERE, "..", "lsan.supp"))
    env.update({k: fill(v) for k, v in case.env.items()})
    for command in case.before:
        done = subprocess.run(fill(command), shell=True, cwd=work, env=env,
                              capture_output=True, timeout=120)
        if done.returncode != 0:
            return [f"before-command failed: {fill(command)}",
                    done.stdout.decode("latin-1"), done.stderr.decode("latin-1")]

    command = [korvid] + shlex.split(fill(case.args))
    vglog = os.path.join(work, "valgrind.log")
    if os.environ.get("KORVID_VALGRIND") == "1" and case.valgrind:
        # libjpeg-turbo's SIMD code reads what memcheck takes for
        # uninitialised memory; its plain code gives the same pixels.
        env["JSIMD_FORCENONE"] = "1"
        suppressions = os.path.join(HERE, "..", "valgrind.supp")
        command = ["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                   "--errors-for-leak-kinds=definite,indirect",
                   f"--suppressions={suppressions}", f"--log-file={vglog}"] + command
    stdin = fill(text_of(case.sections.get("stdin", []))).encode("latin-1")
    timeout = 300 if case.timeout is None else case.timeout
    if case.timeout is not None and command[0] == "valgrind":
        timeout *= 10
    try:
        done = subprocess.run(command, cwd=work, env=env, input=stdin,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return [f"korvid did not finish within {timeout} seconds (hang)"]
    stdout = done.stdout.decode("latin-1")
    stderr = done.stderr.decode("latin-1")
    for command_text in case.after:
        after = subprocess.run(fill(command_text), shell=True, cwd=work, env=env,
                               capture_output=True, timeout=120)
        stdout += after.stdout.decode("latin-1")
        if after.returncode != 0:
            failures.append(f"after-command failed: {fill(command_text)}\n"
                            + after.stderr.decode("latin-1"))

    if os.path.exists(vglog) and os.path.getsize(vglog) > 0:
        with open(vglog, encoding="latin-1") as f:
            failures += ["valgrind reported:", f.read()]
    if done.returncode != case.status:
        failures.append(f"exit status {done.returncode}, expected {case.status}")
    failures += compare("stdout", fill(text_of(case.sections.get("stdout", []))), stdout, False)
    if case.stderr_gd:
        failures += only_gd_reports(stderr)
    else:
        failures += compare("stderr", fill(text_of(case.sections.get("stderr", []))), stderr,
                            case.stderr_re)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvid", required=True)
    parser.add_argument("--gdtool")
    parser.add_argument("--keep", action="store_true", help="keep the case directories")
    parser.add_argument("file")
    parser.add_argument("names", nargs="*", help="cases to run (default: all)")
    args = parser.parse_args()

    cases = parse(args.file)
    if args.names:
        cases = [c for c in cases if c.name in args.names]
        missing = set(args.names) - {c.name for c in cases}
        if missing:
            raise SystemExit(f"no such case: {', '.join(sorted(missing))}")
    failed = 0
    for case in cases:
        failures = run_case(case, os.path.abspath(args.korvid),
                            args.gdtool and os.path.abspath(args.gdtool), args.keep)
        if failures:
            failed += 1
            print(f"FAIL {case.name}")
            print("\n".join(failures))
        else:
            print(f"ok   {case.name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
