#!/usr/bin/env python3
"""Generates REXX programs that call every function of korvid's table with
hostile arguments.

The functions, their argument counts and the kind of each argument come
from korvid-functions (built with korvid), which prints the package's list
of functions: a function added to the list is called too. Each
program is reproducible from (seed, number): the same pair gives the same
text. A program

  - makes a few small images and writes them in every format the package
    writes (plus an XBM file and a few files crafted here: true-colour and
    grey PNGs, true-colour GD and GD2), then damages copies of them
    (truncated, bit-flipped, emptied, overwritten headers, garbage);
  - calls every function of the table at least once, in random order, plus
    extra random calls and a few scenarios (brushes and tiles destroyed while
    in use, an image as its own brush or tile, images used after destroy),
    and always a fill with a colour that does not read back as itself,
    TIFF writes of live images to a full device (/dev/full), and every
    text function that draws given colours that wrap round to negative
    ints (2147483648 first);
  - wraps every call in a routine with `signal on syntax`, so that a
    rejected call (REXX error 40) is counted and the program goes on;
  - destroys every image it made, drops the functions and prints one line
    "KORVID-FUZZ calls=N ok=N rejected=N other=N".

Any REXX error other than 40 is printed as "KORVID-FUZZ-ERROR rc step" and
counted as other: either a function returned no data or the generator wrote
a faulty call.

  fuzz/rexxgen.py --seed 7 --number 3 > prog.rexx
"""

import argparse
import json
import os
import random
import re
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


# ---------------------------------------------------------------------------
# The list of functions

def find_lister():
    for build in ("build", "build-asan"):
        path = os.path.join(ROOT, build, "korvid-functions")
        if os.path.exists(path):
            return path
    raise SystemExit("no korvid-functions found; give one with --list")


# What each argument is, so that most calls get past the first argument and
# reach gd: the kinds that the list gives, and the functions whose result is
# a new image (each call gets a fresh slot h.N). The kinds themselves, with
# how to make values of each (their "fuzz"), come from korvid-functions
# --kinds: the package's one definition of each kind. All filled by
# read_table.
SIGNATURES = {}
CREATORS = set()
KINDS = {}


