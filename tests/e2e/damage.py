#!/usr/bin/env python3
"""Damaged copies of image files, for the hostile cases of the readers.

    damage.py KIND SEED FILE...

KIND is one of
    truncate  cut short after 1, 2, 4 ... 100 bytes, at a quarter, a half and
              three quarters, and 8, 4 and 1 bytes before the end
    flip      one bit flipped, in every third byte of the first 64 and in six
              bytes further on
    random    random bytes of random lengths, every other file behind the
              first 16 bytes of the original (its header)
    tga       TGA fixtures made here (gd writes none): 24 bits from the
              bottom, 32 bits with alpha from the top, RLE; SEED is ignored
Each copy is named KIND-N-FILE; a line "FORMAT COPY" (the format from the
file's extension) is appended to the file "inputs" for each.
"""

import os
import random
import struct
import sys

FORMATS = {"gif": "gif", "bmp": "bmp", "tga": "tga", "webp": "webp", "tiff": "tiff",
           "png": "png", "jpg": "jpeg", "gd": "gd", "gd2": "gd2", "xbm": "xbm", "wbmp": "wbmp",
           "avif": "avif", "heic": "heif"}


def copies(kind, data, rng):
    n = len(data)
    if kind == "truncate":
        cuts = [1, 2, 4, 7, 8, 9, 12, 16, 24, 32, 33, 40, 48, 64, 100, n // 4, n // 2,
                3 * n // 4, n - 8, n - 4, n - 1]
        return [data[:c] for c in sorted(set(cuts)) if 0 < c < n]
    if kind == "flip":
        spots = sorted(set(list(range(0, min(n, 64), 3)) +
                           [n // 3, n // 2, 2 * n // 3, n - 9, n - 5, n - 1]))
        return [data[:p] + bytes([data[p] ^ (1 << p % 8)]) + data[p + 1:]
                for p in spots if 0 <= p < n]
    if kind == "random":
        return [(data[:16] if k % 2 else b"") +
                bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
                for k in range(12)]
    raise SystemExit(f"damage.py: no kind {kind}")


def tga_fixtures():
    def head(w, h, bits, alpha, kind, top):
        return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, w, h, bits,
                           alpha | (0x20 if top else 0))
    w, h = 9, 5
    px = [(x * 25, y * 50, 255 - x * 20, 40 + x * 10 + y * 5) for y in range(h) for x in range(w)]
    rgb = b"".join(bytes([b, g, r]) for r, g, b, a in px)
    rgba = b"".join(bytes([b, g, r, a]) for r, g, b, a in px)
    rle = bytes([0x80 | 9, 10, 20, 30]) + bytes([34]) + rgb[30:]
    return {"bottom.tga": head(w, h, 24, 0, 2, False) + rgb,
            "top.tga": head(w, h, 32, 8, 2, True) + rgba,
            "rle.tga": head(w, h, 24, 0, 10, True) + rle}


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    kind, seed, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if kind == "tga":
        for name, data in tga_fixtures().items():
            with open(name, "wb") as f:
                f.write(data)
        return
    rng = random.Random(seed)
    with open("inputs", "a") as inputs:
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            fmt = FORMATS[os.path.basename(path).rsplit(".", 1)[-1]]
            for k, copy in enumerate(copies(kind, data, rng), 1):
                name = f"{kind}-{k}-{os.path.basename(path)}"
                with open(name, "wb") as f:
                    f.write(copy)
                inputs.write(f"{fmt} {name}\n")


if __name__ == "__main__":
    main()
