#!/usr/bin/env python3
"""Runs the REXX examples of the function reference through korvid.

Every fenced block of docs/functions.md whose info string is "rexx" is one
example: a whole REXX program. It is run by korvid in a new empty directory
and must end with exit status 0. What it writes must equal the blocks that
follow it, before the next example or heading:

    ```text stdout      what the example writes on standard output
    ```text stderr      what it writes on standard error
    ```text stdout hex  the bytes it writes on standard output, in hex
                        (for an example that writes an image there)

An example without such a block must write nothing on that stream, so the
reference shows everything that its examples print.

With KORVID_VALGRIND=1 every example runs under valgrind's memcheck, and
any report fails it.

    docs_examples.py --korvid build/korvid docs/functions.md [--keep]

With --regina, the examples run through the plain regina command instead,
with the package's library loaded from the directory --addon-dir: the
loading lines of the reference go in front of each example's first line (on
that line, so that line numbers stay as shown).

    docs_examples.py --regina regina --addon-dir build docs/functions.md
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

LOADER = ("if RxFuncQuery('GdLoadFuncs') then do; "
          "if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do; "
          "call lineout 'stderr', 'cannot load libkorvid.so'; exit 1; end; "
          "call GdLoadFuncs; end; ")

HERE = os.path.dirname(os.path.abspath(__file__))


class Example:
    def __init__(self, line, heading, program):
        self.line = line
        self.heading = heading
        self.program = program
        self.stdout = b""
        self.stderr = b""


def parse(path):
    examples, heading, current = [], "(top)", None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^```(.*)$", line)
        if line.startswith("#"):
            heading, current = line.lstrip("#").strip(), None
        elif fence:
            start = i + 1
            info = fence.group(1).split()
            body = []
            i += 1
            while i < len(lines) and lines[i] != "```":
                body.append(lines[i])
                i += 1
            if i == len(lines):
                raise SystemExit(f"{path}: unclosed fence")
            text = "".join(b + "\n" for b in body)
            if info == ["rexx"]:
                current = Example(start, heading, text)
                examples.append(current)
            elif info[:1] == ["text"] and info[1:] in (["stdout"], ["stderr"], ["stdout", "hex"]):
                if current is None:
                    raise SystemExit(f"{path}: {heading}: a {info[1]} block without an example")
                if info[2:] == ["hex"]:
                    try:
                        current.stdout = bytes.fromhex(text)
                    except ValueError:
                        raise SystemExit(f"{path}:{start}: not hex digits")
                else:
                    setattr(current, info[1], text.encode("utf-8"))
        i += 1
    return examples


def show(data):
    """Bytes as the reference shows them: text, or hex when they are not text."""
    try:
        text = data.decode("utf-8")
        if "\0" not in text:
            return text.rstrip("\n")
    except UnicodeDecodeError:
        pass
    return data.hex(" ")


def run(example, args):
    work = tempfile.mkdtemp(prefix="kvdocs-")
    prog = os.path.join(work, "example.rexx")
    with open(prog, "w", encoding="utf-8") as f:
        f.write((LOADER if args.regina else "") + example.program)
    env = dict(os.environ)
    env.pop("MOLVEN_DEBUG", None)
    # What libraries outside korvid keep (a sanitizer build reports leaks).
    env.setdefault("LSAN_OPTIONS", "print_suppressions=0:suppressions=" +
                   os.path.join(HERE, "lsan.supp"))
    if args.regina:
        env["REGINA_ADDON_DIR"] = os.path.abspath(args.addon_dir)
        command = [args.regina, prog]
    else:
        command = [os.path.abspath(args.korvid), prog]
    vglog = os.path.join(work, "valgrind.log")
    if os.environ.get("KORVID_VALGRIND") == "1":
        command = ["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                   "--errors-for-leak-kinds=definite,indirect",
                   f"--suppressions={os.path.join(HERE, 'valgrind.supp')}",
                   f"--log-file={vglog}"] + command
    try:
        done = subprocess.run(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return ["did not finish within 300 seconds"], work
    failures = []
    if os.path.exists(vglog) and os.path.getsize(vglog) > 0:
        with open(vglog, encoding="latin-1") as f:
            failures += ["valgrind reported:", f.read()]
    if done.returncode != 0:
        failures.append(f"exit status {done.returncode}")
    for name, expected in (("stdout", example.stdout), ("stderr", example.stderr)):
        actual = getattr(done, name)
        if actual != expected:
            failures += [f"{name} differs", "--- expected", show(expected), "--- actual", show(actual)]
    if not args.keep and not failures:
        shutil.rmtree(work, ignore_errors=True)
    return failures, work


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    how = parser.add_mutually_exclusive_group(required=True)
    how.add_argument("--korvid", help="the korvid command")
    how.add_argument("--regina", help="the plain regina command")
    parser.add_argument("--addon-dir", help="where libkorvid.so is, with --regina")
    parser.add_argument("--keep", action="store_true", help="keep the example directories")
    parser.add_argument("reference")
    args = parser.parse_args()
    if args.regina and not args.addon_dir:
        parser.error("--regina needs --addon-dir")
    examples = parse(args.reference)
    if not examples:
        raise SystemExit(f"{args.reference}: no REXX examples found")
    passed = failed = 0
    for example in examples:
        failures, work = run(example, args)
        if failures:
            failed += 1
            print(f"FAIL {args.reference}:{example.line}: the example under "
                  f"\"{example.heading}\" (directory kept: {work})")
            print("--- program")
            print(example.program.rstrip("\n"))
            print("\n".join(failures))
        else:
            passed += 1
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