def read_table(lister=None):
    """[(name, minimum, maximum)] of both tables in order; maximum 0: no limit.

    The rows come from korvid-functions, which prints the package's list of
    functions; it also gives each argument's kind and each result's, and
    with --kinds the kinds."""
    lister = lister or find_lister()
    out = subprocess.run([lister], stdout=subprocess.PIPE, check=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        row = json.loads(line)
        name = row["name"]
        SIGNATURES[name] = [a["kind"] for a in row["arguments"] if a["name"] != "..."]
        if row["result"] == "image":
            CREATORS.add(name)
        maximum = 0 if row["unlimited"] else row["maximum"]
        rows.append((name, row["minimum"], maximum))
    if not rows:
        raise SystemExit(f"{lister} lists no function")
    out = subprocess.run([lister, "--kinds"], stdout=subprocess.PIPE, check=True, text=True).stdout
    for line in out.splitlines():
        kind = json.loads(line)
        KINDS[kind["kind"]] = kind
    for name, kinds in SIGNATURES.items():
        for kind in kinds:
            if kind not in KINDS:
                raise SystemExit(f"{name}: the kind {kind} is not one of korvid-functions --kinds")
            form = KINDS[kind]["fuzz"].split()
            if form[0] == "special" and not hasattr(Program, "gen_" + form[1]):
                raise SystemExit(f"kind {kind}: rexxgen.py has no generator gen_{form[1]}")
    return rows


def fuzz_tokens(kind):
    """The form of a kind's fuzz ("numbers", "words", ...) and its values."""
    form, *tokens = KINDS[kind]["fuzz"].split()
    return form, tokens


# Called once, after every image is destroyed: later calls would find no function.
# (GdLoadFuncs, which takes any arguments and registers nothing under korvid,
# is called at random like the rest.)
LAST = {"GdDropFuncs"}


# ---------------------------------------------------------------------------
# REXX literals

def lit(text):
    """A REXX expression for the string: quoted when printable, else hex."""
    if isinstance(text, bytes):
        data = text
    else:
        data = text.encode("latin-1")
    if len(data) > 40 and len(set(data)) == 1:
        return f"copies({lit(data[:1])}, {len(data)})"
    if all(32 <= b < 127 for b in data):
        return "'" + data.decode("ascii").replace("'", "''") + "'"
    return "'" + data.hex().upper() + "'x"


NUMBER_HOSTILE = ["''", None, "'-1'", "'+1'", "' 1'", "'1 '", "'1.0'", "'1e3'", "'3.5'",
                  "'abc'", "'0'", "'2147483647'", "'2147483648'", "'4294967295'",
                  "'4294967296'", "'4294967297'", "'99999999999'", "copies('9', 300)",
                  "'00'x", "'7'||'00'x", "'-2147483648'", "'1,2'", "'0x10'", "'FF'x",
                  "copies('1', 20)", "'000000000000000000000012'"]

HANDLE_HOSTILE = ["''", None, "'0'", "'-1'", "'+1'", "' 1'", "'1.0'", "'abc'", "'999999999'",
                  "'1000000000'", "'2147483647'", "'2147483648'", "'4294967295'",
                  "'4294967296'", "'4294967297'", "'99999999999'", "copies('9', 300)",
                  "'1'||'00'x", "'00'x", "'H.999'"]

COLOUR_WORDS = ["GDSTYLED", "GDBRUSHED", "GDBSTYLEDBRUSH", "GDTILED", "GDTRANSPARENT",
                "gdtiled", "GDT", "GDTR", "GDB", "GDBS", "GDS", "gd", "G", "GDTILEDX",
                "GDSTYLEDBRUSHED", "red", "GDTRANSPARENT ", " GDTILED", "GDT\0X",
                "gdBrushed", "GDBRUSHEDX", "GDANTIALIASED", "GDA", "gdantialiased",
                "GDANTIALIASEDX"]

FONT_WORDS = ["GDFONTLARGE", "GDFONTTINY", "GDFONTSMALL", "GDFONTMEDIUMBOLD", "GDFONTGIANT",
              "gdfontgiant", "GDFONTG", "GDFONT", "GDF", "G", "", "GDFONTX", "gdFontTiny",
              "GDFONTS", "GDFONTM", "GDFONTT", "GDFONTLARGEX", "GDFONTGIANT\0", "GDFONTLARGE "]

GD2FMT_WORDS = ["GD2RAW", "GD2COMPRESSED", "GD2C", "GD2", "gd2raw", "gd2c", "G", "", "RAW",
                "GD2X", "GD2COMPRESSEDX", "1", "2", "3", "4", "0", "7", "4294967295",
                "2147483648"]

TTF_TEXT = ["Hello", "", "A", "&#65;", "&#x41;", "&#;", "&#", "&#x;", "&#99999999999;",
            "&#1114111;", "&#1114112;", "&#xFFFFFFFF;", "&amp;&lt;&#0;", "&#65",
            "\xc3\xa9t\xc3\xa9", "\xff\xfe\xfd", "\xc3", "\xe2\x82", "\xf4\x90\x80\x80",
            "\xed\xa0\x80", "a\0b", "\t\n\r", "W" * 300]

METHOD_WORDS = ["GDDEFAULT", "GDBELL", "GDBESSEL", "GDBILINEARFIXED", "GDBICUBIC",
                "GDBICUBICFIXED", "GDBLACKMAN", "GDBOX", "GDBSPLINE", "GDCATMULLROM", "GDGAUSSIAN",
                "GDGENERALIZEDCUBIC", "GDHERMITE", "GDHAMMING", "GDHANNING", "GDMITCHELL",
                "GDNEARESTNEIGHBOUR", "GDPOWER", "GDQUADRATIC", "GDSINC", "GDTRIANGLE",
                "GDWEIGHTED4", "GDLINEAR", "GDLANCZOS3", "GDLANCZOS8", "GDBLACKMANBESSEL",
                "GDBLACKMANSINC", "GDQUADRATICBSPLINE", "GDCUBICSPLINE", "GDCOSINE", "GDWELSH",
                "gdbicubic", "GDB", "GDN", "GD", "", "GDNONE", "GDWELSHX", "GDLANCZOS3 ", "3"]

CROP_WORDS = ["GDCROPDEFAULT", "GDCROPTRANSPARENT", "GDCROPBLACK", "GDCROPWHITE", "GDCROPSIDES",
              "gdcropw", "GDCROPS", "GDCROP", "GDC", "", "GDCROPTHRESHOLD", "GDCROPX", "4", "5"]

# Degrees for rotations: right angles, fractions, and angles whose
# hundredfold overflows an int.
DEGREE_VALUES = ["0", "90", "180", "270", "-90", "-180", "360", "30", "45.5", "-33.25", "0.004",
                 "179.999", "1e9", "-2.5e7", "21474836.48", "1e300", "-1e300", "1e400", "inf",
                 "nan", "abc", ""]

# Convolution coefficients: plausible, tiny, huge, zero, non-numbers.
COEFFICIENT_VALUES = ["1", "0", "-1", "2", "5", "9", "16", "0.5", "-8", "-8.0000001", "1e30",
                      "-1e30", "1e31", "1e-30", "1e-50", "1e308", "1e400", "abc", "", "3.5e2"]

EFFECT_WORDS = ["GDEFFECTREPLACE", "GDEFFECTALPHABLEND", "GDEFFECTNORMAL", "GDEFFECTOVERLAY",
                "GDEFFECTMULTIPLY", "gdeffecto", "GDEFFECTM", "GDEFFECT", "GDE", "", "G",
                "GDEFFECTX", "GDEFFECTREPLACEX", "0", "1", "2"]

REAL_VALUES = ["12", "0", "1", "-5", "8.5", "1e308", "-1e308", "inf", "-inf", "nan",
               "1e-320", "0x10", "abc", "12pt", "", " 20", "3.14159", "-3.14159", "1000",
               "1e9", "2147483648", "+7", "6.28318530718"]


def wrapped(expr):
    """The 32-bit value a number argument expression converts to, or None."""
    if expr is None:
        return None
    m = re.fullmatch(r"'(\d+)'", expr) or re.fullmatch(r"copies\('(\d)', (\d+)\)", expr)
    if not m:
        return None
    digits = m.group(1) if len(m.groups()) == 1 else m.group(1) * int(m.group(2))
    value = int(digits) % (1 << 32)
    return value - (1 << 32) if value >= 1 << 31 else value


# Pixel budgets (KORVID_MAX_PIXELS) for a stretch of a program: small ones,
# and settings that are no number of pixels (the default then).
BUDGETS = ["'1'", "'16'", "'100'", "'400'", "'1600'", "'1.5E+3'", "''", "'0'", "'-1'",
           "'abc'", "'1e400'", "' 900 '"]

# Inputs of faults already known, which --avoid can leave out so that a run
# looks for others:
#   negative   numbers of 2147483648 and more, which convert to negative ints
#              (gd's arithmetic on them overflows)
#   nonfinite  TrueType sizes and angles that are not finite numbers or too
#              large for gd's conversions to integers
#   gd2alpha   true-colour GD2 files whose pixels have an alpha byte past 127
#              (gd shifts it into the sign bit of an int)
#   endless    /dev/zero as an image file (gd's XBM reader reads it for ever)
#   fillspecial  GdImageFill with GDSTYLED, GDBRUSHED or GDBSTYLEDBRUSH (gd's
#              fill may never end when they leave pixels as they were), or
#              with a colour that does not read back as itself (GDTRANSPARENT
#              or a wrapped number whose low byte is the region's index)
#   released   GdImageColorDeallocate of an entry in use (gd's PNG writer then
#              fails and leaks)
ARC_STYLES = ["GDPIE", "GDARC", "GDCHORD", "GDNOFILL", "GDEDGED", "GDCHORD GDNOFILL GDEDGED",
              "GDNOFILL GDEDGED", "gdc gdn", "0", "1", "2", "3", "4", "5", "6", "7", "", " ",
              "GD", "GDX", "GDPIE GDPIES", "GDCHORD\tGDNOFILL", "2147483647"]

# Affine matrices: plain ones, and what gd cannot invert, sample with,
# convert to ints or loop over (a singular matrix, a tiny determinant, huge
# scales, shears and translations), with forms that are not six numbers.
# Scales stay small or huge: one in between would make a large image.
MATRIX_VALUES = ["1 0 0 1 0 0", "0 1 -1 0 0 0", "-1 0 0 -1 0 0", "-1 0 0 1 0 0", "2 0 0 2 0 0",
                 "0.5 0 0 0.25 3 4", "0.8660254037844387 0.5 -0.5 0.8660254037844387 0 0",
                 "1 0 0.5 1 -7.5 2", "1 0 57 1 0 0", "1 0 0 1 -20 -20", "3 1 -1 2 10 -10",
                 "1 2 2 4 0 0", "0 0 0 0 0 0", "1e-160 0 0 1e-160 0 0", "1e-320 0 0 1 0 0",
                 "1e-90 0 0 1e-90 0 0", "1e6 0 0 1e6 0 0", "1e9 0 0 1e9 0 0",
                 "1e308 0 0 1e308 0 0", "1e300 0 -1e300 1 0 0", "1 0 0 1 1e9 1e9",
                 "1 0 0 1 -1e9 -1e9", "1 0 0 1 -2e9 0", "1 0 0 1 1073741823 0",
                 "1 0 1e8 1 0 0", "1 2 3", "1 0 0 1 0 0 0", "1,0,0,1,0,0", "3x 0 0 1 0 0",
                 "1e400 0 0 1 0 0", "nan 0 0 1 0 0", "inf 0 0 1 0 0", "0x10 0 0 1 0 0", "",
                 " 1\t0 0 1 0 0 ", "1 0 0 1 0 0\0", "- 0 0 1 0 0", "1e 0 0 1 0 0"]

AVOIDABLE = {"negative", "nonfinite", "gd2alpha", "endless", "fillspecial", "released"}
NONFINITE = {"inf", "-inf", "nan", "1e308", "-1e308", "0x10", "1e9", "2147483648"}


class Program:
    """One generated program."""

    def __init__(self, rng, table, font, calls, tag, avoid=()):
        self.avoid = set(avoid)
        self.rng = rng
        self.table = table
        self.font = font
        self.calls = calls
        self.tag = tag
        self.steps = []        # each a list of REXX lines, ending in one call
        self.slots = 0         # h.1 .. h.slots have been assigned
        self.files = {"png": [], "jpg": [], "gd": [], "gd2": [], "wbmp": [], "xbm": [],
                      "gif": [], "bmp": [], "tga": [], "webp": [], "tiff": [], "xpm": [],
                      "avif": [], "heif": []}
        self.unique = 0

    # -- helpers ------------------------------------------------------------

    def fresh(self, prefix):
        self.unique += 1
        return f"{prefix}{self.unique}"

    def new_slot(self):
        self.slots += 1
        return self.slots

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, seq):
        return self.rng.choice(seq)

    def step(self, call, setup=(), slot=None, label=None):
        """A call, with optional setup lines; slot: where a new handle goes."""
        self.steps.append((list(setup), call, slot, label or call.split("(")[0]))

    # -- argument values ------------------------------------------------------

    def handle(self):
        if self.slots == 0 or self.chance(0.08):
            return self.pick(HANDLE_HOSTILE)
        if self.chance(0.05):
            k = self.rng.randint(1, self.slots)
            return self.pick([f"h.{k}||'00'x", f"' '||h.{k}", f"h.{k}||' '", f"h.{k}||'0'",
                              f"'0'||h.{k}", f"h.{k}'.0'", f"'-'h.{k}", f"'+'h.{k}",
                              f"h.{k}||h.{k}"])
        # Mostly the base images (alive the longest), else any slot.
        if self.chance(0.6):
            return f"h.{self.rng.randint(1, min(3, self.slots))}"
        return f"h.{self.rng.randint(1, self.slots)}"

    def hostile_number(self, pool=NUMBER_HOSTILE):
        while True:
            value = self.pick(pool)
            if "negative" not in self.avoid or (wrapped(value) or 0) >= 0:
                return value

    def number(self, plausible):
        if self.chance(0.15):
            return self.hostile_number()
        return lit(str(plausible()))

    def coord(self):
        return self.number(lambda: self.pick([0, 1, 2, 5, 10, 19, 20, 21, 39, 40, 63, 64, 100,
                                               self.rng.randint(0, 70)]))

    def size(self):
        return self.number(lambda: self.pick([0, 1, 3, 10, 20, 40, 64, 200,
                                               self.rng.randint(0, 80)]))

    def dim(self):
        # Image sizes stay small: a run must be quick.
        return self.number(lambda: self.pick([1, 2, 8, 16, 30, self.rng.randint(1, 48)]))

    def wrapped_colour(self, index):
        """A number that converts to a negative int whose low byte is index:
        what a palette pixel keeps of it."""
        value = (1 << 32) - 256 * self.rng.randint(1, 1 << 23) + index
        value = self.pick([value, (1 << 31) + index, value + (1 << 32) * self.rng.randint(1, 9)])
        return lit(str(value))

    def colour(self):
        r = self.rng.random()
        if r < 0.05 and "negative" not in self.avoid:
            return self.wrapped_colour(self.pick([0, 1, 2, 3, 5, 250]))
        if r < 0.55:
            return lit(str(self.pick([0, 1, 2, 3, 4, 5, 255, 256, 300,
                                      self.rng.randint(0, 20)])))
        if r < 0.75:
            return lit(self.pick(COLOUR_WORDS))
        if r < 0.87:
            return lit(str(self.packed()))
        return self.hostile_number()

    def packed(self):
        """A packed true-colour value: alpha, red, green and blue."""
        a = self.pick([0, 0, 64, 127, self.rng.randint(0, 127)])
        return (a << 24) | (self.rng.randint(0, 255) << 16) | (self.rng.randint(0, 255) << 8) | \
            self.rng.randint(0, 255)

    def any_value(self):
        r = self.rng.random()
        if r < 0.3:
            return self.handle()
        if r < 0.6:
            return self.coord()
        if r < 0.8:
            return self.colour()
        return self.text()

    def text(self):
        return self.pick(["'Hi'", "''", None, "'A'", "'ABC'", "'00'x", "'A'||'00'x||'B'",
                          "'FF80'x", "copies('W', 2000)", "xrange('00'x, 'FF'x)",
                          "'%s%n%d'", "copies('%n', 100)", "'é'"])

    def value(self, kind):
        """A value of the kind, as its definition's fuzz says."""
        if kind == "any":  # an argument beyond the function's own
            return self.any_value()
        form, tokens = fuzz_tokens(kind)
        if form == "numbers":
            return self.number(lambda: self.spec_number(self.pick(tokens)))
        if form == "words":
            words = KINDS[kind]["keywords"] + [self.spec_string(t) for t in tokens]
            return lit(self.pick(words)) if self.chance(0.9) else self.hostile_number()
        if form == "strings":
            strings = [self.spec_string(t) for t in tokens]
            return lit(self.pick(strings)) if self.chance(0.9) else self.hostile_number()
        if form == "pick":
            return self.pick([None if t == "omitted" else t for t in tokens])
        if form == "special":
            return getattr(self, "gen_" + tokens[0])(*tokens[1:])
        raise SystemExit(f"kind {kind}: no fuzz form {form}")

    def spec_number(self, token):
        m = re.fullmatch(r"(-?\d+)\.\.(-?\d+)", token)
        return self.rng.randint(int(m.group(1)), int(m.group(2))) if m else int(token)

    @staticmethod
    def spec_string(token):
        return "" if token == '""' else token

    # -- the generators of kinds whose values need more than a list --------

    # The stems are set up with the call (random_call): their kinds' values
    # are names of stems that the call's set-up lines fill.
    def gen_xstem(self):
        raise AssertionError("stems are set up by random_call")

    gen_ystem = gen_colourstem = gen_stem16 = gen_matrixstem = gen_ftexstem = gen_xstem
    gen_imagecolours = gen_fromcolours = gen_tocolours = gen_xstem

    def gen_handle(self):
        return self.handle()

    def gen_victim(self):  # spares the base images h.1 to h.3 most of the time
        if self.slots > 3 and self.chance(0.9):
            return f"h.{self.rng.randint(4, self.slots)}"
        return self.handle()

    def gen_ttfimage(self):
        return self.pick(["''", None, "'0'"]) if self.chance(0.3) else self.handle()

    def gen_index(self):
        if self.chance(0.15):
            return lit(str(self.packed()))
        return self.number(lambda: self.pick([0, 1, 2, 3, 5, 254, 255, 256, 1000,
                                               self.rng.randint(0, 10)]))

    def gen_colour(self):
        return self.colour()

    def gen_imagecolour(self):  # a palette index or a packed colour
        return self.number(lambda: self.pick([0, 1, 2, 3, 5, 255, 256, 16777215, 2130706432,
                                               2147483647, self.rng.randint(0, 0x7FFFFFFF)]))

    def gen_aacolour(self):  # a plain colour; keywords are refused
        if self.chance(0.2):
            return lit(self.pick(COLOUR_WORDS))
        return self.number(lambda: self.pick([0, 1, 2, 3, 255, 256, 16711680, 2130706432,
                                               2147483647, self.rng.randint(0, 5)]))

    def gen_arcstyle(self):
        if self.chance(0.1):
            return self.hostile_number()
        return lit(self.pick(ARC_STYLES))

    def gen_real(self):
        values = [v for v in REAL_VALUES if "nonfinite" not in self.avoid or v not in NONFINITE]
        return lit(self.pick(values)) if self.chance(0.9) else self.hostile_number()

    def gen_text(self):
        return self.text()

    def gen_matrix(self):
        """A matrix: mostly one of MATRIX_VALUES, sometimes a helper's result."""
        if self.chance(0.15):
            angle = self.pick(["30", "90", "-45", "1e300", "89.9999999", "abc"])
            return self.pick([f"GdAffineRotate({lit(angle)})", f"GdAffineShearHorizontal({lit(angle)})",
                              f"GdAffineConcat(GdAffineScale(2, 0.5), GdAffineRotate({lit(angle)}))",
                              f"GdAffineInvert({lit(self.pick(MATRIX_VALUES))})"])
        return lit(self.pick(MATRIX_VALUES)) if self.chance(0.92) else self.hostile_number()

    def gen_char(self):
        return self.pick(["'A'", "''", None, "'ABC'", "'00'x", "'FF'x", "'80'x", "'7F'x",
                          "' '", "'é'"])

    def gen_fontfile(self):
        return self.pick([lit(self.font)] * 6 + [
            "''", None, "'nofont.ttf'", "'.'", "'/'", "'/dev/null'", "'g.png'",
            "'mfont.ttf'", "copies('f', 5000)", lit(self.font + "\0x"), "'DejaVuSans'"])

    def gen_ttftext(self):
        return lit(self.pick(TTF_TEXT)) if self.chance(0.9) else self.text()

    def gen_boxstem(self):
        return self.pick(["'BOX.'", "'box.'", "'BOX.'", "'BOX'", "''", None, "'.'",
                          "'1.'", "'A B.'", "'BOX..'", "copies('B', 300)||'.'",
                          "'BOX.'||'00'x", "'BOX.X.'", "'Box.'"])

    def gen_varname(self):
        return self.pick(["'DEBUG'", "'VERSION'", "'DEBUGFILE'", "'D'", "'DEBUGF'", "''",
                          None, "'debug'", "'X'", "'VERSIONX'", "copies('D', 300)",
                          "'DEBUG'||'00'x"])

    def gen_varvalue(self):
        return self.pick(["'0'", "'0'", "'2'", "'7'", "'1'", "'-1'", "'abc'", "''", None,
                          "'stderr'", "'stdin'", "'trace.txt'", "'nodir/trace.txt'",
                          "copies('t', 300)", "copies('t', 258)", "copies('t', 259)",
                          "'4294967295'", "'2147483648'"])

    def gen_read(self, fmt):
        return self.read_file(self.pick(sorted(self.files)) if fmt == "any" else fmt)

    def gen_imagedata(self):
        return self.image_data()

    def gen_write(self, fmt):
        return self.write_file(fmt)

    def gen_writeany(self):
        return self.some_file_name(True)

    def gen_filetype(self):
        return self.some_file_name(False)

    def some_file_name(self, writing):
        if self.chance(0.8):
            ext = self.pick(["png", "gif", "jpg", "jpeg", "bmp", "wbmp", "gd", "gd2", "tif",
                             "tiff", "webp", "PNG", "Gif", "xbm", "tga", "heic", "heix", "avif",
                             "xpm", "foo", ""])
            name = self.fresh("w") + "." + ext
            key = {"jpeg": "jpg", "tif": "tiff", "heic": "heif"}.get(ext.lower(), ext.lower())
            if writing and key in self.files:
                self.files[key].append(name)
            return lit(name)
        return self.pick(["''", None, "'.'", "'noext'", "'.png'", "'a.png.bak'",
                          "'d.png/x'", "'nodir/x.png'", "'w.png'||'00'x||'x'", "'/'"])

    # -- files ----------------------------------------------------------------

    def read_file(self, fmt):
        r = self.rng.random()
        if r < 0.75 and self.files[fmt]:
            return lit(self.pick(self.files[fmt]))
        if r < 0.85:
            other = [f for fs in self.files.values() for f in fs]
            if other:
                return lit(self.pick(other))
        names = ["''", None, "'nofile.png'", "'.'", "'/'", "'/dev/null'", "'/dev/zero'",
                 "copies('n', 5000)", "'g.png'||'00'x||'x'", "'nodir/x'", "'mfont.ttf'",
                 "'prog.rexx'"]
        if "endless" in self.avoid:
            names.remove("'/dev/zero'")
        return self.pick(names)

    def image_data(self):
        """A string for GdImageCreateFromString: mostly a file's bytes, whole
        or damaged, else hostile bytes."""
        files = [f for fs in self.files.values() for f in fs]
        r = self.rng.random()
        if r < 0.55 and files:
            return f"z_get({lit(self.pick(files))})"
        if r < 0.75 and files:
            f = lit(self.pick(files))
            n = self.rng.randint(0, 400)
            return self.pick([f"left(z_get({f}), {n})", f"substr(z_get({f}), {n + 1})",
                              f"overlay('00'x, z_get({f}), {n + 1})",
                              f"overlay('FF'x, z_get({f}), {self.rng.randint(1, 40)})",
                              f"z_get({f}) || z_get({f})", f"reverse(z_get({f}))"])
        magic = self.pick([b"", b"\x89PNG\r\n\x1a\n", b"\xff\xd8\xff", b"GIF89a", b"BM",
                           b"RIFF\x10\x00\x00\x00WEBPVP8L", b"II*\x00", b"MM\x00*",
                           b"gd2\x00", b"\xff\xfe", b"#define ", b"\x00\x00", b"/* XPM */",
                           b"\x00\x00\x02\x00", FTYP_AVIF, FTYP_HEIC])
        body = bytes(self.rng.randrange(256) for _ in range(self.rng.randint(0, 80)))
        return self.pick([lit(magic + body), "''", "copies('00'x, 300)", "xrange('00'x, 'FF'x)",
                          "copies('FF'x, 64)", None, lit(magic)])

    def write_file(self, fmt):
        r = self.rng.random()
        if r < 0.8:
            name = self.fresh("w") + "." + fmt
            self.files[fmt].append(name)
            return lit(name)
        return self.pick(["''", None, "'.'", "'nodir/x." + fmt + "'", "copies('n', 5000)",
                          "'w." + fmt + "'||'00'x||'x'", "'/dev/null'", "'/'", "'/dev/full'"])

    # -- stems ----------------------------------------------------------------

    def stem_count(self, n):
        r = self.rng.random()
        if r < 0.85:
            return lit(str(n))
        return self.pick(["''", "'-1'", "'3.0'", "' 3'", "'abc'", "'4294967295'",
                          "'2147483647'", "'2147483648'", "'99999999999'", "'1e1'", "DROP",
                          "'00'x", "'3'||'00'x"])

    def stem_setup(self, stem, elements, hostile_element):
        """Lines that give the stem a count and elements (some missing or bad)."""
        n = len(elements)
        lines = [f"drop {stem}"]
        count = self.stem_count(n)
        if self.chance(0.08):
            # A default value for every element: then only a real count, else
            # the package would read two thousand million elements.
            lines.append(f"{stem} = {self.pick(elements or ['3'])}")
            count = lit(str(n))
        if count != "DROP":
            lines.append(f"{stem}0 = {count}")
        for i, value in enumerate(elements, 1):
            if self.chance(0.04):
                continue  # a missing element
            if self.chance(0.06):
                value = hostile_element()
            lines.append(f"{stem}{i} = {value}")
        return lines

    def point_stems(self):
        xs, ys = self.pick([("PX.", "PY."), ("px.", "py."), ("P.X.", "P.Y."), ("PX", "PY")])
        n = self.pick([0, 1, 2, 3, 3, 4, 5, 8, self.rng.randint(0, 30)])
        ny = n if self.chance(0.9) else self.pick([n + 1, max(0, n - 1), 0])

        def point():
            return lit(str(self.pick([0, 1, 5, 10, 20, 39, 40, 64, 100,
                                      self.rng.randint(0, 70)])))

        def bad():
            return self.hostile_number(NUMBER_HOSTILE + ["'-5'"]) or "''"

        setup = self.stem_setup(xs, [point() for _ in range(n)], bad)
        setup += self.stem_setup(ys, [point() for _ in range(ny)], bad)[1:]
        setup.insert(1, f"drop {ys}")
        names = [lit(xs), lit(ys)]
        if self.chance(0.08):
            names[self.rng.randint(0, 1)] = self.pick(["''", None, "'NOSTEM.'", "'1.'",
                                                       "'A B.'", "copies('S', 300)||'.'",
                                                       "'PX.'||'00'x||'Y'"])
        return setup, names

    def colour_stem(self):
        stem = self.pick(["S.", "s.", "ST"])
        n = self.pick([0, 1, 2, 3, 4, 6, 10, self.rng.randint(0, 40)])

        def element():
            if self.chance(0.1):
                return lit(self.pick(["GDSTYLED", "GDBSTYLEDBRUSH", "GDS", "GDBS"]))
            return self.colour() or "''"

        setup = self.stem_setup(stem, [element() for _ in range(n)], lambda: "''")
        name = lit(stem)
        if self.chance(0.08):
            name = self.pick(["''", None, "'NOSTEM.'", "'1.'", "copies('S', 300)||'.'"])
        return setup, name

    def ftex_stem(self):
        """Options of GdImageStringFTEx: a stem with some of its tails set."""
        stem = self.pick(["O.", "o.", "OPT"])
        lines = [f"drop {stem}"]
        tails = {
            "LINESPACING": ["1", "2.5", "0", "-3", "1e300", "1e999", "abc", "''"],
            "CHARMAP": ["'GDFTEXUNICODE'", "'GDFTEXSHIFTJIS'", "'GDFTEXBIG5'",
                        "'GDFTEXADOBECUSTOM'", "'gdftexs'", "''", "'UTF8'"],
            "HDPI": ["72", "96", "300", "0", "65535", "65536", "'x'", "4294967295"],
            "VDPI": ["72", "96", "600", "0", "65535", "65536", "'-1'"],
            "KERNING": ["0", "1", "'no'", "2147483648"],
        }
        for tail, values in tails.items():
            if self.chance(0.4):
                lines.append(f"{stem}{tail} = {self.pick(values)}")
        if self.chance(0.1):
            return lines, self.pick([None, "''", "'NOSTEM.'", "copies('O', 300)||'.'"])
        return lines, lit(stem)

    def chars16_stem(self):
        stem = self.pick(["T.", "t.", "TX"])
        n = self.pick([0, 1, 2, 3, 5, 10, self.rng.randint(0, 60)])

        def element():
            return lit(str(self.pick([65, 66, 0, 255, 256, 300, 65535, 65536, 65601, 70000,
                                      4294967295, 2147483648, self.rng.randint(0, 300)])))

        def bad():
            return self.pick(["'-5'", "'abc'", "''", "'1.5'", "' 65'"])

        setup = self.stem_setup(stem, [element() for _ in range(n)], bad)
        name = lit(stem)
        if self.chance(0.08):
            name = self.pick(["''", None, "'NOSTEM.'", "'1.'"])
        return setup, name

    def image_colour_stem(self, stem, n):
        """A stem of colours of an image: palette indexes or packed colours."""
        def element():
            return self.gen_imagecolour()

        def bad():
            return self.pick(["'GDSTYLED'", "'-1'", "'abc'", "''", "'2147483648'"])

        return self.stem_setup(stem, [element() for _ in range(n)], bad)

    def image_colours_stem(self):
        stem = self.pick(["C.", "c.", "CL"])
        n = self.pick([0, 1, 1, 2, 3, 5, self.rng.randint(0, 20)])
        setup = self.image_colour_stem(stem, n)
        name = lit(stem)
        if self.chance(0.08):
            name = self.pick(["''", None, "'NOSTEM.'", "'1.'"])
        return setup, name

    def colour_pair_stems(self):
        """The from and to stems of a colour replacement, mostly of one count."""
        stems = self.pick([("F.", "T."), ("f.", "t."), ("F.", "F.")])
        n = self.pick([0, 1, 2, 3, 4, 8, self.rng.randint(0, 30)])
        setup = self.image_colour_stem(stems[0], n)
        if stems[1] != stems[0]:
            setup += self.image_colour_stem(stems[1], n if self.chance(0.9) else n + 1)
        names = [lit(stems[0]), lit(stems[1])]
        if self.chance(0.08):
            names[self.rng.randint(0, 1)] = self.pick(["''", None, "'NOSTEM.'", "'1.'"])
        return setup, names

    def matrix_stem(self):
        """A 3 x 3 matrix in elements 1 to 9 (no count), some missing or bad."""
        stem = self.pick(["M.", "m.", "MX"])
        lines = [f"drop {stem}"]
        for i in range(1, 10):
            if self.chance(0.03):
                continue
            lines.append(f"{stem}{i} = {lit(self.pick(COEFFICIENT_VALUES))}")
        name = lit(stem)
        if self.chance(0.08):
            name = self.pick(["''", None, "'NOSTEM.'", "'1.'", "copies('S', 300)||'.'"])
        return lines, name

    # -- calls ----------------------------------------------------------------

    def call_text(self, name, args):
        """name(a, b, ...) with None for an omitted argument."""
        while args and args[-1] is None and self.chance(0.5):
            args = args[:-1]
        return f"{name}(" + ", ".join("" if a is None else a for a in args) + ")"

    def random_call(self, name, lo, hi):
        kinds = list(SIGNATURES.get(name, []))
        count = hi if hi else max(lo, len(kinds))
        kinds = (kinds + ["any"] * count)[:max(count, lo)]
        setup, args = [], []
        stems = {}
        for kind in kinds:
            if kind in ("xstem", "ystem"):
                if "points" not in stems:
                    stems["points"] = self.point_stems()
                    setup += stems["points"][0]
                args.append(stems["points"][1][0 if kind == "xstem" else 1])
            elif kind == "colourstem":
                lines, stem = self.colour_stem()
                setup += lines
                args.append(stem)
            elif kind == "stem16":
                lines, stem = self.chars16_stem()
                setup += lines
                args.append(stem)
            elif kind == "imagecolours":
                lines, stem = self.image_colours_stem()
                setup += lines
                args.append(stem)
            elif kind in ("fromcolours", "tocolours"):
                if "pairs" not in stems:
                    stems["pairs"] = self.colour_pair_stems()
                    setup += stems["pairs"][0]
                args.append(stems["pairs"][1][0 if kind == "fromcolours" else 1])
            elif kind == "matrixstem":
                lines, stem = self.matrix_stem()
                setup += lines
                args.append(stem)
            elif kind == "ftexstem":
                lines, stem = self.ftex_stem()
                setup += lines
                args.append(stem)
            else:
                args.append(self.value(kind))
        # Now and then a wrong number of arguments, or one left out.
        r = self.rng.random()
        if r < 0.03 and args:
            args = args[:-1]
        elif r < 0.06:
            args = args + [self.any_value()]
        elif r < 0.10 and args:
            args[self.rng.randrange(len(args))] = None
        if name == "GdVariable" and len(args) > 1 and args[0] is not None and \
                "DEBUG'" in args[0] and self.chance(0.7):
            args[1] = "'0'"  # mostly keep tracing off: it makes runs slow
        if name == "GdImageFill" and "fillspecial" in self.avoid and len(args) >= 4:
            args[3] = lit(str(self.rng.randint(0, 5)))
        if name == "GdImageColorDeallocate" and "released" in self.avoid and len(args) >= 2:
            args[1] = "'255'"
        slot = self.new_slot() if name in CREATORS else None
        self.step(self.call_text(name, args), setup, slot, name)
        # A creation with a hostile size is freed at once.
        if name == "GdImageCreate" and slot and not all(
                a and re.fullmatch(r"'\d{1,2}'", a) for a in args):
            self.step(f"GdImageDestroy(h.{slot})")

    # -- program parts --------------------------------------------------------

    def base_images(self):
        """h.1 to h.3: palette images, true-colour images and palette images
        made true colour; h.2 is always of true colour."""
        either = ["palette", "palette", "truecolour", "converted"]
        kinds = [self.pick(either), self.pick(["truecolour", "converted"]), self.pick(either)]
        for kind in kinds:
            w, h = self.rng.randint(1, 40), self.rng.randint(1, 40)
            slot = self.new_slot()
            create = "GdImageCreateTrueColor" if kind == "truecolour" else "GdImageCreate"
            self.step(f"{create}({w}, {h})", slot=slot)
            for _ in range(self.rng.randint(2, 6)):
                rgb = [self.rng.randint(0, 255) for _ in range(3)]
                self.step(f"GdImageColorAllocate(h.{slot}, {rgb[0]}, {rgb[1]}, {rgb[2]})")
            ink, fill = (1, 2) if kind != "truecolour" else (self.packed(), self.packed())
            self.step(f"GdImageLine(h.{slot}, 0, 0, {w}, {h}, {ink})")
            self.step(f"GdImageFilledRectangle(h.{slot}, 1, 1, {w // 2}, {h // 2}, {fill})")
            self.step(f"GdImageString(h.{slot}, 'GDFONTTINY', 1, 1, 'Ab', {ink})")
            if self.chance(0.5):
                transparent = self.rng.randint(0, 3) if kind != "truecolour" else fill
                self.step(f"GdImageColorTransparent(h.{slot}, {transparent})")
            if self.chance(0.3):
                self.step(f"GdImageInterlace(h.{slot}, 1)")
            if kind == "converted":
                self.step(f"GdImagePaletteToTrueColor(h.{slot})")
            if kind != "palette" and self.chance(0.4):
                self.step(f"GdImageAlphaBlending(h.{slot}, {self.pick(EFFECT_WORDS[:5])!r})")
            if kind != "palette" and self.chance(0.4):
                self.step(f"GdImageSaveAlpha(h.{slot}, 1)")

    def good_files(self):
        writes = [("png", "GdImagePng(h.1, 'g.png')"),
                  ("jpg", "GdImageJpeg(h.1, 'g.jpg', 75)"),
                  ("jpg", "GdImageJpeg(h.2, 'g2.jpg', -1)"),
                  ("gd", "GdImageGd(h.1, 'g.gd')"),
                  ("gd2", "GdImageGd2(h.1, 'g.gd2', 0, 'GD2COMPRESSED')"),
                  ("gd2", "GdImageGd2(h.2, 'g_raw.gd2', 16, 'GD2RAW')"),
                  ("wbmp", "GdImageWBMP(h.1, 'g.wbmp', 1)"),
                  ("png", "GdImagePng(h.3, 'g3.png')"),
                  ("gif", "GdImageGif(h.1, 'g.gif')"),
                  ("bmp", "GdImageBmp(h.2, 'g.bmp', 1)"),
                  ("webp", "GdImageWebp(h.1, 'g.webp')"),
                  ("tiff", "GdImageTiff(h.3, 'g.tiff')"),
                  ("avif", "GdImageAvif(h.1, 'g.avif', 50, 10)"),
                  ("heif", "GdImageHeif(h.3, 'g.heic', 50)")]
        for fmt, call in writes:
            self.step(call)
            self.files[fmt].append(re.search(r"'([^']+\.\w+)'", call).group(1))
        w, h = self.rng.randint(1, 20), self.rng.randint(1, 20)
        self.put_file("g.xbm", xbm(w, h, self.rng))
        self.files["xbm"].append("g.xbm")
        self.put_file("g.xpm", xpm(self.rng.randint(1, 12), self.rng.randint(1, 12), self.rng))
        self.files["xpm"].append("g.xpm")
        for name, data, fmt in crafted_files(self.rng, "gd2alpha" in self.avoid):
            self.put_file(name, data)
            self.files[fmt].append(name)
        for name, data, fmt in new_format_files(self.rng):
            self.put_file(name, data)
            self.files[fmt].append(name)

    def put_file(self, name, data):
        # Long data goes in pieces: REXX clauses stay of moderate length.
        parts = [lit(data[i:i + 200]) for i in range(0, len(data), 200)] or ["''"]
        lines = ["z_d = ''"] + [f"z_d = z_d || {p}" for p in parts]
        self.step(f"z_put {lit(name)}, z_d", lines, label="put")

    def damaged_files(self):
        sources = [f for fs in self.files.values() for f in fs]
        for _ in range(self.rng.randint(6, 14)):
            src = self.pick(sources)
            ext = src.rsplit(".", 1)[-1]
            dst = self.fresh("m") + "." + ext
            op = self.pick("TTFFHHZRAOSC")
            a = self.rng.randint(0, 999)
            b = self.rng.randint(1, 8)
            extra = "''"
            if op in "RA":
                extra = lit(bytes(self.rng.randrange(256) for _ in range(self.rng.randint(1, 64))))
            elif op == "O":
                extra = lit(self.pick([b"\xff\xff\xff\x7f", b"\x7f\xff", b"\xff\xff",
                                       b"\x00\x00", b"\x80\x00\x00\x00", b"\xff",
                                       b"\x87\xff\xff\x7f", b"\x00\x01\x00\x00"]))
            self.step(f"z_mutate {lit(src)}, {lit(dst)}, '{op}', {a}, {b}, {extra}",
                      label="mutate")
            self.files[ext if ext in self.files else "png"].append(dst)
        # A damaged copy of the TrueType font, for GdImageStringTTF.
        if self.chance(0.3):
            a = self.rng.randint(0, 999)
            self.step(f"z_mutate {lit(self.font)}, 'mfont.ttf', '{self.pick('TFH')}', {a}, "
                      f"{self.rng.randint(1, 30)}, ''", label="mutate")
        # Random bytes behind a format's signature.
        for fmt, magic in [("png", b"\x89PNG\r\n\x1a\n"), ("gd2", b"gd2\x00\x00\x02"),
                           ("jpg", b"\xff\xd8\xff"), ("wbmp", b"\x00\x00"),
                           ("gd", b"\xff\xfe"), ("gd", b"\xff\xff"), ("xbm", b"#define "),
                           ("gif", b"GIF89a"), ("bmp", b"BM"), ("tiff", b"II*\x00"),
                           ("xpm", b"/* XPM */\n"), ("xpm", b"! XPM2\n"),
                           ("webp", b"RIFF\x20\x00\x00\x00WEBPVP8L"),
                           ("avif", FTYP_AVIF), ("heif", FTYP_HEIC),
                           ("tga", b"\x00\x00\x02" + bytes(9))]:
            if self.chance(0.4):
                name = self.fresh("r") + "." + fmt
                body = bytes(self.rng.randrange(256) for _ in range(self.rng.randint(0, 120)))
                self.put_file(name, magic + body)
                self.files[fmt].append(name)

    def scenarios(self):
        out = []
        for _ in range(self.rng.randint(1, 4)):
            out.append(self.pick([self.brush_destroyed, self.tile_destroyed, self.self_use,
                                  self.destroyed_use, self.round_trip, self.mutual,
                                  self.style_draw, self.copies_of_drawn,
                                  self.animation, self.antialiased,
                                  self.converted_in_use, self.true_colour_work,
                                  self.budget_stretch]))
        return out

    def budget_stretch(self):
        """A few calls under another pixel budget, set by the program; none
        larger than the default, which keeps a run quick."""
        self.step(f"value('KORVID_MAX_PIXELS', {self.pick(BUDGETS)}, 'ENVIRONMENT')")
        calls = [row for row in self.table if row[0] not in LAST]
        for _ in range(self.rng.randint(1, 6)):
            self.random_call(*self.pick(calls))
        self.step("value('KORVID_MAX_PIXELS', '', 'ENVIRONMENT')")

    def antialiased(self):
        t = self.target()
        self.step(f"GdImageSetAntiAliased(h.{t}, {self.value('aacolour')})")
        if self.chance(0.3):
            self.step(f"GdImageSetThickness(h.{t}, {self.pick([1, 2, 3, 7])})")
        for _ in range(self.rng.randint(1, 3)):
            self.draw_with(t, "GDANTIALIASED")
        if self.chance(0.3):
            setup = ["drop S.", "S.0 = 3", "S.1 = 'GDANTIALIASED'", "S.2 = 1", "S.3 = 'GDA'"]
            self.step(f"GdImageSetStyle(h.{t}, 'S.')", setup)
            self.draw_with(t, self.pick(["GDSTYLED", "GDBSTYLEDBRUSH"]))

    def failing_tiff_writes(self):
        """Writes of live images as TIFF to a full device, which fail. gd's
        TIFF writer keeps what it holds when a write to its stream fails:
        written to the file, every such write would leak (a sanitizer or
        valgrind run reports it). Every program holds them."""
        for slot in sorted({1, 2, 3, self.rng.randint(1, self.slots)}):
            self.step(f"GdImageTiff(h.{slot}, '/dev/full')")

    # The arguments of a text function that draws: the image of a kind of
    # each, a font, a point inside the images, a short text.
    TEXT_ARGUMENTS = {"font": "'GDFONTSMALL'", "coord": "'5'", "anycoord": "'15'",
                      "scoord": "'15'", "text": "'Hi'", "ttftext": "'Hi'", "character": "'A'",
                      "boxstem": "'BOX.'", "box": "'BOX.'", "real": "'12'", "finite": "'0.5'"}
    # Colours that wrap round to negative ints, 2147483648 (-2^31) first:
    # gd draws TrueType text in a negative colour as the colour it negates,
    # which -2^31 has none of (undefined behaviour on a true-colour image).
    WRAPPED_COLOURS = ["'2147483648'", "'6442450944'", "'4294967295'", "'2147483649'",
                       "'4294967290'", "'3221225472'"]

    def wrapped_text(self):
        """Every text function that draws (each with a font or a font file
        and a colour), on a true-colour image and on a palette one, large
        enough for the text to land on them, with colour 2147483648 and
        another that wraps round to a negative int. Every program holds them
        (but those that --avoid negative leaves out)."""
        if "negative" in self.avoid:
            return
        true_colour, palette = self.new_slot(), self.new_slot()
        self.step("GdImageCreateTrueColor(40, 30)", slot=true_colour)
        self.step("GdImageCreate(40, 30)", slot=palette)
        self.step(f"GdImageColorAllocate(h.{palette}, 255, 255, 255)")
        for name, lo, hi in self.table:
            kinds = SIGNATURES.get(name, [])
            if not ({"font", "fontfile"} & set(kinds)) or \
                    not ({"colour", "circlecolour"} & set(kinds)):
                continue
            for image, colour in [(true_colour, self.WRAPPED_COLOURS[0]),
                                  (true_colour, self.pick(self.WRAPPED_COLOURS)),
                                  (palette, self.pick(self.WRAPPED_COLOURS))]:
                setup, args = [], []
                for kind in kinds:
                    if kind in ("image", "ttfimage"):
                        args.append(f"h.{image}")
                    elif kind in ("colour", "circlecolour"):
                        args.append(colour)
                    elif kind == "fontfile":
                        args.append(lit(self.font))
                    elif kind == "stem16":
                        lines, stem = self.chars16_stem()
                        setup += lines
                        args.append(stem)
                    elif kind == "ftexstem":
                        args.append("'NOOPTIONS.'")
                    else:
                        args.append(self.TEXT_ARGUMENTS.get(kind) or self.value(kind))
                self.step(f"{name}(" + ", ".join("" if a is None else a for a in args) + ")",
                          setup)

    def readback_fill(self):
        """A palette image of one index filled with a colour whose low byte is
        that index: GDTRANSPARENT (-6, kept as 250) or a number that wraps
        round to a negative one. gd's fills read back what they wrote to see
        where they have been, and a palette pixel keeps only the low byte:
        unguarded, gdImageFill from the top row of an image of at least four
        columns and two rows never ends (from some other rows it does).
        Every program holds one."""
        slot = self.new_slot()
        colours = self.pick([1, 2, 6, 251, 256])
        index = 250 if colours >= 251 and self.chance(0.5) else self.rng.randrange(colours)
        w, h = self.rng.randint(4, 40), self.rng.randint(2, 40)
        self.step(f"GdImageCreate({w}, {h})", slot=slot)
        self.step(f"GdImageColorAllocate(h.{slot}, 0, 0, 0)",
                  [f"do z_c = 2 to {colours}",
                   f"  call GdImageColorAllocate h.{slot}, z_c, {self.rng.randint(0, 255)}, 9",
                   "end"])
        self.step(f"GdImageFilledRectangle(h.{slot}, 0, 0, {w - 1}, {h - 1}, {index})")
        if "fillspecial" in self.avoid:
            colour = lit(str(self.rng.randrange(colours)))
        elif index == 250 and self.chance(0.5):
            colour = lit(self.pick(["GDTRANSPARENT", "gdtransparent", "GDTR"]))
        else:
            colour = self.wrapped_colour(index)
        x = self.rng.randrange(w)
        self.step(f"GdImageFill(h.{slot}, {x}, 0, {colour})")
        border = self.rng.randrange(colours)
        self.step(f"GdImageFillToBorder(h.{slot}, {x}, {self.rng.randrange(h)}, {border}, {colour})")

    def small_image(self, colours=2):
        """A small palette image, or now and then a true-colour one (a brush
        or tile of the other kind than the image that uses it)."""
        slot = self.new_slot()
        w, h = self.rng.randint(1, 6), self.rng.randint(1, 6)
        true_colour = self.chance(0.3)
        create = "GdImageCreateTrueColor" if true_colour else "GdImageCreate"
        steps = [(f"{create}({w}, {h})", slot)]
        for i in range(colours):
            steps.append((f"GdImageColorAllocate(h.{slot}, {40 * i}, {255 - 30 * i}, {i * 7})",
                          None))
        steps.append((f"GdImageSetPixel(h.{slot}, 0, 0, {self.packed() if true_colour else 1})",
                      None))
        return slot, steps

    def emit(self, steps):
        for call, slot in steps:
            self.step(call, slot=slot)

    def draw_with(self, target, word):
        fn = self.pick(["Line", "Rectangle", "FilledRectangle", "Arc", "SetPixel", "Fill",
                        "FilledPolygon", "String", "Char", "Polygon"])
        if fn == "Fill" and word != "GDTILED" and "fillspecial" in self.avoid:
            fn = "Line"
        if fn == "Arc":
            self.step(f"GdImageArc(h.{target}, 10, 10, 15, 9, 0, 360, '{word}')")
        elif fn == "SetPixel":
            self.step(f"GdImageSetPixel(h.{target}, 1, 1, '{word}')")
        elif fn == "Fill":
            self.step(f"GdImageFill(h.{target}, {self.rng.randint(0, 3)}, 1, '{word}')")
        elif fn in ("FilledPolygon", "Polygon"):
            setup = ["drop QX. QY.", "QX.0 = 3", "QY.0 = 3", "QX.1 = 0", "QY.1 = 0",
                     "QX.2 = 30", "QY.2 = 5", "QX.3 = 12", "QY.3 = 40"]
            self.step(f"GdImage{fn}(h.{target}, 'QX.', 'QY.', '{word}')", setup)
        elif fn in ("String", "Char"):
            self.step(f"GdImage{fn}(h.{target}, 'GDFONTGIANT', 0, 0, 'Wm', '{word}')")
        else:
            self.step(f"GdImage{fn}(h.{target}, 0, 0, 30, 20, '{word}')")

    def target(self):
        return self.rng.randint(1, 3)

    def brush_destroyed(self):
        brush, steps = self.small_image()
        self.emit(steps)
        t = self.target()
        self.step(f"GdImageSetBrush(h.{t}, h.{brush})")
        self.draw_with(t, "GDBRUSHED")
        self.step(f"GdImageDestroy(h.{brush})")
        for _ in range(self.rng.randint(1, 3)):
            self.draw_with(t, self.pick(["GDBRUSHED", "GDBSTYLEDBRUSH"]))
        self.step(f"GdImageSetBrush(h.{t}, h.{brush})")

    def tile_destroyed(self):
        tile, steps = self.small_image()
        self.emit(steps)
        t = self.target()
        self.step(f"GdImageSetTile(h.{t}, h.{tile})")
        self.draw_with(t, "GDTILED")
        self.step(f"GdImageDestroy(h.{tile})")
        for _ in range(self.rng.randint(1, 3)):
            self.draw_with(t, "GDTILED")

    def self_use(self):
        t = self.target()
        self.step(f"GdImageSet{self.pick(['Brush', 'Tile'])}(h.{t}, h.{t})")
        for _ in range(self.rng.randint(1, 3)):
            self.draw_with(t, self.pick(["GDBRUSHED", "GDTILED", "GDBSTYLEDBRUSH"]))

    def destroyed_use(self):
        victim, steps = self.small_image()
        self.emit(steps)
        self.step(f"GdImageDestroy(h.{victim})")
        for _ in range(self.rng.randint(2, 5)):
            name, lo, hi = self.pick(self.table)
            if name in LAST or name in CREATORS:
                continue
            kinds = SIGNATURES.get(name, [])
            images = ("image", "victim", "truecolour", "palette", "ttfimage")
            if not any(k in images for k in kinds):
                continue
            args = [f"h.{victim}" if k in images and self.chance(0.7) else
                    (f"h.{self.target()}" if k in images else None) for k in kinds]
            args = [a if a is not None else self.value_plain(k) for a, k in zip(args, kinds)]
            self.step(f"{name}(" + ", ".join(args) + ")")
        self.step(f"GdImageDestroy(h.{victim})")

    def value_plain(self, kind):
        plain = {"coord": "5", "angle": "90", "size": "10", "dim": "8", "colour": "1",
                 "index": "1", "component": "10", "percent": "50", "font": "'GDFONTSMALL'",
                 "character": "'A'", "text": "'x'", "interlace": "1", "chunk": "0",
                 "gd2format": "'GD2RAW'", "quality": "75", "method": "'GDBICUBIC'",
                 "cropmode": "'GDCROPSIDES'", "pixelmode": "1", "imagecolour": "0",
                 "degrees": "30", "centre": "5.5", "offset": "2", "level": "20",
                 "percentage": "10", "dpi": "300", "seed": "7", "real": "1.5",
                 "flag": "1", "pnglevel": "6", "colourmap": "1", "gifoffset": "0", "delay": "10",
                 "disposal": "1", "loops": "0", "filetype": "'a.png'",
                 "alpha": "64", "palettesize": "16", "effect": "'GDEFFECTNORMAL'"}
        if kind in plain:
            return plain[kind]
        if kind == "writeany":
            return lit(self.fresh("d") + ".gif")
        if kind.startswith("write"):
            return lit(self.fresh("d") + "." + kind[5:])
        if kind in ("xstem", "ystem"):
            return "'QX.'" if kind == "xstem" else "'QY.'"
        if kind == "colourstem":
            return "'S.'"
        if kind == "stem16":
            return "'T.'"
        if kind == "matrixstem":
            return "'M.'"
        form, tokens = fuzz_tokens(kind) if kind in KINDS else ("", [])
        words = KINDS[kind]["keywords"] if kind in KINDS else []
        if form in ("numbers", "strings", "words") and (words or tokens):
            return lit(words[0] if words else self.spec_string(tokens[0]).split("..")[0])
        return "''"

    def round_trip(self):
        t = self.target()
        for fmt, call, reader in [
                ("png", "GdImagePng(h.{t}, '{n}')", "GdImageCreateFromPng"),
                ("jpg", "GdImageJpeg(h.{t}, '{n}', 90)", "GdImageCreateFromJpeg"),
                ("gd", "GdImageGd(h.{t}, '{n}')", "GdImageCreateFromGd"),
                ("gd2", "GdImageGd2(h.{t}, '{n}', 0, 'GD2C')", "GdImageCreateFromGd2"),
                ("wbmp", "GdImageWBMP(h.{t}, '{n}', 1)", "GdImageCreateFromWBMP")]:
            name = self.fresh("t") + "." + fmt
            self.step(call.format(t=t, n=name))
            self.step(f"{reader}('{name}')", slot=self.new_slot())
            self.files[fmt].append(name)

    def mutual(self):
        a, steps_a = self.small_image()
        b, steps_b = self.small_image(3)
        self.emit(steps_a + steps_b)
        self.step(f"GdImageSetBrush(h.{a}, h.{b})")
        self.step(f"GdImageSetTile(h.{b}, h.{a})")
        self.step(f"GdImageSetBrush(h.{b}, h.{a})")
        self.step(f"GdImageDestroy(h.{self.pick([a, b])})")
        for slot in (a, b):
            self.draw_with(slot, self.pick(["GDBRUSHED", "GDTILED"]))
        self.step(f"GdImageDestroy(h.{a})")
        self.step(f"GdImageDestroy(h.{b})")

    def copies_of_drawn(self):
        """The copies of gd 2 (clones, rotations by right angles, scales to
        the same size, blurred copies) of an image after a filled polygon,
        or of one that is its own brush or tile."""
        t = self.target()
        self.draw_with(t, self.pick(["1", "2", "GDTILED"]))
        if self.chance(0.5):
            self.step(f"GdImageSet{self.pick(['Brush', 'Tile'])}(h.{t}, h.{t})")
        for call in self.rng.sample([f"GdImageClone(h.{t})",
                                     f"GdImageRotateInterpolated(h.{t}, {self.pick([0, 90, 180, 270, 30])}, 0)",
                                     f"GdImageScale(h.{t}, GdImageGetWidth(h.{t}), GdImageGetHeight(h.{t}))",
                                     f"GdImageCopyGaussianBlurred(h.{t}, 1, 0)",
                                     f"GdImageCrop(h.{t}, 0, 0, 1, 1)"], 3):
            self.step(call, slot=self.new_slot(), label=call.split("(")[0])
        self.draw_with(t, self.pick(["GDBRUSHED", "GDTILED", "1"]))

    def true_colour_work(self):
        """A thumbnail's and a palette's work on true colour: packed colours
        and alpha lookups, a resampled copy between two base images, a
        palette made of a true-colour copy and matched to it, replacements."""
        t, u = self.target(), self.target()
        r, g, b = (self.rng.randint(0, 255) for _ in range(3))
        a = self.rng.randint(0, 127)
        self.step(f"GdTrueColorAlpha({r}, {g}, {b}, {a})")
        self.step(f"GdTrueColor({r}, {g}, {b})")
        for lookup in self.rng.sample(["GdImageColorAllocateAlpha", "GdImageColorResolveAlpha",
                                       "GdImageColorClosestAlpha", "GdImageColorExactAlpha"], 2):
            self.step(f"{lookup}(h.{t}, {r}, {g}, {b}, {a})")
        self.step(f"GdImageColorClosestHWB(h.{t}, {r}, {g}, {b})")
        self.step(f"GdImageAlpha(h.{t}, GdImageGetTrueColorPixel(h.{t}, 0, 0))")
        self.step(f"GdImageTrueColor(h.{t})")
        w, h = self.rng.randint(1, 60), self.rng.randint(1, 60)
        self.step(f"GdImageCopyResampled(h.{t}, h.{u}, {self.rng.randint(-5, 10)}, "
                  f"{self.rng.randint(-5, 10)}, 0, 0, {w}, {h}, GdImageGetWidth(h.{u}), "
                  f"GdImageGetHeight(h.{u}))")
        copy = self.new_slot()
        self.step(f"GdImageCreateTrueColor(GdImageGetWidth(h.{t}), GdImageGetHeight(h.{t}))",
                  slot=copy)
        self.step(f"GdImageCopy(h.{copy}, h.{t}, 0, 0, 0, 0, GdImageGetWidth(h.{t}), "
                  f"GdImageGetHeight(h.{t}))")
        palette = self.new_slot()
        self.step(f"GdImageCreatePaletteFromTrueColor(h.{copy}, {self.rng.randint(0, 1)}, "
                  f"{self.pick([1, 4, 16, 256])})", slot=palette)
        self.step(f"GdImageColorMatch(h.{copy}, h.{palette})")
        self.step(f"GdImageColorReplace(h.{copy}, GdImageGetPixel(h.{copy}, 0, 0), "
                  f"{self.packed()})")
        self.step(f"GdImageColorReplaceThreshold(h.{palette}, 0, "
                  f"GdImageColorsTotal(h.{palette}) - 1, {self.pick(['0', '5', '50', '110'])})")
        self.step(f"GdImageDestroy(h.{palette})")
        self.step(f"GdImageDestroy(h.{copy})")

    def converted_in_use(self):
        """An image with a brush and a tile (of either kind) converted in place
        to the other kind, or its brush converted, then drawn with."""
        brush, steps_b = self.small_image()
        tile, steps_t = self.small_image(3)
        self.emit(steps_b + steps_t)
        t = self.target()
        self.step(f"GdImageSetBrush(h.{t}, h.{brush})")
        self.step(f"GdImageSetTile(h.{t}, h.{tile})")
        for _ in range(self.rng.randint(1, 3)):
            victim = self.pick([t, brush, tile])
            self.step(self.pick([f"GdImagePaletteToTrueColor(h.{victim})",
                                 f"GdImageTrueColorToPalette(h.{victim}, {self.rng.randint(0, 1)}, "
                                 f"{self.pick([1, 2, 16, 256])})"]))
            for _ in range(self.rng.randint(1, 2)):
                self.draw_with(t, self.pick(["GDBRUSHED", "GDTILED", "GDBSTYLEDBRUSH"]))
        self.step(f"GdImageDestroy(h.{self.pick([brush, tile])})")
        self.draw_with(t, self.pick(["GDBRUSHED", "GDTILED"]))

    def style_draw(self):
        t = self.target()
        setup, stem = self.colour_stem()
        self.step(f"GdImageSetStyle(h.{t}, {stem or ''})", setup)
        for _ in range(self.rng.randint(1, 3)):
            self.draw_with(t, self.pick(["GDSTYLED", "GDBSTYLEDBRUSH"]))

    def animation(self):
        """Begin, frames (some compared with a previous image), end, joined."""
        frames = [self.target() for _ in range(self.rng.randint(1, 4))]
        self.step(f"GdImageGifAnimBeginPtr(h.{frames[0]}, {self.pick([-1, 0, 1])}, "
                  f"{self.pick([-1, 0, 2])})")
        self.step("z_anim = z_r", label="anim")
        for i, f in enumerate(frames):
            previous = f", h.{frames[i - 1]}" if i and self.chance(0.6) else ""
            self.step(f"GdImageGifAnimAddPtr(h.{f}, {self.pick([-1, 0, 1])}, "
                      f"{self.pick([0, 2])}, {self.pick([0, 3])}, 10, "
                      f"{self.pick([0, 1, 2, 3])}{previous})")
            self.step("z_anim = z_anim || z_r", label="anim")
        self.step("GdImageGifAnimEndPtr()")
        name = self.fresh("a") + ".gif"
        self.step(f"z_put {lit(name)}, z_anim || z_r", label="put")
        self.files["gif"].append(name)

    def render(self):
        self.base_images()
        self.good_files()
        self.damaged_files()
        calls = [(n, lo, hi) for n, lo, hi in self.table if n not in LAST]
        work = [("call", row) for row in calls]
        work += [("call", self.pick(calls)) for _ in range(max(0, self.calls - len(calls)))]
        work += [("scenario", s) for s in self.scenarios() +
                 [self.readback_fill, self.failing_tiff_writes, self.wrapped_text]]
        self.rng.shuffle(work)
        for kind, item in work:
            if kind == "call":
                self.random_call(*item)
            else:
                item()
        return self.text_of()

    def text_of(self):
        out = [f"/* korvid fuzz program {self.tag} */",
               "options NOEXT_COMMANDS_AS_FUNCS",
               "h. = ''",
               "z_calls = 0; z_ok = 0; z_rej = 0; z_other = 0; z_slots = " + str(self.slots)]
        for i in range(1, len(self.steps) + 1):
            out.append(f"call s{i}")
        out += ["/* every image made is destroyed */",
                "do z_i = 1 to z_slots",
                "  if h.z_i <> '' then call z_destroy z_i",
                "end"]
        last = [(n, lo, hi) for n, lo, hi in self.table if n in LAST]
        for i, _ in enumerate(last):
            out.append(f"call z_last{i}")
            out.append("call z_after")
        out += ["say 'KORVID-FUZZ calls='z_calls 'ok='z_ok 'rejected='z_rej 'other='z_other",
                "exit 0", ""]
        for i, (setup, call, slot, label) in enumerate(self.steps, 1):
            body = [f"s{i}: z_step = {i}; z_calls = z_calls + 1", "signal on syntax name z_syntax"]
            body += ["  " + line for line in setup]
            if label in ("put", "mutate"):
                body.append(f"  call {call}")
            elif label == "anim":
                body.append(f"  {call}")
            elif slot:
                body.append(f"  h.{slot} = {call}")
                body.append(f"  if h.{slot} <> '' then call z_guard {slot}")
            else:
                body.append(f"  z_r = {call}")
            body.append("  z_ok = z_ok + 1; return")
            out += body
        for i, (name, lo, hi) in enumerate(last):
            out += [f"z_last{i}: z_step = 'last'; z_calls = z_calls + 1; z_dropped = 0",
                    "signal on syntax name z_syntax",
                    f"  z_r = {self.drop_call(name)}",
                    "  z_dropped = 1; z_ok = z_ok + 1; return"]
        out += [
            "",
            "z_syntax:",
            "  if rc = 40 then z_rej = z_rej + 1",
            "  else do",
            "    z_other = z_other + 1",
            "    say 'KORVID-FUZZ-ERROR' rc z_step errortext(rc)",
            "  end",
            "  return",
            "",
            "z_destroy: z_step = 'destroy' arg(1); z_calls = z_calls + 1",
            "  signal on syntax name z_syntax",
            "  z_r = GdImageDestroy(h.z_i); z_ok = z_ok + 1; return",
            "",
            "/* An image too large for a quick run is destroyed at once. */",
            "z_guard: procedure expose h. z_step z_other",
            "  signal on syntax name z_guard_syntax",
            "  z = arg(1)",
            "  if GdImageGetWidth(h.z) * GdImageGetHeight(h.z) > 1000000 then",
            "    call GdImageDestroy h.z",
            "  return",
            "z_guard_syntax:",
            "  say 'KORVID-FUZZ-ERROR' rc z_step 'querying a new image' h.z; z_other = z_other + 1",
            "  return",
            "",
            "/* After GdDropFuncs no function is left: a call must fail with 43. */",
            "z_after: z_step = 'after'",
            "  signal on syntax name z_gone",
            "  z_r = GdImageGetWidth(1)",
            "  if z_dropped then do",
            "    say 'KORVID-FUZZ-ERROR functions still registered after GdDropFuncs'",
            "    z_other = z_other + 1",
            "  end",
            "  return",
            "z_gone:",
            "  if z_dropped & rc <> 43 then do",
            "    say 'KORVID-FUZZ-ERROR' rc 'after GdDropFuncs' errortext(rc)",
            "    z_other = z_other + 1",
            "  end",
            "  return",
            "",
            "z_put: procedure",
            "  parse arg name, data",
            "  call stream name, 'c', 'open write replace'",
            "  call charout name, data",
            "  call stream name, 'c', 'close'",
            "  return",
            "",
            "/* A damaged copy of src: T truncated, F bits flipped, H bits flipped in the",
            "   header, Z empty, R replaced by random bytes, A garbage appended, O bytes",
            "   overwritten near the start, S a byte set to 00, C the first half twice. */",
            "z_mutate: procedure",
            "  parse arg src, dst, op, a, b, extra",
            "  d = charin(src, 1, chars(src)); call stream src, 'c', 'close'",
            "  n = length(d)",
            "  select",
            "    when op = 'T' then d = left(d, n * a % 1000)",
            "    when op = 'F' | op = 'H' then do i = 1 to b",
            "      if n = 0 then leave",
            "      span = n; if op = 'H' then span = min(n, 40)",
            "      p = 1 + (a * 7919 * i) // span",
            "      bit = d2c(2 ** ((a + i) // 8))",
            "      d = overlay(bitxor(substr(d, p, 1), bit), d, p)",
            "    end",
            "    when op = 'Z' then d = ''",
            "    when op = 'R' then d = extra",
            "    when op = 'A' then d = d || extra",
            "    when op = 'O' then if n > 0 then d = overlay(extra, d, 1 + a // min(n, 32))",
            "    when op = 'S' then if n > 0 then d = overlay('00'x, d, 1 + a // n)",
            "    otherwise d = left(d, n % 2) || d",
            "  end",
            "  call stream dst, 'c', 'open write replace'",
            "  call charout dst, d",
            "  call stream dst, 'c', 'close'",
            "  return",
            "",
            "/* A file's bytes, for GdImageCreateFromString. */",
            "z_get: procedure",
            "  parse arg name",
            "  d = charin(name, 1, chars(name)); call stream name, 'c', 'close'",
            "  return d",
            ""]
        return "\n".join(out)

    def drop_call(self, name):
        arg = self.value("unload")
        if self.chance(0.1):
            return f"{name}({arg or ''}, 'X')"  # too many: rejected, the call after works
        return f"{name}({arg or ''})"


