#!/usr/bin/env python3
"""The README from the top, in a fresh clone: its first command,
tools/run-example, must leave a build from which the later sections work.

The tree is cloned into a temporary directory (with the uncommitted changes
of tracked files applied, so that the tree is tested as it would be
committed; untracked files stay out, as they would from a real clone), and
there:

- tools/run-example draws build/hello.png;
- "Loading the package into plain Regina": the README's loader snippet in
  front of the README's first example, run with the README's own command
  line from the top of the tree, draws what build/korvid draws;
- "Installing": cmake --install into a temporary prefix installs the
  command, the library and the copyright file, and cpack makes a Debian
  package that holds them.

The bundled gd comes from the cache given (it is built once per machine),
so the clone does not build gd again.

    fresh_clone_test.py SOURCE_DIR GD_CACHE
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def run(command, cwd, env, timeout=900):
    shown = command if isinstance(command, str) else " ".join(command)
    try:
        done = subprocess.run(command, cwd=cwd, env=env, shell=isinstance(command, str),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise SystemExit(f"did not finish within {timeout} seconds: {shown}")
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}) in {cwd}: {shown}\n"
                         f"{done.stdout}{done.stderr}")
    return done


def is_png(path):
    with open(path, "rb") as f:
        return f.read(8) == b"\x89PNG\r\n\x1a\n"


def section(readme, title):
    """The text of the README's section "## title", up to the next heading."""
    match = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^#)", readme, re.M | re.S)
    if not match:
        raise SystemExit(f"README.md has no section \"## {title}\"")
    return match.group(1)


def rexx_blocks(text):
    return re.findall(r"^```rexx\n(.*?)^```$", text, re.M | re.S)


def clone(source, work, env):
    top = run(["git", "-C", source, "rev-parse", "--show-toplevel"], source, env).stdout.strip()
    tree = os.path.join(work, "korvid")
    run(["git", "clone", "-q", top, tree], work, env)
    diff = subprocess.run(["git", "-C", top, "diff", "HEAD", "--binary"], env=env,
                          capture_output=True, check=True).stdout
    if diff:
        print("(the uncommitted changes of tracked files are applied to the clone)")
        subprocess.run(["git", "-C", tree, "apply", "--whitespace=nowarn"], input=diff,
                       env=env, capture_output=True, check=True)
    return tree


def main():
    source, gd_cache = sys.argv[1:3]
    if shutil.which("git") is None or subprocess.run(
            ["git", "-C", source, "rev-parse"], capture_output=True).returncode != 0:
        print(f"skipped: {source} is not a git work tree")
        sys.exit(SKIP)
    env = dict(os.environ, KORVID_CACHE=gd_cache)
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    for name in ("MOLVEN_DEBUG", "REGINA_ADDON_DIR", "LD_LIBRARY_PATH", "KORVID_GD_CACHE"):
        env.pop(name, None)

    work = tempfile.mkdtemp(prefix="korvid-clone-")
    try:
        tree = clone(source, work, env)
        build = os.path.join(tree, "build")

        # The first command.
        run(["tools/run-example"], tree, env)
        hello = os.path.join(build, "hello.png")
        if not os.path.exists(hello) or not is_png(hello):
            raise SystemExit("tools/run-example did not draw build/hello.png")
        for built in ("libkorvid.so", "korvid", "tests/gdtool"):
            if not os.path.exists(os.path.join(build, built)):
                raise SystemExit(f"after tools/run-example, build/{built} is missing")

        with open(os.path.join(tree, "README.md"), encoding="utf-8") as f:
            readme = f.read()

        # Loading the package into plain Regina, as the README says.
        loading = section(readme, "Loading the package into plain Regina")
        loaders = rexx_blocks(loading)
        commands = re.findall(r"`(REGINA_ADDON_DIR=[^`]*\bregina\b[^`]*)`", loading)
        if len(loaders) != 1 or len(commands) != 1:
            raise SystemExit("the README's loading section needs one rexx block and one "
                             f"`REGINA_ADDON_DIR=... regina ...` command: {loaders} {commands}")
        first_example = rexx_blocks(readme)[0]
        program = os.path.basename(commands[0].split()[-1])
        with open(os.path.join(tree, program), "w", encoding="utf-8") as f:
            f.write(loaders[0] + first_example)
        done = run(commands[0], tree, env)
        if done.stdout or done.stderr:
            raise SystemExit(f"{commands[0]} wrote:\n{done.stdout}{done.stderr}")
        by_regina = os.path.join(work, "by-regina.png")
        shutil.move(os.path.join(tree, "hello.png"), by_regina)
        run([os.path.join(build, "korvid"), program], tree, env)
        flags = run([os.path.join(build, "tests", "gdtool"), "compare", by_regina,
                     os.path.join(tree, "hello.png")], tree, env).stdout.strip()
        if flags != "0":
            raise SystemExit(f"plain regina and korvid drew different images (gdImageCompare {flags})")

        # Installing.
        prefix = os.path.join(work, "prefix")
        run(["cmake", "--install", "build", "--prefix", prefix], tree, env)
        installed = {
            "bin/korvid": [os.path.join(prefix, "bin", "korvid")],
            "libkorvid.so": glob.glob(os.path.join(prefix, "lib", "**", "regina-rexx", "*",
                                                   "libkorvid.so"), recursive=True),
            "share/doc/korvid/copyright": [os.path.join(prefix, "share", "doc", "korvid",
                                                        "copyright")],
        }
        for name, paths in installed.items():
            if len(paths) != 1 or not os.path.exists(paths[0]):
                raise SystemExit(f"cmake --install did not install {name}")

        run("cpack -G DEB", build, env)
        packages = glob.glob(os.path.join(build, "korvid_*.deb"))
        if len(packages) != 1:
            raise SystemExit(f"cpack made {packages}")
        listing = run(["dpkg-deb", "-c", packages[0]], build, env).stdout
        names = {line.split()[-1] for line in listing.splitlines() if line.split()}
        wanted = ["./usr/bin/korvid", "./usr/share/doc/korvid/copyright"]
        missing = [name for name in wanted if name not in names]
        if not any(name.endswith("/libkorvid.so") and "/regina-rexx/" in name for name in names):
            missing.append("libkorvid.so in Regina's add-on directory")
        if missing:
            raise SystemExit(f"the Debian package lacks {missing}:\n{listing}")
        print("a fresh clone builds with tools/run-example and then loads, installs and packages")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
