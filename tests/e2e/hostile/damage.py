#!/usr/bin/env python3
"""Damaged image files for tests/e2e/hostile.cases, written into the current
directory, their names listed in damaged.txt (one a line) for read-each.rexx
and gdtool agree.

    damage.py cut FILE            FILE cut short after 1, 2, 4 ... 100 bytes, at
                                  a quarter, a half and three quarters, and 8, 4
                                  and 1 bytes before its end: cut1.EXT ...
    damage.py flip FILE           FILE with one bit flipped, in every third byte
                                  of the first 64 and in six bytes further on:
                                  flip1.EXT ...
    damage.py random EXT HEX SEED 12 files of 1 to 299 random bytes, every other
                                  one behind the bytes HEX (a format's
                                  signature): random1.EXT ... random12.EXT
"""

import os
import random
import sys


def write(names, stem, ext, contents):
    name = f"{stem}{len(names) + 1}.{ext}"
    with open(name, "wb") as f:
        f.write(contents)
    names.append(name)


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    names = []
    if mode in ("cut", "flip"):
        with open(args[0], "rb") as f:
            data = f.read()
        n, ext = len(data), os.path.splitext(args[0])[1][1:]
        if mode == "cut":
            lengths = [1, 2, 4, 7, 8, 9, 12, 16, 24, 32, 33, 40, 48, 64, 100,
                       n // 4, n // 2, 3 * n // 4, n - 8, n - 4, n - 1]
            for length in lengths:
                if length < n:
                    write(names, "cut", ext, data[:length])
        else:
            positions = sorted(set(list(range(0, min(n, 64), 3)) +
                                   [n // 3, n // 2, 2 * n // 3, n - 9, n - 5, n - 1]))
            for p in positions:
                write(names, "flip", ext, data[:p] + bytes([data[p] ^ (1 << p % 8)]) + data[p + 1:])
    elif mode == "random":
        ext, magic, seed = args[0], bytes.fromhex(args[1]), int(args[2])
        r = random.Random(seed)
        for k in range(12):
            body = bytes(r.randrange(256) for _ in range(r.randrange(1, 300)))
            write(names, "random", ext, (magic if k % 2 else b"") + body)
    else:
        raise SystemExit(__doc__)
    with open("damaged.txt", "w") as f:
        f.write("".join(name + "\n" for name in names))


if __name__ == "__main__":
    main()
