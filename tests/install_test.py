#!/usr/bin/env python3
"""Installs korvid into a temporary prefix and runs programs from there,
both through the installed korvid and through the plain interpreter loading
the installed library, and checks that both ways draw the same image.

    install_test.py BUILD_DIR GDTOOL SOURCE_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

LOADER = """\
if RxFuncQuery('GdLoadFuncs') then do
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so'
        exit 1
    end
    call GdLoadFuncs
end
"""

PROGRAM = LOADER + """\
parse arg out
im = GdImageCreate(64, 48)
bg = GdImageColorAllocate(im, 250, 250, 240)
ink = GdImageColorAllocate(im, 10, 60, 160)
call GdImageRectangle im, 2, 2, 61, 45, ink
call GdImageArc im, 32, 24, 40, 30, 0, 360, ink
call GdImageFill im, 32, 24, ink
call GdImageString im, 'GDFONTTINY', 4, 4, 'both', bg
before = Mapped('libfreetype')
x = GdImageStringTTF(im, 'box.', ink, '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 8, 0, 4, 44, 'ways')
call GdImagePng im, out
call GdImageDestroy im
say 'drew' out box.0 before Mapped('libfreetype')
exit

/* 1 when a library of the name is mapped into this process: FreeType is
   loaded by the first TrueType call, by korvid and by the plain
   interpreter alike. */
Mapped: procedure
  parse arg name
  maps = '/proc/self/maps'
  found = 0
  do forever
    line = linein(maps)
    if stream(maps, 's') <> 'READY' then leave
    if pos('/'name'.so', line) > 0 then found = 1
  end
  call stream maps, 'c', 'close'
  return found
"""


def run(command, env=None, cwd=None):
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}): {' '.join(command)}\n{done.stdout}{done.stderr}")
    return done.stdout


def main():
    build, gdtool, source = sys.argv[1:4]
    prefix = tempfile.mkdtemp(prefix="korvid-install-")
    try:
        run(["cmake", "--install", build, "--prefix", prefix])
        korvid = os.path.join(prefix, "bin", "korvid")
        libraries = glob.glob(os.path.join(prefix, "lib", "**", "libkorvid.so"), recursive=True)
        doc = os.path.join(prefix, "share", "doc", "korvid")
        required = [korvid, os.path.join(doc, "README.md")]
        fcgi = os.path.join(prefix, "bin", "korvid-fcgi")
        required.append(fcgi)
        for source_file, installed in (("docs/korvid.1", "share/man/man1/korvid.1"),
                                       ("docs/korvid-fcgi.1", "share/man/man1/korvid-fcgi.1"),
                                       ("docs/korvid-fcgi.service",
                                        "share/doc/korvid/examples/korvid-fcgi.service"),
                                       ("docs/functions.md", "share/doc/korvid/functions.md")):
            if os.path.exists(os.path.join(source, source_file)):
                required.append(os.path.join(prefix, installed))
        missing = [path for path in required if not os.path.exists(path)]
        if missing:
            raise SystemExit(f"not installed: {missing}")
        if not run([fcgi, "--version"]).startswith("korvid-fcgi "):
            raise SystemExit("the installed korvid-fcgi does not run")
        page = os.path.join(prefix, "share", "man", "man1", "korvid.1")
        if os.path.exists(page):
            # The installed page names the installed reference and examples.
            with open(page, encoding="utf-8") as f:
                see_also = f.read().partition('.SH "SEE ALSO"')[2]
            named = re.findall(r"^\.I (\S+)$", see_also, re.M)
            wanted = [os.path.join(doc, "functions.md"), os.path.join(doc, "examples") + "/"]
            if named != wanted or not all(os.path.exists(path) for path in named):
                raise SystemExit(f"the man page's SEE ALSO names {named}, not {wanted}")
        if len(libraries) != 1 or "regina-rexx" not in libraries[0]:
            raise SystemExit(f"library not in an add-on directory: {libraries}")
        addon = os.path.dirname(libraries[0])

        work = os.path.join(prefix, "work")
        os.mkdir(work)
        program = os.path.join(work, "both.rexx")
        with open(program, "w") as f:
            f.write(PROGRAM)
        plain = dict(os.environ, REGINA_ADDON_DIR=addon)
        plain.pop("MOLVEN_DEBUG", None)
        by_korvid = run([korvid, program, os.path.join(work, "korvid.png")], env=plain)
        by_regina = run(["regina", program, os.path.join(work, "regina.png")], env=plain)
        for output, name in ((by_korvid, "korvid.png"), (by_regina, "regina.png")):
            if output.strip() != f"drew {os.path.join(work, name)} 8 0 1":
                raise SystemExit(f"unexpected output: {output!r}")
        flags = run([gdtool, "compare", os.path.join(work, "korvid.png"),
                     os.path.join(work, "regina.png")]).strip()
        if flags != "0":
            raise SystemExit(f"the two ways drew different images (gdImageCompare {flags})")

        # The installed examples run from the installed tree, both ways.
        examples = sorted(glob.glob(os.path.join(doc, "examples", "*.rexx")))
        if not examples:
            raise SystemExit("no examples installed")
        for example in examples:
            base = os.path.splitext(os.path.basename(example))[0]
            for way, command in (("korvid", [korvid]), ("regina", ["regina"])):
                out = os.path.join(work, f"{base}-{way}.png")
                run(command + [example, out], env=plain, cwd=os.path.dirname(example))
                if not os.path.getsize(out):
                    raise SystemExit(f"{example} drew nothing under {way}")
            pair = [os.path.join(work, f"{base}-{way}.png") for way in ("korvid", "regina")]
            with open(pair[0], "rb") as a, open(pair[1], "rb") as b:
                if a.read() == b.read():
                    continue  # the same bytes (an animated GIF's too, whatever its name)
            flags = run([gdtool, "compare"] + pair).strip()
            if flags != "0":
                raise SystemExit(f"{example}: the two ways differ (gdImageCompare {flags})")
        print(f"installed and ran {len(examples)} examples both ways")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
