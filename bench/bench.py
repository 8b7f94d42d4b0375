#!/usr/bin/env python3
"""korvid's benchmarks: runs every measurement side by side, prints the
table and writes bench/RESULTS.md.

Run through bench/run, which installs the tools and builds build-d first.
Instruction counts come from valgrind's callgrind (the same on every run);
times and peak memory are medians of interleaved runs, given as ratios.
"""
import argparse
import json
import os
import re
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Goals.
CALL_GOAL = 1.05      # korvid's GdImageSetPixel loop against the floor, per call
STARTUP_GOAL = 1.20   # korvid's empty program against regina's, in instructions
STARTUP_WALL_GOAL = 1.5  # the same in wall time
LIVE_GOAL = 1.05      # a call with 10,000 live images against one
CHURN_GOAL = 1.05     # peak memory for 1,000,000 images created against 100,000
THUMB_GOAL = 1.05     # the thumbnail job's wall time against the cheaper peer's
WEB_GOAL = 6.0        # the chart's requests per second over CGI against the faster CGI peer
FCGI_GOAL = 1.0       # korvid-fcgi's requests per second against PHP-FPM's
FCGI_MEMORY_GOAL = 1 / 3  # a warm korvid-fcgi worker's resident memory against a PHP-FPM worker's
FCGI_GROWTH_GOAL = 1024   # KiB a worker may grow from the tenth to the last part of the long run

# The per-call loops: program, function, the gd routine it makes, the row's
# label, and the functions the loop's set-up needs besides.
LOOPS = [
    ("setpixel.rexx", "GdImageSetPixel", "gdImageSetPixel", "GdImageSetPixel", []),
    ("getpixel.rexx", "GdImageGetPixel", "gdImageGetPixel", "GdImageGetPixel", []),
    ("line.rexx", "GdImageLine", "gdImageLine", "GdImageLine", []),
    ("colorallocate.rexx", "GdImageColorAllocate", "gdImageColorAllocate",
     "GdImageColorAllocate", []),
    ("string.rexx", "GdImageString", "gdImageString", "GdImageString", []),
    ("setpixel-truecolour.rexx", "GdImageSetPixel", "gdImageSetPixel",
     "GdImageSetPixel, true colour", ["GdImageCreateTrueColor"]),
    ("filledellipse.rexx", "GdImageFilledEllipse", "gdImageFilledEllipse",
     "GdImageFilledEllipse", []),
]

# The web benchmark: the chart's path under the server's root, who serves it.
WEB_TARGETS = [
    ("korvid", "chart.cgi", "korvid as CGI"),
    ("php-cgi", "chart.php", "PHP as CGI (php-cgi)"),
    ("perl", "chart.pl", "Perl as CGI"),
    ("php-fpm", "fpm/chart.php", "PHP under php-fpm (8 workers)"),
    ("korvid-fcgi", "fcgi/chart.cgi", "korvid under korvid-fcgi (8 workers)"),
]
WEB_QUERY = "?values=12,19,3,5,2,3,9,15,7,11,4,8&title=Requests+per+month"