# ---------------------------------------------------------------------------
# Files crafted here (the package cannot write them)

def xbm(w, h, rng):
    per_row = (w + 7) // 8
    data = [f"0x{rng.randrange(256):02x}" for _ in range(per_row * h)]
    return (f"#define g_width {w}\n#define g_height {h}\n"
            f"static unsigned char g_bits[] = {{\n  {', '.join(data)} }};\n").encode()


def xpm(w, h, rng):
    """An XPM file of w x h pixels, two characters a pixel, in colours of
    each form: None, "#" of 1 to 4 digits a component, X11 names."""
    colours = ["None", "#F80", "#12AB7F", "#7FF800801", "#80007FFF0101", "blue", "DarkSeaGreen",
               "dark sea green", "white"]
    codes = [chr(65 + i) + chr(97 + rng.randrange(26)) for i in range(len(colours))]
    lines = [f"{w} {h} {len(colours)} 2"] + [f"{c} c {name}" for c, name in zip(codes, colours)]
    lines += ["".join(rng.choice(codes) for _ in range(w)) for _ in range(h)]
    return ("/* XPM */\nstatic char *g[] = {\n" + ",\n".join(f'"{line}"' for line in lines) +
            "\n};\n").encode()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xffffffff)


def png(w, h, colour_type, depth, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


def crafted_files(rng, seven_bit_alpha=False):
    """(name, bytes, format) of small files in forms the package cannot write."""
    w, h = rng.randint(1, 12), rng.randint(1, 12)
    rgb = b"".join(b"\x00" + bytes(rng.randrange(256) for _ in range(3 * w)) for _ in range(h))
    rgba = b"".join(b"\x00" + bytes(rng.randrange(256) for _ in range(4 * w)) for _ in range(h))
    grey16 = b"".join(b"\x00" + bytes(rng.randrange(256) for _ in range(2 * w)) for _ in range(h))
    ga = b"".join(b"\x00" + bytes(rng.randrange(256) for _ in range(2 * w)) for _ in range(h))
    pal = b"".join(b"\x00" + bytes(rng.randrange(4) for _ in range(w)) for _ in range(h))
    plte = png_chunk(b"PLTE", bytes(rng.randrange(256) for _ in range(12)))
    trns = png_chunk(b"tRNS", b"\x00\x80")
    files = [("c_rgb.png", png(w, h, 2, 8, rgb), "png"),
             ("c_rgba.png", png(w, h, 6, 8, rgba, interlace=1), "png"),
             ("c_grey16.png", png(w, h, 0, 16, grey16), "png"),
             ("c_ga.png", png(w, h, 4, 8, ga), "png"),
             ("c_pal.png", png(w, h, 3, 8, pal, extra=plte + trns), "png")]
    # A true-colour GD file: signature 0xFFFE, size, flag 1, transparent, pixels.
    top = 1 << 31 if seven_bit_alpha else 1 << 32
    pixels = b"".join(struct.pack(">I", rng.randrange(top)) for _ in range(w * h))
    files.append(("c_tc.gd", struct.pack(">HHHBi", 0xFFFE, w, h, 1, -1) + pixels, "gd"))
    # True-colour GD2, raw (format 3) and compressed (format 4), one chunk
    # (gd refuses chunk sizes below 64).
    cs = 64
    head = b"gd2\x00" + struct.pack(">HHHHHHH", 2, w, h, cs, 3, 1, 1)
    files.append(("c_tc_raw.gd2", head + struct.pack(">Bi", 1, -1) + pixels, "gd2"))
    comp = zlib.compress(pixels)
    head = b"gd2\x00" + struct.pack(">HHHHHHH", 2, w, h, cs, 4, 1, 1)
    index_at = len(head) + 8 + 5
    files.append(("c_tc_comp.gd2", head + struct.pack(">ii", index_at, len(comp)) +
                  struct.pack(">Bi", 1, -1) + comp, "gd2"))
    return files


# The ftyp boxes that AVIF and HEIF files begin with.
FTYP_AVIF = b"\x00\x00\x00\x1cftypavif\x00\x00\x00\x00avifmif1miaf"
FTYP_HEIC = b"\x00\x00\x00\x18ftypheic\x00\x00\x00\x00mif1heic"


# Small files of the formats that gd reads but korvid's first writers do
# not write: GIF and WebP as gd wrote them, BMP, TGA and TIFF made here.
GIF = bytes.fromhex("47494638396103000200800000FFFFFFFF000021F90401000000002C000000000300"
                    "0200000203841D05003B")
WEBP = bytes.fromhex("5249464630000000574542505650384C230000002F014000101F201048DE1F3A8DF9"
                     "171014FC1F9D80A0E8B9E922660FC20D1822FA1F0200")


def new_format_files(rng):
    w, h = rng.randint(1, 12), rng.randint(1, 12)
    rgb = bytes(rng.randrange(256) for _ in range(3 * w * h))
    rgba = bytes(rng.randrange(256) for _ in range(4 * w * h))
    stride = (3 * w + 3) // 4 * 4
    rows = b"".join(rgb[3 * w * y:3 * w * (y + 1)] + bytes(stride - 3 * w) for y in range(h))
    bmp = (b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) +
           struct.pack("<IiiHHIIiiII", 40, w, rng.choice([h, -h]), 1, 24, 0, len(rows), 0, 0, 0, 0)
           + rows)

    def tga(kind, bits, alpha, data):
        return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, w, h, bits,
                           alpha | rng.choice([0, 0x20])) + data
    run = bytes([0x80 | (w * h - 1)]) + rgb[:3] if w * h <= 128 else bytes([0]) + rgb[:3]
    entries = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 1), (262, 3, 2), (273, 4, 8),
               (277, 3, 3), (278, 4, h), (279, 4, len(rgb))]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHI", t, k, 1) + (struct.pack("<HH", v, 0) if k == 3 else struct.pack("<I", v))
        for t, k, v in entries) + struct.pack("<I", 0)
    tiff = b"II*\x00" + struct.pack("<I", 8 + len(rgb)) + rgb + ifd
    return [("n.gif", GIF, "gif"), ("n.webp", WEBP, "webp"), ("n.bmp", bmp, "bmp"),
            ("n24.tga", tga(2, 24, 0, rgb), "tga"), ("n32.tga", tga(2, 32, 8, rgba), "tga"),
            ("nrle.tga", tga(10, 24, 0, run), "tga"), ("n.tiff", tiff, "tiff")]


