#!/usr/bin/env python3
"""The lines that load the package into plain Regina, as the README, the
reference and the example programs give them, run three ways:

- by plain regina with the library found (REGINA_ADDON_DIR names the
  build's directory): the functions are registered, nothing is printed;
- by plain regina with no library to be found: the program says on
  standard error that libkorvid.so cannot be loaded and exits with a
  status other than 0, before any function is called (so no call goes to
  the shell as a command);
- by korvid, where the functions are registered already: nothing happens.

Each example program of examples/ is also run whole by plain regina with
no library: it must stop the same way, and write no image.

    loader_test.py --regina REGINA --korvid KORVID --addon-dir DIR SOURCE_DIR
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# After the loading lines: are the functions there, and does a call of one
# get through (a shell command "GDIMAGECREATE" would print "sh: ...").
PROBE = """\
say RxFuncQuery('GdImageCreate') RxFuncQuery('GdImageDestroy')
call GdImageDestroy GdImageCreate(4, 4)
"""


def loader_lines(text, where):
    """The loading lines: from the RxFuncQuery guard to its closing "end"."""
    lines = text.split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith("if RxFuncQuery('GdLoadFuncs')")]
    if not starts:
        raise SystemExit(f"{where}: no loading lines (if RxFuncQuery('GdLoadFuncs') ...)")
    for i in range(starts[0], len(lines)):
        if lines[i] == "end":
            return "\n".join(lines[starts[0]:i + 1]) + "\n"
    raise SystemExit(f"{where}: the loading lines have no closing end")


def section_block(path, heading):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    match = re.search(rf"^{re.escape(heading)}\n.*?^```rexx\n(.*?)^```$", text, re.M | re.S)
    if not match:
        raise SystemExit(f"{path}: no rexx block under \"{heading}\"")
    return loader_lines(match.group(1), f"{path}, {heading}")


def run(command, cwd, env):
    return subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=120)


def check(failures, name, done, status_zero, stdout=None, stderr_has=None):
    problems = []
    if status_zero and done.returncode != 0:
        problems.append(f"exit status {done.returncode}, not 0")
    if not status_zero and done.returncode == 0:
        problems.append("exit status 0")
    if stdout is not None and done.stdout != stdout:
        problems.append(f"stdout {done.stdout!r}, not {stdout!r}")
    if stderr_has is None and done.stderr:
        problems.append(f"stderr {done.stderr!r}")
    if stderr_has is not None:
        lines = done.stderr.splitlines()
        if len(lines) != 1 or stderr_has not in lines[0]:
            problems.append(f"stderr {done.stderr!r}: not one line naming {stderr_has}")
    if problems:
        failures.append(f"{name}: " + "; ".join(problems))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--regina", required=True)
    parser.add_argument("--korvid", required=True)
    parser.add_argument("--addon-dir", required=True, help="the directory of libkorvid.so")
    parser.add_argument("source")
    args = parser.parse_args()
    args.source = os.path.abspath(args.source)

    snippets = {
        "README.md": section_block(os.path.join(args.source, "README.md"),
                                   "## Loading the package into plain Regina"),
        "docs/functions.md": section_block(os.path.join(args.source, "docs", "functions.md"),
                                           "### Loading the package into regina"),
    }
    examples = sorted(glob.glob(os.path.join(args.source, "examples", "*.rexx")))
    if not examples:
        raise SystemExit("no examples/*.rexx")
    for example in examples:
        with open(example, encoding="utf-8") as f:
            snippets[os.path.relpath(example, args.source)] = loader_lines(f.read(), example)

    work = tempfile.mkdtemp(prefix="korvid-loader-")
    empty = os.path.join(work, "no-library")
    os.mkdir(empty)
    base = {k: v for k, v in os.environ.items()
            if k not in ("MOLVEN_DEBUG", "LD_LIBRARY_PATH", "REGINA_ADDON_DIR")}
    found = dict(base, REGINA_ADDON_DIR=os.path.abspath(args.addon_dir))
    missing = dict(base, REGINA_ADDON_DIR=empty)

    # Without the build's directory, is there another libkorvid.so that
    # Regina would load (an installed package)? Then "not found" cannot be shown.
    probe = os.path.join(work, "probe.rexx")
    with open(probe, "w") as f:
        f.write("say RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs')\n")
    elsewhere = run([args.regina, probe], work, missing).stdout.strip() == "0"
    if elsewhere:
        print("a libkorvid.so outside the build is installed where Regina finds it: "
              "the cases without a library are skipped")

    failures = []
    try:
        for name, snippet in snippets.items():
            program = os.path.join(work, "loader.rexx")
            with open(program, "w", encoding="utf-8") as f:
                f.write(snippet + PROBE)
            check(failures, f"{name}, library found",
                  run([args.regina, program], work, found), True, stdout="0 0\n")
            check(failures, f"{name}, under korvid",
                  run([os.path.abspath(args.korvid), program], work, base), True, stdout="0 0\n")
            if not elsewhere:
                check(failures, f"{name}, no library",
                      run([args.regina, program], work, missing), False, stdout="",
                      stderr_has="libkorvid.so")

        if not elsewhere:
            for example in examples:
                out = os.path.join(work, os.path.basename(example) + ".png")
                done = run([args.regina, example, out], os.path.dirname(example), missing)
                name = f"{os.path.relpath(example, args.source)} run whole, no library"
                check(failures, name, done, False, stdout="", stderr_has="libkorvid.so")
                if os.path.exists(out):
                    failures.append(f"{name}: it wrote {out}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(snippets)} sets of loading lines, {len(examples)} examples: "
          f"{len(failures)} failures")
    if failures:
        sys.exit(1)
    if elsewhere:
        sys.exit(SKIP)


if __name__ == "__main__":
    main()
