#!/usr/bin/env python3
"""korvid's benchmarks: runs every measurement side by side, prints the
table and writes bench/RESULTS.md.

Run through bench/run, which installs the tools and builds build-d first.
Instruction counts come from valgrind's callgrind (the same on every run);
times and peak memory are medians of interleaved runs, given as ratios.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Goals.
CALL_GOAL = 1.05      # korvid's GdImageSetPixel loop against the floor, per call
STARTUP_GOAL = 1.20   # korvid's empty program against regina's
LIVE_GOAL = 1.05      # a call with 10,000 live images against one
CHURN_GOAL = 1.05     # peak memory for 1,000,000 images created against 100,000

# The per-call loops: program, function, the gd routine it makes.
LOOPS = [
    ("setpixel.rexx", "GdImageSetPixel", "gdImageSetPixel"),
    ("getpixel.rexx", "GdImageGetPixel", "gdImageGetPixel"),
    ("line.rexx", "GdImageLine", "gdImageLine"),
    ("colorallocate.rexx", "GdImageColorAllocate", "gdImageColorAllocate"),
    ("string.rexx", "GdImageString", "gdImageString"),
]


class Bench:
    def __init__(self, build, quick):
        self.build = build
        self.korvid = build / "korvid"
        self.floor = build / "bench" / "floor"
        self.lean = build / "bench" / "korvid-lean"
        self.imgcompare = build / "bench" / "imgcompare"
        self.work = build / "bench" / "work"
        self.work.mkdir(parents=True, exist_ok=True)
        self.quick = quick
        self.n1, self.n2 = (1000, 3000) if quick else (1000, 11000)
        self.runs = 3 if quick else 11
        self.lines = []  # of RESULTS.md
        self.verdicts = []

    # -- measuring ------------------------------------------------------

    def run(self, cmd, **kw):
        return subprocess.run([str(c) for c in cmd], cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, **kw)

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

    def timed(self, cmd):
        """Wall time in seconds and peak resident memory in KiB of one run.

        The peak comes from /usr/bin/time: a child's ru_maxrss counts its
        memory from before exec too, which for a child of this Python
        process would be Python's own."""
        rss = self.work / "rss.txt"
        start = time.perf_counter()
        r = self.run(["/usr/bin/time", "-f", "%M", "-o", rss] + cmd)
        elapsed = time.perf_counter() - start
        if r.returncode != 0:
            sys.exit(f"bench: {' '.join(map(str, cmd))} failed ({r.returncode}):\n{r.stderr[-2000:]}")
        return elapsed, int(rss.read_text().split()[-1])

    def medians(self, commands, runs):
        """Runs the commands in turn, runs times each; median time and memory."""
        for cmd in commands.values():
            self.timed(cmd)  # warm the page cache
        times = {k: [] for k in commands}
        memory = {k: [] for k in commands}
        for _ in range(runs):
            for key, cmd in commands.items():
                t, m = self.timed(cmd)
                times[key].append(t)
                memory[key].append(m)
        return ({k: statistics.median(v) for k, v in times.items()},
                {k: statistics.median(v) for k, v in memory.items()})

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
        word = "met" if met else "MISSED"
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
        for program, function, gd in LOOPS:
            prog = BENCH / "rexx" / program
            counts = {}
            for host in ("korvid", "floor"):
                for n in (self.n1, self.n2):
                    cmd = ([self.korvid, prog, "korvid", n] if host == "korvid"
                           else [self.floor, function, prog, "floor", n])
                    counts[host, n] = self.callgrind(f"call-{function}-{host}-{n}", cmd)
            kv = (counts["korvid", self.n2][0] - counts["korvid", self.n1][0]) / d
            fv = (counts["floor", self.n2][0] - counts["floor", self.n1][0]) / d
            inc2 = self.profile(counts["korvid", self.n2][1], True)
            inc1 = self.profile(counts["korvid", self.n1][1], True)
            gdv = (Find(inc2, gd) - Find(inc1, gd)) / d
            pkg = kv - fv - gdv
            ratio = kv / fv
            goal = ""
            if function == "GdImageSetPixel":
                met = ratio <= CALL_GOAL
                goal = f"≤ {CALL_GOAL}: " + self.verdict(
                    "Per call, GdImageSetPixel against the floor", f"{ratio:.3f}",
                    f"≤ {CALL_GOAL}", met)
            rows.append([function, f"{fv:,.0f}", f"{kv:,.0f}", f"{pkg:,.0f}", f"{gdv:,.0f}",
                         f"{ratio:.3f}", f"{(fv + pkg) / fv:.3f}", goal])
            self.call_profiles[function] = [counts[h, n][1] for h in ("korvid", "floor")
                                            for n in (self.n1, self.n2)]
        self.table(["function", "floor", "korvid", "package", "gd", "korvid ÷ floor",
                    "(floor + package) ÷ floor", "goal"], rows)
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
        for function in ("GdImageSetPixel", "GdImageGetPixel", "GdImageString"):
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
                 f"Whole-process wall time and peak resident memory: medians of {self.runs} "
                 f"interleaved runs. Instructions: one callgrind run each (whole process).")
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
            times, memory = self.medians(cmds, self.runs)
            instr = {k: self.callgrind(f"job-{job}-{k}", c)[0] for k, c in cmds.items()}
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
        if self.lean.exists():
            hosts["korvid-lean"] = [self.lean, empty]
        counts = {k: self.callgrind(f"startup-{k}", c) for k, c in hosts.items()}
        times, memory = self.medians(hosts, self.runs * 3)
        rows = []
        for k in hosts:
            inc = self.profile(counts[k][1], True)
            loader = Find(inc, "_dl_start") + Find(inc, "_dl_runtime_resolve_xsavec") + \
                Find(inc, "_dl_runtime_resolve_xsave") + Find(inc, "_dl_runtime_resolve_fxsave")
            register = Find(inc, "RegisterRxFunctions")
            relocs = self.relocations(hosts[k])
            rows.append([k, f"{counts[k][0]:,}", f"{counts[k][0] / counts['regina'][0]:.2f}",
                         f"{loader:,}", f"{register:,}" if register else "—", relocs,
                         f"{times[k] * 1000:.2f} ms", f"{times[k] / times['regina']:.2f}",
                         f"{memory[k] / 1024:.1f} MiB"])
        self.table(["host", "instructions", "÷ regina", "in the dynamic loader",
                    "in RegisterRxFunctions", "symbol relocations", "time", "÷ regina",
                    "peak memory"], rows)
        ratio = counts["korvid"][0] / counts["regina"][0]
        word = self.verdict("Start-up, korvid against regina (instructions)", f"{ratio:.2f}",
                            f"≤ {STARTUP_GOAL}", ratio <= STARTUP_GOAL)
        self.say(f"Goal: korvid ≤ {STARTUP_GOAL} × regina in instructions: **{ratio:.2f}, {word}**. "
                 f"*korvid-lean* is korvid's own objects linked with `-static-libstdc++ "
                 f"-static-libgcc -no-pie` and static libpng, libjpeg, FreeType (with its brotli "
                 f"and bzip2) and zlib; it shows what the link alone decides. *floor* registers one "
                 f"function where korvid registers 69. Regina's first registration also starts "
                 f"the interpreter's own library (about 250,000 instructions that `regina` spends "
                 f"in its main as well).")
        self.say()
        per_row = (self.startup_reg("korvid", counts) - self.startup_reg("floor", counts)) / 68
        self.say(f"Each of korvid's 69 registrations costs Regina about {per_row:,.0f} instructions "
                 f"(RegisterRxFunctions of korvid against the floor's single row, per extra row).")
        self.say()
        if "korvid-lean" in counts:
            self.lean_ratio = counts["korvid-lean"][0] / counts["regina"][0]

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
        times, memory = self.medians(cmds, 1 if self.quick else 9)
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
            head.append(f"| {what} | {value} | {goal} | {'met' if word == 'met' else '**missed**'} |")
        head.append("")
        return head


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