def generate(seed, number, table=None, font=DEFAULT_FONT, calls=150, avoid=()):
    rng = random.Random(f"{seed}:{number}")
    tag = f"seed {seed} number {number}" + (f" avoiding {','.join(sorted(avoid))}" if avoid else "")
    return Program(rng, table or read_table(), font, calls, tag, avoid).render()


def avoid_list(text):
    avoid = {word for word in (text or "").split(",") if word}
    if avoid - AVOIDABLE:
        raise SystemExit(f"--avoid: unknown {', '.join(sorted(avoid - AVOIDABLE))}; "
                         f"known: {', '.join(sorted(AVOIDABLE))}")
    return avoid


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--number", type=int, default=0, help="program number within the seed")
    parser.add_argument("--calls", type=int, default=150,
                        help="calls besides one of every function (default 150 in all)")
    parser.add_argument("--list", help="korvid-functions, which prints the list of functions "
                        "(default build/korvid-functions)")
    parser.add_argument("--font", default=DEFAULT_FONT, help="a TrueType font file")
    parser.add_argument("--avoid", help="leave out inputs of known faults: "
                        + ", ".join(sorted(AVOIDABLE)))
    args = parser.parse_args()
    print(generate(args.seed, args.number, read_table(args.list), args.font, args.calls,
                   avoid_list(args.avoid)))


if __name__ == "__main__":
    main()