class Bench:
    def __init__(self, build, quick):
        self.build = build
        self.korvid = build / "korvid"
        self.floor = build / "bench" / "floor"
        self.lean = build / "bench" / "korvid-lean"
        self.imgcompare = build / "bench" / "imgcompare"
        self.timer = build / "bench" / "timer"
        self.load = build / "bench" / "load"
        self.photos = build / "bench" / "photos"
        self.work = build / "bench" / "work"
        self.work.mkdir(parents=True, exist_ok=True)
        self.quick = quick
        self.n1, self.n2 = (1000, 3000) if quick else (1000, 11000)
        self.runs = 3 if quick else 11
        self.lines = []  # of RESULTS.md
        self.verdicts = []
        listed = subprocess.run([str(build / "korvid-functions")], capture_output=True, text=True,
                                check=True).stdout
        self.functions = {json.loads(line)["name"] for line in listed.splitlines() if line}

    # -- measuring ------------------------------------------------------

    def run(self, cmd, **kw):
        return subprocess.run([str(c) for c in cmd], cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, errors="replace", **kw)

    def callgrind(self, name, cmd):
        """Runs cmd under callgrind; its total instruction count and profile."""
        out = self.work / f"{name}.cg"
        r = self.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd)
        if r.returncode != 0:
            sys.exit(f"bench: {name}: {' '.join(map(str, cmd))} failed:\n{r.stderr[-2000:]}")
        for line in out.read_text(errors="replace").splitlines():
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1]), out
        sys.exit(f"bench: no total in {out}")

    def profile(self, path, inclusive):
        """{function: instructions} from callgrind_annotate, self or inclusive."""
        r = self.run(["callgrind_annotate", f"--inclusive={'yes' if inclusive else 'no'}",
                      "--threshold=100", "--auto=no", path])
        costs = {}
        for line in r.stdout.splitlines():
            m = re.match(r"\s*([\d,]+) \([\s\d.]+%\)\s+(.*)$", line)
            if not m or "PROGRAM TOTALS" in line:
                continue
            key = Shorten(m.group(2))
            costs[key] = costs.get(key, 0) + int(m.group(1).replace(",", ""))
        return costs

    def callgrind_all(self, commands, env=None, at_once=6):
        """Runs the commands under callgrind, at_once of them at a time (the
        counts do not depend on what else runs). commands: {key: (name, cmd)};
        the profiles are NAME.cg in the work folder. {key: total instructions}."""
        pending, running, totals = list(commands.items()), [], {}
        while pending or running:
            while pending and len(running) < at_once:
                key, (name, cmd) = pending.pop(0)
                out = self.work / f"{name}.cg"
                running.append((key, out, cmd, subprocess.Popen(
                    ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] +
                    [str(c) for c in cmd], cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE, text=True)))
            key, out, cmd, proc = running.pop(0)
            _, err = proc.communicate()
            if proc.returncode != 0:
                sys.exit(f"bench: {' '.join(map(str, cmd))} failed under callgrind:\n{err[-2000:]}")
            totals[key] = self.total(out)
        return totals

    def total(self, out):
        for line in out.read_text(errors="replace").splitlines():
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
        sys.exit(f"bench: no total in {out}")

    def check(self, cmd, env=None):
        """Runs cmd once and stops the bench if it fails. NAME=VALUE words
        before the command are set in its environment, as timer does."""
        settings = []
        while cmd and "=" in str(cmd[0]) and not str(cmd[0]).startswith("="):
            settings.append(str(cmd[0]).split("=", 1))
            cmd = cmd[1:]
        if settings:
            env = dict(env or os.environ, **dict(settings))
        r = self.run(cmd, env=env)
        if r.returncode != 0:
            sys.exit(f"bench: {' '.join(map(str, cmd))} failed ({r.returncode}):\n{r.stderr[-2000:]}")
        return r

    def medians(self, commands, runs, env=None):
        """Runs the commands in turn through timer, runs rounds after a warm-up
        round; {key: {"wall": s, "cpu": s, "peak": KiB}}, each a median.

        timer starts each command with posix_spawn and reads the kernel's
        accounting of the child, so nothing but timer's own small image lies
        between them (a child's peak memory counts from before its exec)."""
        for cmd in commands.values():
            self.check(cmd, env)
        keys = list(commands)
        line = [self.timer, runs]
        for key in keys:
            line += ["--"] + commands[key]
        r = self.run(line, env=env)
        if r.returncode != 0:
            sys.exit(f"bench: timer failed ({r.returncode}):\n{r.stdout[-1000:]}{r.stderr[-1000:]}")
        runs_of = {k: [] for k in keys}
        for row in r.stdout.splitlines():
            k, _, wall, user, system, peak, _ = map(int, row.split())
            runs_of[keys[k]].append((wall / 1e6, (user + system) / 1e6, peak))
        return {k: {"wall": statistics.median(v[0] for v in runs),
                    "cpu": statistics.median(v[1] for v in runs),
                    "peak": statistics.median(v[2] for v in runs),
                    "runs": runs} for k, runs in runs_of.items()}

    @staticmethod
    def paired(m, a, b, what="wall"):
        """The median of a's time ÷ b's, round by round: a drift in the
        machine's speed between rounds cancels out of each pair."""
        field = {"wall": 0, "cpu": 1}[what]
        return statistics.median(x[field] / y[field] for x, y in zip(m[a]["runs"], m[b]["runs"]))

    # -- reporting ------------------------------------------------------

    def say(self, text=""):
        print(text)
        self.lines.append(text)

    def table(self, head, rows, left=1):
        self.say("| " + " | ".join(head) + " |")
        self.say("|" + "|".join("---" if i < left else "---:" for i in range(len(head))) + "|")
        for row in rows:
            self.say("| " + " | ".join(str(c) for c in row) + " |")
        self.say()

    def verdict(self, what, value, goal, met):
        """Records a goal; met is None when it could not be measured."""
        word = "not measured" if met is None else "met" if met else "MISSED"
        self.verdicts.append((what, value, goal, word))
        return word

    # -- 1. per-call cost -----------------------------------------------

    def per_call(self):
        self.say("## 1. Cost of one call: korvid against the interpreter's floor")
        self.say()
        self.say(f"Each loop makes N calls of one function, under korvid and under `floor` (the same "
                 f"runtime with a one-row table: a function registered under the same name that only "
                 f"sets the empty result). The loop text is the same for both hosts. Instructions "
                 f"per call = (count at N={self.n2} − count at N={self.n1}) / {self.n2 - self.n1}, "
                 f"so start-up and set-up cancel out. *gd* is the inclusive count of the gd routine "
                 f"the function calls; *package* is what remains of korvid's extra cost: the runtime "
                 f"and the function's own code.")
        self.say()
        rows = []
        self.call_profiles = {}
        d = self.n2 - self.n1
        missing, loops, runs = [], [], {}
        for program, function, gd, label, needs in LOOPS:
            absent = [f for f in [function] + needs if f not in self.functions]
            if absent:
                missing.append(f"{label} (needs {', '.join(absent)})")
                continue
            prog = BENCH / "rexx" / program
            stem = Path(program).stem
            for host in ("korvid", "floor"):
                for n in (self.n1, self.n2):
                    cmd = ([self.korvid, prog, "korvid", n] if host == "korvid"
                           else [self.floor, function, prog, "floor", n])
                    runs[label, host, n] = (f"call-{stem}-{host}-{n}", cmd)
            loops.append((function, gd, label))
        totals = self.callgrind_all(runs)
        for function, gd, label in loops:
            counts = {(h, n): (totals[label, h, n], self.work / f"{runs[label, h, n][0]}.cg")
                      for h in ("korvid", "floor") for n in (self.n1, self.n2)}
            kv = (counts["korvid", self.n2][0] - counts["korvid", self.n1][0]) / d
            fv = (counts["floor", self.n2][0] - counts["floor", self.n1][0]) / d
            inc2 = self.profile(counts["korvid", self.n2][1], True)
            inc1 = self.profile(counts["korvid", self.n1][1], True)
            gdv = (Find(inc2, gd) - Find(inc1, gd)) / d
            pkg = kv - fv - gdv
            ratio = kv / fv
            goal = ""
            if label == "GdImageSetPixel":
                met = ratio <= CALL_GOAL
                goal = f"≤ {CALL_GOAL}: " + self.verdict(
                    "Per call, GdImageSetPixel against the floor", f"{ratio:.3f}",
                    f"≤ {CALL_GOAL}", met)
            rows.append([label, f"{fv:,.0f}", f"{kv:,.0f}", f"{pkg:,.0f}", f"{gdv:,.0f}",
                         f"{ratio:.3f}", f"{(fv + pkg) / fv:.3f}", goal])
            self.call_profiles[label] = [counts[h, n][1] for h in ("korvid", "floor")
                                         for n in (self.n1, self.n2)]
        self.table(["function", "floor", "korvid", "package", "gd", "korvid ÷ floor",
                    "(floor + package) ÷ floor", "goal"], rows)
        if missing:
            self.say("Not measured, for want of functions korvid does not have yet: " +
                     "; ".join(missing) + ".")
            self.say()
        self.say("Instructions per call. *(floor + package) ÷ floor* leaves out gd's own work: it is "
                 "the overhead the package adds to the interpreter's call. The GdImageColorAllocate loop "
                 "fills the palette within its first 255 calls; after that gd searches all 256 "
                 "entries and returns -1, which is most of its gd column.")
        self.say()

    def hot_path(self):
        self.say("### Where korvid's extra instructions per call go")
        self.say()
        self.say("Self instructions per call by function (korvid's per-call profile minus the "
                 "floor's, both taken as the difference of the two loop lengths), functions "
                 "of at least 5 instructions per call (inlined parts counted with their function). `???` entries are "
                 "inside libregina, which has no symbols.")
        self.say()
        d = self.n2 - self.n1
        for function in ("GdImageSetPixel", "GdImageGetPixel", "GdImageString",
                         "GdImageSetPixel, true colour"):
            if function not in self.call_profiles:
                continue
            k1, k2, f1, f2 = self.call_profiles[function]
            pk1, pk2 = self.profile(k1, False), self.profile(k2, False)
            pf1, pf2 = self.profile(f1, False), self.profile(f2, False)
            names = set(pk1) | set(pk2) | set(pf1) | set(pf2)
            extra, files = {}, {}
            for name in names:
                v = ((pk2.get(name, 0) - pk1.get(name, 0)) - (pf2.get(name, 0) - pf1.get(name, 0))) / d
                fn, _, where = name.partition(" (")
                extra[fn] = extra.get(fn, 0) + v
                if abs(v) >= 1 and where:
                    files.setdefault(fn, set()).add(where.rstrip(")"))
            total = sum(extra.values())
            shown = {n: v for n, v in extra.items() if abs(v) >= 5}
            rows = [[f"`{n}`", ", ".join(sorted(files.get(n, []))), f"{v:,.0f}"]
                    for n, v in sorted(shown.items(), key=lambda i: -i[1])]
            rows.append(["others", "", f"{total - sum(shown.values()):,.0f}"])
            rows.append(["**total**", "", f"**{total:,.0f}**"])
            self.say(f"**{function}**")
            self.say()
            self.table(["function", "source", "instructions per call"], rows, left=2)

    # -- 2. whole jobs --------------------------------------------------

    def jobs(self):
        self.say("## 2. Whole jobs: korvid, Perl's GD and PHP's gd drawing the same picture")
        self.say()
        self.say(f"*chart*: a 1000×600 palette image with 300 filled bars, 312 lines, 173 labels "
                 f"in gd's tiny and small fonts and a 20-point TrueType title (DejaVuSans), written "
                 f"as PNG. *small*: a 64×32 image with a rectangle and a word, written as PNG. "
                 f"Whole-process wall time and peak resident memory (through `timer`, see "
                 f"section 3): medians of {self.runs} interleaved runs. Instructions: one callgrind run each (whole process).")
        self.say()
        jobs = BENCH / "jobs"
        rows = []
        self.outputs = {}
        for job in ("chart", "small"):
            out = {lang: self.work / f"{job}-{lang}.png" for lang in ("korvid", "perl", "php")}
            cmds = {
                "korvid": [self.korvid, jobs / f"{job}.rexx", out["korvid"], FONT],
                "perl": ["perl", jobs / f"{job}.pl", out["perl"], FONT],
                "php": ["php", jobs / f"{job}.php", out["php"], FONT],
            }
            m = self.medians(cmds, self.runs)
            times = {k: v["wall"] for k, v in m.items()}
            memory = {k: v["peak"] for k, v in m.items()}
            instr = self.callgrind_all({k: (f"job-{job}-{k}", c) for k, c in cmds.items()})
            for k in cmds:
                rows.append([f"{job}: {k}", f"{times[k] * 1000:.1f} ms",
                             f"{times[k] / times['korvid']:.2f}", f"{memory[k] / 1024:.1f} MiB",
                             f"{memory[k] / memory['korvid']:.2f}", f"{instr[k] / 1e6:.1f} M",
                             f"{instr[k] / instr['korvid']:.2f}"])
            self.outputs[job] = out
        self.table(["job", "time", "÷ korvid", "peak memory", "÷ korvid", "instructions",
                    "÷ korvid"], rows)

    # -- 5. same pictures -----------------------------------------------

    def compare(self):
        self.say("## 5. Do the jobs draw the same picture?")
        self.say()
        rows = []
        for job, out in self.outputs.items():
            for other in ("perl", "php"):
                r = self.run([self.imgcompare, out["korvid"], out[other]])
                if r.returncode == 2:
                    sys.exit(f"bench: imgcompare: {r.stderr}")
                same_bytes = out["korvid"].read_bytes() == out[other].read_bytes()
                fields = dict(f.split("=") for f in r.stdout.split())
                rows.append([f"{job}: korvid against {other}", fields["flags"],
                             fields["differing_pixels"], fields["colours"],
                             "yes" if same_bytes else "no"])
        self.table(["images", "gdImageCompare flags", "differing pixels", "colours",
                    "files byte for byte equal"], rows)
        self.say("gdImageCompare's flags are 0 when gd finds no difference (size, palette size, "
                 "transparency, interlace, every pixel's colour). Perl's GD and PHP's gd run the "
                 "system's libgd3; korvid links its own static gd built from Debian's source of the "
                 "same version, so the same calls give the same pixels. Where they would differ: a "
                 "gd of another version or with other patches (FreeType hinting and antialiasing "
                 "in the title), another FreeType, PHP's angle in degrees against gd's radians "
                 "(0 here), PHP's font numbers 1–5 for gd's built-in fonts, and the PNG encoder's "
                 "zlib level (equal bytes show it is the same here).")
        self.say()

    # -- 3. start-up ----------------------------------------------------

    def startup(self):
        self.say("## 3. Start-up: an empty program")
        self.say()
        empty = BENCH / "rexx" / "empty.rexx"
        hosts = {"regina": ["regina", empty], "korvid": [self.korvid, empty],
                 "floor": [self.floor, "NOTHING", empty]}
        for name in ("korvid-lean", "korvid-eager"):
            if (self.build / "bench" / name).exists():
                hosts[name] = [self.build / "bench" / name, empty]
        totals = self.callgrind_all({k: (f"startup-{k}", c) for k, c in hosts.items()})
        counts = {k: (totals[k], self.work / f"startup-{k}.cg") for k in hosts}
        runs = 40 if self.quick else 400
        m = self.medians(dict(hosts, true=["true"]), runs)
        rows = []
        for k in hosts:
            inc = self.profile(counts[k][1], True)
            loader = Find(inc, "_dl_start") + Find(inc, "_dl_runtime_resolve_xsavec") + \
                Find(inc, "_dl_runtime_resolve_xsave") + Find(inc, "_dl_runtime_resolve_fxsave")
            register = Find(inc, "RegisterRxFunctions")
            relocs = self.relocations(hosts[k])
            rows.append([k, f"{counts[k][0]:,}", f"{counts[k][0] / counts['regina'][0]:.2f}",
                         f"{loader:,}", f"{register:,}" if register else "—", relocs,
                         self.objects(hosts[k]),
                         f"{m[k]['wall'] * 1000:.2f} ms", f"{m[k]['wall'] / m['regina']['wall']:.2f}",
                         f"{m[k]['cpu'] * 1000:.2f} ms", f"{m[k]['peak'] / 1024:.1f} MiB"])
        rows.append(["true", "", "", "", "", "", "", f"{m['true']['wall'] * 1000:.2f} ms",
                     f"{m['true']['wall'] / m['regina']['wall']:.2f}",
                     f"{m['true']['cpu'] * 1000:.2f} ms", f"{m['true']['peak'] / 1024:.1f} MiB"])
        self.table(["host", "instructions", "÷ regina", "in the dynamic loader",
                    "in RegisterRxFunctions", "symbol relocations", "objects", "wall time",
                    "÷ regina",
                    "CPU time", "peak memory"], rows)
        ratio = counts["korvid"][0] / counts["regina"][0]
        wall = m["korvid"]["wall"] / m["regina"]["wall"]
        word = self.verdict("Start-up, korvid against regina (instructions)", f"{ratio:.2f}",
                            f"≤ {STARTUP_GOAL}", ratio <= STARTUP_GOAL)
        wall_word = self.verdict("Start-up, korvid against regina (wall time)", f"{wall:.2f}",
                                 f"≤ {STARTUP_WALL_GOAL}", wall <= STARTUP_WALL_GOAL)
        registered = len(self.functions)
        self.say(f"Goals: korvid ≤ {STARTUP_WALL_GOAL} × regina in wall time: **{wall:.2f}, "
                 f"{wall_word}**; ≤ {STARTUP_GOAL} × regina in instructions: **{ratio:.2f}, "
                 f"{word}**. Wall and CPU time and peak memory are medians of {runs} runs of "
                 f"each, interleaved (the goal's ratio is the median of the rounds' ratios, "
                 f"korvid's run against regina's beside it), started by `timer` with posix_spawn (a shell or /usr/bin/time in "
                 f"between would add its own start-up to both and shrink the ratio); *true* is "
                 f"`/bin/true`, what starting any process costs here. *korvid-lean* is korvid's own "
                 f"objects linked with `-static-libstdc++ -static-libgcc -no-pie` and static "
                 f"libpng and zlib (libjpeg, libtiff, libwebp and FreeType it loads on first use, "
                 f"as korvid does); it shows what the link alone decides. "
                 f"*korvid-eager* is korvid with libjpeg, libtiff, libwebp and FreeType loaded at "
                 f"start-up whatever the program uses, as a plain link of the bundled gd's formats "
                 f"would load them. *objects*: the shared objects that the dynamic loader "
                 f"starts (`LD_DEBUG=libs`), itself and libc among them. "
                 f"*floor* registers one function where korvid registers {registered}. Regina's "
                 f"first registration also starts the interpreter's own library (about 250,000 "
                 f"instructions that `regina` spends in its main as well).")
        self.say()
        per_row = (self.startup_reg("korvid", counts) - self.startup_reg("floor", counts)) / \
            (registered - 1)
        self.say(f"Each of korvid's {registered} registrations costs Regina about {per_row:,.0f} "
                 f"instructions (RegisterRxFunctions of korvid against the floor's single row, "
                 f"per extra row).")
        self.say()
        self.startup_wall = m
        if "korvid-lean" in counts:
            self.lean_ratio = counts["korvid-lean"][0] / counts["regina"][0]
        self.first_truetype(runs)

    def first_truetype(self, runs):
        """What the first TrueType call costs now that it loads FreeType:
        one call under korvid and under korvid-eager (FreeType loaded at
        start-up), each beside the empty program."""
        eager = self.build / "bench" / "korvid-eager"
        if not eager.exists():
            return
        empty, once = BENCH / "rexx" / "empty.rexx", BENCH / "rexx" / "truetype-once.rexx"
        cmds = {"korvid empty": [self.korvid, empty], "korvid call": [self.korvid, once, FONT],
                "eager empty": [eager, empty], "eager call": [eager, once, FONT]}
        totals = self.callgrind_all({k: (f"truetype-{k.replace(' ', '-')}", c)
                                     for k, c in cmds.items()})
        m = self.medians(cmds, runs)
        self.say("### The first TrueType call")
        self.say()

        def share(host):  # the call's wall time, round by round
            return [c[0] - e[0] for c, e in zip(m[f"{host} call"]["runs"],
                                                 m[f"{host} empty"]["runs"])]
        load = statistics.median(a - b for a, b in zip(share("korvid"), share("eager")))
        rows = []
        for host, name in (("korvid", "korvid (FreeType loaded by the call)"),
                           ("eager", "korvid-eager (FreeType loaded at start-up)")):
            rows.append([name, f"{m[host + ' empty']['wall'] * 1000:.2f} ms",
                         f"{m[host + ' call']['wall'] * 1000:.2f} ms",
                         f"{statistics.median(share(host)) * 1000:.2f} ms",
                         f"{totals[host + ' empty']:,}", f"{totals[host + ' call']:,}",
                         f"{totals[host + ' call'] - totals[host + ' empty']:,}"])
        self.table(["host", "empty program", "one TrueType call", "the call's share",
                    "instructions, empty", "instructions, one call", "the call's share"], rows)
        instructions = (totals["korvid call"] - totals["korvid empty"]) - \
            (totals["eager call"] - totals["eager empty"])
        self.say(f"The first TrueType call loads FreeType (and brotli behind it): it costs "
                 f"{load * 1000:.2f} ms (the median of the rounds' differences over {runs} "
                 f"rounds) and {instructions:,} instructions more than the same call with FreeType "
                 f"loaded at start-up. The call measures `Hello` at 12 points in DejaVuSans "
                 f"(`bench/rexx/truetype-once.rexx`), and the program does nothing else.")
        self.say()

    def objects(self, cmd):
        """The shared objects that the dynamic loader starts for cmd."""
        env = dict(os.environ, LD_DEBUG="libs")
        r = subprocess.run([str(c) for c in cmd], cwd=self.work, env=env, capture_output=True,
                           text=True)
        return r.stderr.count("calling init:")

    def startup_reg(self, host, counts):
        return Find(self.profile(counts[host][1], True), "RegisterRxFunctions")

    def relocations(self, cmd):
        env = dict(os.environ, LD_DEBUG="statistics")
        r = subprocess.run([str(c) for c in cmd], cwd=self.work, env=env, capture_output=True,
                           text=True)
        m = re.search(r"final number of relocations:\s*(\d+)", r.stderr)
        return m.group(1) if m else "?"

    # -- 4. scale -------------------------------------------------------

    def scale(self):
        self.say("## 4. Scale: many images")
        self.say()
        churn = BENCH / "rexx" / "churn.rexx"
        small, big = (10000, 100000) if self.quick else (100000, 1000000)
        cmds = {small: [self.korvid, churn, small], big: [self.korvid, churn, big]}
        # Peak memory of a few MiB moves by a few per cent from run to run
        # (pages, address layout): more runs make the medians steady.
        m = self.medians(cmds, 1 if self.quick else 9)
        times = {k: v["wall"] for k, v in m.items()}
        memory = {k: v["peak"] for k, v in m.items()}
        growth = memory[big] / memory[small]
        word = self.verdict(f"Peak memory, {big:,} images created and destroyed against {small:,}",
                            f"{growth:.3f}", f"≤ {CHURN_GOAL}", growth <= CHURN_GOAL)
        self.table(["images created and destroyed", "time", "peak memory"],
                   [[f"{n:,}", f"{times[n]:.2f} s", f"{memory[n] / 1024:.1f} MiB"] for n in cmds])
        self.say(f"Peak memory for {big:,} against {small:,}: **{growth:.3f}, {word}** "
                 f"(goal ≤ {CHURN_GOAL}: it must not grow with the count; median of runs).")
        self.say()

        live = BENCH / "rexx" / "live.rexx"
        d = self.n2 - self.n1
        per = {}
        for k in (1, 10000):
            c1 = self.callgrind(f"live-{k}-{self.n1}", [self.korvid, live, k, self.n1])[0]
            c2 = self.callgrind(f"live-{k}-{self.n2}", [self.korvid, live, k, self.n2])[0]
            per[k] = (c2 - c1) / d
        ratio = per[10000] / per[1]
        word = self.verdict("GdImageSetPixel with 10,000 live images against one (instructions)",
                            f"{ratio:.3f}", f"≤ {LIVE_GOAL}", ratio <= LIVE_GOAL)
        self.table(["live images", "instructions per GdImageSetPixel call (loop included)"],
                   [[f"{k:,}", f"{v:,.0f}"] for k, v in per.items()])
        self.say(f"A call with 10,000 live images against one: **{ratio:.3f}, {word}** "
                 f"(goal ≤ {LIVE_GOAL}). The loop draws into 64 images spread over all that are "
                 f"alive, so the lookups reach across the table.")
        self.say()

    # -- 6. thumbnails ----------------------------------------------------

    def thumbnails(self):
        self.say("## 6. Thumbnails of photos: korvid, Perl's GD and PHP's gd")
        self.say()
        need = ["GdImageCreateFromFile", "GdImageCreateTrueColor", "GdImageCopyResampled"]
        absent = [f for f in need if f not in self.functions]
        if absent:
            self.say(f"Not measured: korvid does not have {', '.join(absent)} yet.")
            self.say()
            self.verdict("Thumbnails, korvid's wall time against the cheaper peer's", "—",
                         f"≤ {THUMB_GOAL}", None)
            return
        count = 2 if self.quick else 20
        photos = self.work / f"photos-{count}"
        listing = photos / "photos.txt"
        if not listing.exists():
            photos.mkdir(exist_ok=True)
            self.check([self.photos, photos, count])
        names = [line.split() for line in listing.read_text().splitlines()]
        jobs = BENCH / "jobs"
        out = {lang: self.work / f"thumbs-{lang}" for lang in ("korvid", "perl", "php")}
        for folder in out.values():
            folder.mkdir(exist_ok=True)
        cmds = {
            "korvid": [self.korvid, jobs / "thumbs.rexx", listing, out["korvid"]],
            "perl": ["perl", jobs / "thumbs.pl", listing, out["perl"]],
            "php": ["php", jobs / "thumbs.php", listing, out["php"]],
        }
        runs = 1 if self.quick else 11
        m = self.medians(cmds, runs)
        instr = self.callgrind_all({k: (f"thumbs-{k}", c) for k, c in cmds.items()})
        peers = ("perl", "php")
        best = {what: min(m[p][what] for p in peers) for what in ("wall", "cpu", "peak")}
        best_instr = min(instr[p] for p in peers)
        rows = []
        for k in cmds:
            rows.append([k, f"{m[k]['wall']:.3f} s", f"{m[k]['wall'] / best['wall']:.3f}",
                         f"{m[k]['cpu']:.3f} s", f"{m[k]['cpu'] / best['cpu']:.3f}",
                         f"{m[k]['peak'] / 1024:.1f} MiB", f"{m[k]['peak'] / best['peak']:.2f}",
                         f"{instr[k] / 1e6:,.0f} M", f"{instr[k] / best_instr:.3f}"])
        self.table(["job", "wall time", "÷ cheaper peer", "CPU time", "÷ cheaper peer",
                    "peak memory", "÷ smaller peer", "instructions", "÷ fewer peer"], rows)
        cheaper = min(peers, key=lambda p: m[p]["wall"])
        ratio = self.paired(m, "korvid", cheaper)
        cpu = self.paired(m, "korvid", min(peers, key=lambda p: m[p]["cpu"]), "cpu")
        word = self.verdict("Thumbnails, korvid's wall time against the cheaper peer's",
                            f"{ratio:.3f}", f"≤ {THUMB_GOAL}", ratio <= THUMB_GOAL)
        turned = sum(1 for _, o in names if o not in ("0", "1"))
        self.say(f"{count} photos of 2400×1600 (landscapes with sensor noise, JPEG quality 90, made "
                 f"by `bench/photos`), {turned} of them with an EXIF orientation that turns or "
                 f"flips them, {sum(1 for _, o in names if o == '0')} without EXIF. Each job reads "
                 f"every photo, makes a true-colour image of a tenth of its size (240×160, or "
                 f"160×240 for a photo turned a quarter), copies the photo into it with "
                 f"`gdImageCopyResampled` and writes it as JPEG of quality 85. korvid's "
                 f"`GdImageCreateFromFile` turns a photo by its EXIF orientation itself; Perl's GD "
                 f"and PHP's gd do not read EXIF, so their scripts turn the full-size photo by "
                 f"hand (flips in place, quarter turns into a new image), from the orientation in "
                 f"the folder's list. Medians of {runs} interleaved runs; instructions from one "
                 f"callgrind run each. Goal: korvid within {THUMB_GOAL} × the cheaper peer's wall "
                 f"time ({cheaper}'s), taken round by round (the median of the {runs} rounds' "
                 f"ratios, which a drift of the machine's load between rounds does not move): "
                 f"**{ratio:.3f}, {word}**; in CPU time, the same way, {cpu:.3f}; in "
                 f"instructions, which no load moves, "
                 f"{instr['korvid'] / best_instr:.3f}.")
        self.say()
        self.thumb_rows(names, out)

    def thumb_rows(self, names, out):
        rows, equal = [], 0
        for name, orientation in names:
            row = [name, orientation]
            same = True
            for other in ("perl", "php"):
                r = self.run([self.imgcompare, out["korvid"] / name, out[other] / name])
                if r.returncode == 2:
                    sys.exit(f"bench: imgcompare: {r.stderr}")
                fields = dict(f.split("=") for f in r.stdout.split())
                row.append(fields["differing_pixels"])
                same = same and r.returncode == 0
            size = dict(f.split("=") for f in r.stdout.split())["size"].split("/")[0]
            same_bytes = all((out["korvid"] / name).read_bytes() == (out[o] / name).read_bytes()
                             for o in ("perl", "php"))
            row += [size, "yes" if same_bytes else "no"]
            equal += same
            rows.append(row)
        self.say("The thumbnails, korvid's against each peer's, pixel for pixel (decoded by gd):")
        self.say()
        self.table(["photo", "EXIF orientation", "pixels differing from Perl's",
                    "from PHP's", "size", "files byte for byte equal"], rows, left=2)
        self.say(f"{equal} of {len(names)} thumbnails have the same pixels in all three. "
                 f"Orientation 0: no EXIF block. The peers' turned thumbnails are turned by hand "
                 f"before scaling, so every turned one is also a check of korvid's reading of the "
                 f"orientation: a tag read wrong shows as differing pixels here.")
        self.say()
        self.thumbs_equal = (equal, len(names))

    # -- 7. the web -----------------------------------------------------

    def web(self):
        self.say("## 7. A chart over HTTP: korvid, PHP and Perl behind one lighttpd")
        self.say()
        cgi = ROOT / "examples" / "chart.cgi"
        if "GdImagePngPtr" not in self.functions or not cgi.exists():
            self.say("Not measured: korvid does not have GdImagePngPtr and examples/chart.cgi yet.")
            self.say()
            for clients in (1, 8):
                self.verdict(f"Chart over HTTP, {clients} client{'s' * (clients > 1)}: korvid's "
                             f"requests per second against the faster CGI peer's", "—",
                             f"≥ {WEB_GOAL}", None)
            return
        web = self.work / "web"
        shutil.rmtree(web, ignore_errors=True)
        (web / "root" / "fpm").mkdir(parents=True)
        (web / "root" / "fcgi").mkdir(parents=True)
        shutil.copy(cgi, web / "root" / "chart.cgi")
        shutil.copy(cgi, web / "root" / "fcgi" / "chart.cgi")
        for name, text in LONG_RUN_PROGRAMS.items():
            (web / "root" / "fcgi" / name).write_text(text)
        shutil.copy(BENCH / "web" / "chart.pl", web / "root" / "chart.pl")
        shutil.copy(BENCH / "web" / "chart.php", web / "root" / "chart.php")
        shutil.copy(BENCH / "web" / "chart.php", web / "root" / "fpm" / "chart.php")
        port = FreePort()
        (web / "lighttpd.conf").write_text(LIGHTTPD_CONF.format(
            root=web / "root", port=port, log=web / "lighttpd.log", korvid=self.korvid,
            perl=shutil.which("perl"), php_cgi=shutil.which("php-cgi"), socket=web / "fpm.sock",
            fcgi=self.build / "korvid-fcgi", fcgi_socket=web / "korvid-fcgi.sock"))
        (web / "fpm.conf").write_text(FPM_CONF.format(log=web / "fpm.log", socket=web / "fpm.sock"))
        fpm = [FindFpm(), "--nodaemonize", "--fpm-config", web / "fpm.conf"]
        if os.geteuid() == 0:
            fpm.append("--allow-to-run-as-root")
        servers = []
        try:
            servers.append(Serve(fpm, web / "fpm.out", lambda: (web / "fpm.sock").exists()))
            self.fpm_master = servers[-1].pid
            servers.append(Serve(["lighttpd", "-D", "-f", web / "lighttpd.conf"],
                                 web / "lighttpd.out", lambda: Listening(port)))
            bodies = {}
            for key, path, _ in WEB_TARGETS:
                bodies[key] = web / f"{key}.png"
                self.fetch(port, path, 10, 1, bodies[key])
                # Every worker of a persistent server has served the chart before
                # it is timed (korvid-fcgi tokenizes a program once in each).
                if key in ("php-fpm", "korvid-fcgi"):
                    self.fetch(port, path, 160, 8)
            self.fcgi_chart = bodies["korvid-fcgi"].read_bytes()
            per = {1: 1800, 8: 3600} if not self.quick else {1: 30, 8: 60}
            rounds = 1 if self.quick else 9
            results = {}
            for clients, requests in per.items():
                for key, _, _ in WEB_TARGETS:
                    results[key, clients] = ([], 0.0, [])
                for _ in range(rounds):
                    for key, path, _ in WEB_TARGETS:
                        wall, latencies = self.fetch(port, path, requests // rounds, clients)
                        got, took, each = results[key, clients]
                        results[key, clients] = (got + latencies, took + wall,
                                                 each + [len(latencies) / wall])
            # Right after the load, and at rest: a korvid-fcgi worker gives back
            # what its requests freed once a second passes without one.
            memory = {"busy": self.web_memory()}
            time.sleep(2)
            memory["idle"] = self.web_memory()
            long_run = self.web_long_run(port)
        finally:
            for server in reversed(servers):
                server.terminate()
                server.wait(timeout=30)
        rows = []
        rate = {}
        for clients in per:
            for key, _, label in WEB_TARGETS:
                latencies, wall, _ = results[key, clients]
                rate[key, clients] = len(latencies) / wall
        for clients in per:
            for key, _, label in WEB_TARGETS:
                latencies, _, _ = results[key, clients]
                ms = sorted(v / 1000 for v in latencies)
                rows.append([label, clients, len(ms), f"{rate[key, clients]:,.0f}",
                             f"{rate['korvid', clients] / rate[key, clients]:.2f}",
                             f"{statistics.median(ms):.1f} ms", f"{Percentile(ms, 99):.1f} ms"])
        self.table(["served by", "clients", "requests", "requests per second",
                    "korvid's rate ÷ this", "median latency", "99th percentile"], rows)
        verdicts = []
        for clients in per:
            peer = max(rate["php-cgi", clients], rate["perl", clients])
            ratio = rate["korvid", clients] / peer
            word = self.verdict(f"Chart over HTTP, {clients} client{'s' * (clients > 1)}: korvid's "
                                f"requests per second against the faster CGI peer's",
                                f"{ratio:.2f}", f"≥ {WEB_GOAL}", ratio >= WEB_GOAL)
            verdicts.append(f"{clients} client{'s' * (clients > 1)}: **{ratio:.2f}, {word}**")
        fcgi_verdicts = []
        for clients in per:
            # Round by round: a drift of the machine's load between rounds
            # moves both servers' rates of that round alike.
            ratio = statistics.median(k / p for k, p in zip(results["korvid-fcgi", clients][2],
                                                            results["php-fpm", clients][2]))
            word = self.verdict(f"Chart over HTTP, {clients} client{'s' * (clients > 1)}: korvid-fcgi's "
                                f"requests per second against PHP-FPM's", f"{ratio:.2f}",
                                f"≥ {FCGI_GOAL}", ratio >= FCGI_GOAL)
            fcgi_verdicts.append(f"{clients} client{'s' * (clients > 1)}: **{ratio:.2f}, {word}**")
        self.say(f"The chart of `examples/chart.cgi` (a 320×200 palette image: a title and the "
                 f"scale in gd's medium bold and tiny fonts, two axes, a bar for each of the 12 "
                 f"numbers of the query string `{WEB_QUERY}`, written as PNG after its header), "
                 f"and the same gd calls in `bench/web/chart.php` and `bench/web/chart.pl`, "
                 f"behind one lighttpd "
                 f"{LighttpdVersion()} on 127.0.0.1: korvid, php-cgi and perl started by mod_cgi "
                 f"for every request, and php-fpm's 8 persistent workers (static pool, opcache as "
                 f"Debian configures it) reached through mod_fastcgi. The client is `bench/load`: "
                 f"each request a new connection, the next request sent when the last response "
                 f"has been read, from 1 or 8 threads; {rounds} round{'s' * (rounds > 1)} of every server in "
                 f"turn, rates over the rounds' summed time, after 10 requests to each server and "
                 f"160 more from 8 threads to each of the two with persistent workers, so that "
                 f"every worker has served the chart before it is timed. Goal: korvid's rate at least {WEB_GOAL} × "
                 f"the faster of PHP's and Perl's CGI: " + "; ".join(verdicts) + ". korvid-fcgi "
                 f"(8 workers, started by the same lighttpd through mod_fastcgi's bin-path, on a Unix "
                 f"socket as php-fpm's) runs the same `examples/chart.cgi`, tokenized once per worker; "
                 f"its ratio to php-fpm is the median of the {rounds} rounds' ratios. "
                 f"Goal: its rate at least {FCGI_GOAL} × php-fpm's: " + "; ".join(fcgi_verdicts) + ".")
        self.say()
        self.web_same(bodies)
        self.web_fcgi_report(memory, long_run)
        self.web_costs(cgi, web, results)
        self.web_fcgi_costs(web)

    def fetch(self, port, path, requests, clients, body=None):
        """Requests through the load client; (seconds, [latency in µs])."""
        cmd = [self.load, port, "/" + path + WEB_QUERY, requests, clients]
        if body:
            cmd.append(body)
        r = self.run(cmd)
        if r.returncode != 0:
            sys.exit(f"bench: load {path}: {r.stdout.splitlines()[:1]} {r.stderr[-1000:]}")
        lines = r.stdout.splitlines()
        fields = dict(f.split("=") for f in lines[0].split())
        return int(fields["wall_us"]) / 1e6, [int(v) for v in lines[1:]]

    def web_same(self, bodies):
        rows = []
        for key, _, label in WEB_TARGETS[1:]:
            r = self.run([self.imgcompare, bodies["korvid"], bodies[key]])
            if r.returncode == 2:
                sys.exit(f"bench: imgcompare: {r.stderr}")
            fields = dict(f.split("=") for f in r.stdout.split())
            rows.append([f"korvid against {label}", fields["differing_pixels"],
                         "yes" if bodies["korvid"].read_bytes() == bodies[key].read_bytes()
                         else "no"])
        self.say("The PNG each server sent, korvid's against the others':")
        self.say()
        self.table(["images", "differing pixels", "bytes equal"], rows)

    def web_memory(self):
        """Each warm worker's memory in KiB, korvid-fcgi's and php-fpm's:
        {server: {pid: (resident, proportional)}}."""
        processes = Processes()
        fcgi = str(self.build / "korvid-fcgi")
        found = {"korvid-fcgi": {}, "php-fpm": {}}
        for pid, (parent, words) in processes.items():
            if words[:1] == [fcgi] and processes.get(parent, (0, []))[1][:1] == [fcgi]:
                found["korvid-fcgi"][pid] = Memory(pid)
            elif parent == self.fpm_master:
                found["php-fpm"][pid] = Memory(pid)
        return found

    def web_long_run(self, port):
        """Many requests through korvid-fcgi, a tenth of them leaving their
        images behind or failing; every answer checked, the workers' memory
        sampled on the way."""
        total = 10000 if self.quick else 100000
        parts = 100
        each = total // parts
        mix = [("fcgi/chart.cgi" + WEB_QUERY, each * 9 // 10, "200"),
               ("fcgi/leak.cgi", each // 20, "200"), ("fcgi/fail.cgi", each // 20, "500")]
        want = {"fcgi/leak.cgi": b"left 1 1\n"}
        body = self.work / "long-run.body"
        served, wrong, samples = 0, 0, []
        for part in range(1, parts + 1):
            for path, n, status in mix:
                r = self.run([self.load, port, "/" + path, n, 8, body, status])
                fields = dict(f.split("=") for f in r.stdout.splitlines()[0].split())
                wrong += int(fields["failed"])
                got = body.read_bytes() if body.exists() else b""
                if path in want and got != want[path]:
                    wrong += n
                if path.startswith("fcgi/chart.cgi") and got != self.fcgi_chart:
                    wrong += n
                body.unlink(missing_ok=True)
                served += n
            if part in (1, 10, parts // 2, parts):
                samples.append((part * each, self.web_memory()["korvid-fcgi"]))
        return {"requests": served, "wrong": wrong, "samples": samples}

    def web_fcgi_report(self, memory, long_run):
        rows, median = [], {}
        for when, label in (("busy", "right after the load"), ("idle", "2 s later, at rest")):
            for server in ("korvid-fcgi", "php-fpm"):
                values = list(memory[when][server].values())
                if not values:
                    continue
                rss = statistics.median(v[0] for v in values)
                pss = statistics.median(v[1] for v in values)
                median[when, server] = rss
                rows.append([server, label, len(values), f"{rss:,.0f} KiB", f"{pss:,.0f} KiB"])
        self.say("### korvid-fcgi: a warm worker's memory, and a long run")
        self.say()
        self.table(["workers of", "read", "workers", "resident (median)", "proportional (median)"], rows)
        busy = (median[("busy", "korvid-fcgi")] / median[("busy", "php-fpm")]
                if median.get(("busy", "php-fpm")) and ("busy", "korvid-fcgi") in median else None)
        ratio = (median[("idle", "korvid-fcgi")] / median[("idle", "php-fpm")]
                 if median.get(("idle", "php-fpm")) and ("idle", "korvid-fcgi") in median else None)
        word = self.verdict("A warm korvid-fcgi worker's resident memory at rest against a PHP-FPM worker's",
                            f"{ratio:.2f}" if ratio else "—", f"≤ {FCGI_MEMORY_GOAL:.2f}",
                            None if ratio is None else ratio <= FCGI_MEMORY_GOAL)
        self.say(f"Read from `/proc/PID/smaps_rollup` of every worker after the measurements above "
                 f"(each has served its share of 3,600 charts), once right after the last request and "
                 f"once 2 s later, when the workers wait at rest for the next: a korvid-fcgi worker "
                 f"keeps up to a mebibyte that its requests freed while requests come, and gives it "
                 f"back after a second without one. *resident* counts every page the worker "
                 f"has in memory, shared libraries and php-fpm's opcache included; *proportional* "
                 f"divides each shared page among the processes that map it. Goal: korvid-fcgi's "
                 f"resident memory at rest at most a third of php-fpm's: **{ratio:.2f}, {word}** "
                 f"(right after the load: {busy:.2f})." if ratio and busy
                 else "php-fpm's workers were not found.")
        self.say()
        rows, first, last = [], None, None
        for requests, workers in long_run["samples"]:
            values = sorted(v[0] for v in workers.values())
            rows.append([f"{requests:,}", len(values), f"{values[0]:,} KiB",
                         f"{statistics.median(values):,.0f} KiB", f"{values[-1]:,} KiB"])
            if requests == long_run["samples"][1][0]:
                first = workers
            last = workers
        self.table(["after requests", "workers", "smallest resident", "median", "largest"], rows)
        growth = max(last[pid][0] - first[pid][0] for pid in last if pid in first) \
            if first and any(pid in first for pid in last) else None
        flat = growth is not None and growth <= FCGI_GROWTH_GOAL and long_run["wrong"] == 0
        word = self.verdict(f"Long run of {long_run['requests']:,} requests through korvid-fcgi: "
                            f"a worker's growth from the tenth part to the end, every answer right",
                            f"{growth} KiB, {long_run['wrong']} wrong" if growth is not None else "—",
                            f"≤ {FCGI_GROWTH_GOAL} KiB, 0 wrong", flat)
        self.say(f"The long run: {long_run['requests']:,} requests through the same lighttpd and "
                 f"korvid-fcgi, from 8 clients, in 100 parts of 90 % charts, 5 % a program that leaves "
                 f"five 200×200 true-colour images behind (one the tile of another), 5 % a program that "
                 f"fails with error 40 (status 500). Every chart is checked against GdImagePng's bytes, "
                 f"every other answer against its status and body: {long_run['wrong']} wrong. The "
                 f"workers' resident memory after the first part, the tenth, the half and the last; the "
                 f"largest growth of one worker from the tenth part to the end is {growth} KiB: "
                 f"**{word}**.")
        self.say()

    def web_fcgi_costs(self, web):
        """Where one warm korvid-fcgi request goes, in instructions: one
        worker under callgrind, 1 request and 1 + N, the difference over N."""
        chart = web / "root" / "fcgi" / "chart.cgi"
        params = {"SCRIPT_FILENAME": str(chart), "QUERY_STRING": WEB_QUERY[1:],
                  "REQUEST_METHOD": "GET", "GATEWAY_INTERFACE": "CGI/1.1"}
        n = 10 if self.quick else 100
        counts = {}
        for requests in (1, 1 + n):
            for old in self.work.glob(f"fcgi-{requests}.*.cg"):
                old.unlink()
            port = FreePort()
            server = subprocess.Popen(
                ["valgrind", "--tool=callgrind", f"--callgrind-out-file={self.work}/fcgi-{requests}.%p.cg",
                 str(self.build / "korvid-fcgi"), "--workers", "1", "--listen", f"127.0.0.1:{port}"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                for _ in range(600):
                    if Listening(port):
                        break
                    time.sleep(0.1)
                for _ in range(requests):
                    out = FastcgiRequest(("127.0.0.1", port), params)
                    if not out.endswith(self.fcgi_chart):
                        sys.exit(f"bench: korvid-fcgi under callgrind answered {out[:200]!r}")
            finally:
                server.terminate()
                server.wait(timeout=120)
            # The worker's profile: the larger of the two processes'.
            worker = max(self.work.glob(f"fcgi-{requests}.*.cg"), key=self.total)
            inc = self.profile(worker, True)
            parts = {
                "total": self.total(worker),
                "run": Find(inc, "RunRexxImage"),
                "calls": FindIn(inc, "Run", "table.cpp"),
                "png": Find(inc, "_gdImagePngCtxEx"),
                # korvid fills a rectangle of a plain colour itself (drawing.cpp).
                "drawing": sum(Find(inc, f) for f in ("gdImageCreate", "gdImageColorAllocate",
                                                       "gdImageLine", "gdImageFilledRectangle",
                                                       "gdImageString", "gdImageDestroy")) +
                           FindIn(inc, "FilledRectangle", "drawing.cpp"),
                "scan": FindIn(inc, "Prepared::Prepared", "writers.cpp"),
                "restart": Find(inc, "RestartRexxInterpreter"),
                "fastcgi": sum(Find(inc, f) for f in ("FCGX_Accept_r", "FCGX_Finish_r", "FCGX_GetStr",
                                                       "FCGX_PutStr", "FCGX_GetParam",
                                                       "FCGX_SetExitStatus", "FCGX_Detach")),
            }
            counts[requests] = parts
        per = {k: (counts[1 + n][k] - counts[1][k]) / n for k in counts[1]}
        rows = [
            ("interpreting the tokenized program (Regina)", per["run"] - per["calls"]),
            ("the package's own code (arguments, handles, results)",
             per["calls"] - per["png"] - per["drawing"] - per["scan"]),
            ("the PNG writer's pass over every pixel before gd writes it", per["scan"]),
            ("gd drawing: the image, colours, lines, bars, text", per["drawing"]),
            ("PNG encoding (libpng and zlib)", per["png"]),
            ("FastCGI: libfcgi reading the request and writing the answer", per["fastcgi"]),
            ("the server: descriptors, environment, the program's lookup, the runtime's start and end",
             per["total"] - per["run"] - per["restart"] - per["fastcgi"]),
            ("after the answer: the interpreter discarded and started afresh", per["restart"]),
        ]
        table = [[what, f"{v:,.0f}", f"{v / per['total'] * 100:.0f} %"] for what, v in rows]
        table.append(["**one warm request**", f"**{per['total']:,.0f}**", "100 %"])
        self.say("### Where a warm korvid-fcgi request goes")
        self.say()
        self.say(f"One worker under callgrind, serving the chart 1 and {1 + n} times (requests from a "
                 f"FastCGI client of the bench's own, no web server); the worker's counts of the "
                 f"second run less the first's, over {n}: inclusive counts of the routines that do "
                 f"each part, in instructions per request:")
        self.say()
        self.table(["part", "instructions", "share"], table)
        self.fcgi_split = per

    def web_costs(self, cgi, web, results):
        """Where a korvid request's time goes, and what the others cost."""
        self.say("### What a request costs, and where it goes")
        self.say()
        env = dict(os.environ, GATEWAY_INTERFACE="CGI/1.1", REQUEST_METHOD="GET",
                   QUERY_STRING=WEB_QUERY[1:], REDIRECT_STATUS="200")
        (web / "root" / "empty.php").write_text("<?php\n")
        empty = BENCH / "rexx" / "empty.rexx"
        runs = 10 if self.quick else 100
        cmds = {
            "true": ["true"],
            "korvid-empty": [self.korvid, empty],
            "korvid": [self.korvid, web / "root" / "chart.cgi"],
            "php-empty": [f"SCRIPT_FILENAME={web / 'root' / 'empty.php'}", "php-cgi"],
            "php-cgi": [f"SCRIPT_FILENAME={web / 'root' / 'chart.php'}", "php-cgi"],
            "perl-empty": ["perl", "-e", ""],
            "perl-gd": ["perl", "-MGD", "-e", ""],
            "perl": ["perl", web / "root" / "chart.pl"],
        }
        m = self.medians(cmds, runs, env=env)
        ms = {k: v["wall"] * 1000 for k, v in m.items()}
        latency = {key: statistics.median(results[key, 1][0]) / 1000 for key, _, _ in WEB_TARGETS}
        total = self.callgrind_all({"korvid": ("web-korvid", cmds["korvid"])}, env=env)["korvid"]
        inc = self.profile(self.work / "web-korvid.cg", True)
        program = Find(inc, "RexxStart")
        fonts = Find(inc, "FT_Init_FreeType") + Find(inc, "FT_Open_Face")
        drawing = Find(inc, "gdImageLine") + Find(inc, "gdImageFilledRectangle") + \
            Find(inc, "gdImageString") + Find(inc, "gdImageStringFTEx") - fonts
        encoding = Find(inc, "_gdImagePngCtxEx")
        own = {f.name for folder in ("package", "common", "host") for f in (ROOT / folder).iterdir()}
        package = sum(v for k, v in self.profile(self.work / "web-korvid.cg", False).items()
                      if k.partition(" (")[2].rstrip(")") in own)
        interpreting = program - package - fonts - drawing - encoding
        loader = Find(inc, "_dl_start")
        register = Find(inc, "RegisterRxFunctions")
        outside = total - program
        parts = [
            ("start-up: the dynamic loader loading and linking the libraries", loader),
            ("start-up: registering the functions", register),
            ("start-up and exit: the rest (libc, Regina's set-up, freeing)",
             outside - loader - register),
            ("interpreting the program (Regina)", interpreting),
            ("the package's own code (arguments, handles, results, checks before gd)", package),
            ("loading fonts: FreeType's start and a TrueType file" +
             (" (none here: gd's own fonts are part of the program)" if not fonts else ""), fonts),
            ("drawing: lines, bars, text", drawing),
            ("encoding the PNG (libpng and zlib)", encoding),
        ]
        rows = [[what, f"{n:,}", f"{n / total * 100:.0f} %"] for what, n in parts]
        rows.append(["**one request**", f"**{total:,}**", "100 %"])
        self.say(f"One korvid request, run by itself with the request's environment under "
                 f"callgrind, in instructions (inclusive counts of the routines that do each "
                 f"part; the package's own code is the self count of every function in its "
                 f"sources, wherever it runs; symbols bound as the program runs are counted "
                 f"where they are first called):")
        self.say()
        self.table(["part", "instructions", "share"], rows)
        time_rows = [
            ["starting any process (`/bin/true`)", f"{ms['true']:.2f} ms"],
            ["korvid's start-up and exit above that (an empty program)",
             f"{ms['korvid-empty'] - ms['true']:.2f} ms"],
            ["the chart program: interpreting, drawing, encoding",
             f"{ms['korvid'] - ms['korvid-empty']:.2f} ms"],
            ["the server: lighttpd's fork and exec, pipes, HTTP over loopback",
             f"{latency['korvid'] - ms['korvid']:.2f} ms"],
            ["**a request, median latency at 1 client**", f"**{latency['korvid']:.2f} ms**"],
        ]
        self.say("The same request in wall time: the program run by itself (medians of "
                 f"{runs} interleaved runs through `timer`) against the median latency of "
                 "section 7 at one client:")
        self.say()
        self.table(["part", "wall time"], time_rows)
        peer_rows = [
            ["PHP as CGI", f"{ms['php-empty']:.1f} ms (an empty script)", f"{ms['php-cgi']:.1f} ms",
             f"{latency['php-cgi']:.1f} ms"],
            ["Perl as CGI", f"{ms['perl-empty']:.1f} ms (`perl -e ''`), "
             f"{ms['perl-gd']:.1f} ms with `-MGD`", f"{ms['perl']:.1f} ms",
             f"{latency['perl']:.1f} ms"],
            ["korvid as CGI", f"{ms['korvid-empty']:.1f} ms (an empty program)",
             f"{ms['korvid']:.1f} ms", f"{latency['korvid']:.1f} ms"],
            ["PHP under php-fpm", "none: the worker is running", "",
             f"{latency['php-fpm']:.1f} ms"],
        ]
        self.say("Every server's request beside korvid's:")
        self.say()
        self.table(["served by", "start-up", "the chart program by itself", "median latency"],
                   peer_rows)
        gap = latency["korvid"] - latency["php-fpm"]
        self.say(f"korvid's request takes {gap:.1f} ms longer than php-fpm's "
                 f"({latency['korvid']:.1f} against {latency['php-fpm']:.1f} ms). Of korvid's, "
                 f"{ms['korvid-empty']:.1f} ms are a process being started and ended "
                 f"({ms['true']:.1f} ms of it any process's cost here) and "
                 f"{latency['korvid'] - ms['korvid']:.1f} ms the server's fork and pipes: a CGI "
                 f"program pays both on every request, a php-fpm worker neither. The chart itself "
                 f"takes korvid {ms['korvid'] - ms['korvid-empty']:.1f} ms.")
        self.say()
        self.web_ms = ms
        self.web_latency = latency

    # -- all ------------------------------------------------------------

    def summary(self):
        head = ["# korvid benchmarks", "",
                "Written by `bench/run`; every figure below comes from one run of it, side by "
                "side on one machine. Instruction counts are valgrind callgrind's (whole process, "
                "deterministic); times and memory are medians of interleaved runs, and only their "
                "ratios mean much on a shared machine.", "",
                f"Machine: {os.cpu_count()} cores; {Versions()}.", "",
                "## Goals", "",
                "| goal | measured | target | |", "|---|---:|---:|---|"]
        for what, value, goal, word in self.verdicts:
            shown = {"met": "met", "MISSED": "**missed**"}.get(word, word)
            head.append(f"| {what} | {value} | {goal} | {shown} |")
        head.append("")
        return head


LIGHTTPD_CONF = """\
server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{log}"
server.max-connections = 256
server.modules = ("mod_fastcgi", "mod_cgi")
cgi.assign = (".cgi" => "{korvid}", ".pl" => "{perl}", ".php" => "{php_cgi}")
$HTTP["url"] =~ "^/fpm/" {{
    fastcgi.server = (".php" => (("socket" => "{socket}")))
}}
$HTTP["url"] =~ "^/fcgi/" {{
    fastcgi.server = (".cgi" => (("socket" => "{fcgi_socket}", "bin-path" => "{fcgi} --workers 8",
                                  "max-procs" => 1)))
}}
"""

# The long run's programs besides the chart: one that leaves its images
# behind, one that fails (error 40 before it writes anything: status 500).
LONG_RUN_PROGRAMS = {
    "leak.cgi": "say 'Content-Type: text/plain'; say\n"
                "do i = 1 to 5; im.i = GdImageCreateTrueColor(200, 200); end\n"
                "call GdImageSetTile im.1, im.2\n"
                "say 'left' (im.1 <> '') (im.5 <> '')\n",
    "fail.cgi": "im = GdImageCreate(100, 100)\nx = GdImageCreate('wide', 1)\n",
}

FPM_CONF = """\
[global]
error_log = {log}
daemonize = no

[chart]
listen = {socket}
pm = static
pm.max_children = 8
"""


def FreePort():
    """A port on the loopback that nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def Listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def Serve(cmd, log, ready):
    """Starts a server in the foreground of its own; waits until ready()."""
    out = open(log, "w")
    proc = subprocess.Popen([str(c) for c in cmd], stdout=out, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL)
    out.close()
    for _ in range(200):
        if ready():
            return proc
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.terminate()
    proc.wait(timeout=30)
    sys.exit(f"bench: {' '.join(map(str, cmd))} did not start:\n{Path(log).read_text()[-2000:]}")


def Processes():
    """{pid: (parent pid, command-line words)} of every process."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            words = Path(f"/proc/{pid}/cmdline").read_bytes().decode(errors="replace").split("\0")
            parent = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError):
            continue
        found[int(pid)] = (parent, [w for w in words if w])
    return found


def Memory(pid):
    """(resident, proportional) memory of a process, in KiB."""
    fields = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        name, _, value = line.partition(":")
        if value.strip().endswith("kB"):
            fields[name] = int(value.split()[0])
    return fields.get("Rss", 0), fields.get("Pss", 0)


def FastcgiRequest(address, params):
    """One FastCGI request of its own (a begin record, the parameters, an
    empty body); what the server writes on its standard output."""
    def record(kind, content):
        return struct.pack(">BBHHBx", 1, kind, 1, len(content), 0) + content

    def length(n):
        return bytes([n]) if n < 128 else struct.pack(">I", n | 0x80000000)
    encoded = b"".join(length(len(k.encode())) + length(len(v.encode())) + k.encode() + v.encode()
                       for k, v in params.items())
    data = (record(1, struct.pack(">HB5x", 1, 0)) + record(4, encoded) + record(4, b"") +
            record(5, b""))
    with socket.create_connection(address, timeout=600) as s:
        s.sendall(data)
        got = b""
        while chunk := s.recv(65536):
            got += chunk
    out = b""
    while len(got) >= 8:
        _, kind, _, size, padding = struct.unpack(">BBHHB", got[:7])
        if kind == 6:
            out += got[8:8 + size]
        got = got[8 + size + padding:]
    return out


def FindIn(costs, function, file):
    """The largest count of a function of that name in that source file (a
    template's instances, one key in the profile, count as one function)."""
    best = 0
    for key, value in costs.items():
        fn = key.split(" (")[0]
        named = fn == function or fn.endswith("::" + function) or fn.startswith(function + "<")
        if named and key.endswith(f"({file})"):
            best = max(best, value)
    return best


def FindFpm():
    for name in ("php-fpm", *(f"php-fpm{v}" for v in ("8.4", "8.3", "8.2", "8.1"))):
        for folder in ("/usr/sbin", "/usr/bin"):
            if Path(folder, name).exists():
                return Path(folder, name)
    sys.exit("bench: php-fpm is not installed (bench/run installs it)")


def LighttpdVersion():
    r = subprocess.run(["lighttpd", "-v"], capture_output=True, text=True)
    m = re.search(r"lighttpd/(\S+)", r.stdout + r.stderr)
    return m.group(1) if m else "?"


def Percentile(ordered, p):
    """The p-th percentile of an ordered list (nearest rank)."""
    rank = max(1, -(-len(ordered) * p // 100))
    return ordered[int(rank) - 1]


def Shorten(name):
    """A readable function key: file name and function, no object or arguments."""
    name = re.sub(r"\s*\[[^\]]*\]\s*$", "", name)
    file, _, fn = name.partition(":")
    file = os.path.basename(file)
    fn = fn.replace("(anonymous namespace)::", "")
    if "_Hashtable<" in fn:
        fn = "std::unordered_map::" + fn.split(">::")[-1]
    fn = re.sub(r"\(.*", "", fn) or fn
    fn = re.sub(r"^(unsigned long|int|void|char|bool) ", "", fn)
    return f"{fn} ({file})" if file and file != "???" else fn


def Find(costs, function):
    """The largest count of a function whose name is function."""
    best = 0
    for key, value in costs.items():
        fn = key.split(" (")[0]
        if fn == function or fn.endswith("::" + function):
            best = max(best, value)
    return best


def Versions():
    def first(cmd):
        try:
            r = subprocess.run(cmd, capture_output=True, text=True)
            return (r.stdout or r.stderr).splitlines()[0]
        except (OSError, IndexError):
            return "?"
    perl_gd = first(["perl", "-MGD", "-e", "print $GD::VERSION"])
    php = first(["php", "-r", "echo PHP_VERSION, ' gd ', GD_VERSION;"])
    regina = first(["regina", "-v"])
    return f"{regina}; Perl GD {perl_gd}; PHP {php}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=str(ROOT / "build-d"))
    parser.add_argument("--quick", action="store_true", help="fewer runs and shorter loops")
    parser.add_argument("--results", default=str(BENCH / "RESULTS.md"))
    args = parser.parse_args()
    b = Bench(Path(args.build).resolve(), args.quick)
    b.per_call()
    b.hot_path()
    b.jobs()
    b.startup()
    b.scale()
    b.compare()
    b.thumbnails()
    b.web()
    notes = BENCH / "findings.md"
    text = b.summary() + b.lines
    if notes.exists():
        text += [notes.read_text().rstrip(), ""]
    Path(args.results).write_text("\n".join(text) + "\n")
    print()
    for what, value, goal, word in b.verdicts:
        print(f"{word:7} {what}: {value} (goal {goal})")
    print(f"bench: wrote {args.results}")


if __name__ == "__main__":
    main()
