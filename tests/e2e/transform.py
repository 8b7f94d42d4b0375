#!/usr/bin/env python3
"""A HEIF or AVIF file with properties added to its primary image.

    transform.py IN OUT PROPERTY...

PROPERTY is one of
    irotN      a rotation by N quarter turns anticlockwise (0 to 3)
    imirN      a mirror about the vertical axis (N 0) or the horizontal one (1)
    ispeWxH    an image size of W x H pixels (a hostile one: the coded picture
               stays as it is)
The properties go to the end of the file's ipco box and apply to the
primary image and its auxiliary ones (alpha), in the order given, after
the ones they have (libheif refuses a second irot or imir); every box that holds them
grows, and every offset of iloc that points beyond them moves with them.
"""

import struct
import sys


def boxes(data, start, end):
    """(type, start, header size, size) of each box in data[start:end]."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size, header = struct.unpack(">Q", data[at + 8:at + 16])[0], 16
        elif size == 0:
            size = end - at
        yield kind.decode("latin-1"), at, header, size
        at += size


def find(data, start, end, kind):
    for k, at, header, size in boxes(data, start, end):
        if k == kind:
            return at, header, size
    raise SystemExit(f"no {kind} box")


def grown(data, at, header, added):
    """The box at `at` with its 32-bit size grown by added bytes."""
    if header != 8:
        raise SystemExit("64-bit box sizes are not handled")
    size = struct.unpack(">I", data[at:at + 4])[0] + added
    return data[:at] + struct.pack(">I", size) + data[at + 4:]


def moved_iloc(data, at, header, beyond, added):
    """iloc with every file offset at or beyond `beyond` moved by added."""
    body = bytearray(data[at + header:at + struct.unpack(">I", data[at:at + 4])[0]])
    version = body[0]
    sizes = body[4] >> 4, body[4] & 15, body[5] >> 4, (body[5] & 15) if version else 0
    offset_size, length_size, base_size, index_size = sizes
    i = 6
    count_size = 2 if version < 2 else 4
    count = int.from_bytes(body[i:i + count_size], "big")
    i += count_size

    def field(n):
        nonlocal i
        value, start = int.from_bytes(body[i:i + n], "big"), i
        i += n
        return value, start

    for _ in range(count):
        field(2 if version < 2 else 4)
        method = field(2)[0] & 15 if version else 0
        field(2)
        base, base_at = field(base_size)
        extents = field(2)[0]
        if method == 0 and base_size and base >= beyond:
            body[base_at:base_at + base_size] = (base + added).to_bytes(base_size, "big")
        for _ in range(extents):
            if index_size:
                field(index_size)
            offset, offset_at = field(offset_size)
            field(length_size)
            if method == 0 and offset_size and base + offset >= beyond and not (base_size and base >= beyond):
                body[offset_at:offset_at + offset_size] = (offset + added).to_bytes(offset_size, "big")
    return data[:at + header] + bytes(body) + data[at + header + len(body):]


def prop(text):
    if text.startswith("irot"):
        return struct.pack(">I4sB", 9, b"irot", int(text[4:]))
    if text.startswith("imir"):
        return struct.pack(">I4sB", 9, b"imir", int(text[4:]))
    if text.startswith("ispe"):
        w, h = (int(v) for v in text[4:].split("x"))
        return struct.pack(">I4sIII", 20, b"ispe", 0, w, h)
    raise SystemExit(__doc__)


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    data = open(sys.argv[1], "rb").read()
    added = [prop(p) for p in sys.argv[3:]]
    n = sum(len(p) for p in added)

    meta_at, meta_header, meta_size = find(data, 0, len(data), "meta")
    children = meta_at + meta_header + 4
    pitm_at, pitm_header, _ = find(data, children, meta_at + meta_size, "pitm")
    pitm = data[pitm_at + pitm_header:]
    primary = int.from_bytes(pitm[4:6] if pitm[0] == 0 else pitm[4:8], "big")
    iprp_at, iprp_header, iprp_size = find(data, children, meta_at + meta_size, "iprp")
    ipco_at, ipco_header, ipco_size = find(data, iprp_at + iprp_header, iprp_at + iprp_size, "ipco")
    listed = len(list(boxes(data, ipco_at + ipco_header, ipco_at + ipco_size)))
    ipma_at, ipma_header, ipma_size = find(data, iprp_at + iprp_header, iprp_at + iprp_size, "ipma")

    # The primary item and its auxiliary images (alpha) gain the new
    # properties' indexes in ipma.
    targets = {primary}
    try:
        iref_at, iref_header, iref_size = find(data, children, meta_at + meta_size, "iref")
        iref = data[iref_at + iref_header:iref_at + iref_size]
        wide = 4 if iref[0] else 2
        for kind, at, header, size in boxes(iref, 4, len(iref)):
            ref = iref[at + header:at + size]
            source = int.from_bytes(ref[:wide], "big")
            count = int.from_bytes(ref[wide:wide + 2], "big")
            to = [int.from_bytes(ref[wide + 2 + k * wide:wide + 2 + (k + 1) * wide], "big")
                  for k in range(count)]
            if kind == "auxl" and primary in to:
                targets.add(source)
    except SystemExit:
        pass
    old = data[ipma_at + ipma_header:ipma_at + ipma_size]
    version, flags = old[0], int.from_bytes(old[1:4], "big")
    id_size, index_size = (2 if version < 1 else 4), (2 if flags & 1 else 1)
    extra = b"".join((listed + k + 1).to_bytes(index_size, "big") for k in range(len(added)))
    ipma, i, found = bytearray(old[:8]), 8, False
    for _ in range(int.from_bytes(old[4:8], "big")):
        item = int.from_bytes(old[i:i + id_size], "big")
        count = old[i + id_size]
        end = i + id_size + 1 + count * index_size
        if item in targets:
            found = True
            ipma += old[i:i + id_size] + bytes([count + len(added)]) + old[i + id_size + 1:end] + extra
        else:
            ipma += old[i:end]
        i = end
    if not found:
        raise SystemExit("the primary item has no properties")
    grown_by = len(ipma) - (len(old))
    ipma += old[i:]

    # Inner boxes first, so that the outer offsets stay as found.
    out = data[:ipma_at + ipma_header] + bytes(ipma) + data[ipma_at + ipma_size:]
    out = grown(out, ipma_at, ipma_header, grown_by)
    insert = ipco_at + ipco_size
    out = out[:insert] + b"".join(added) + out[insert:]
    out = grown(out, ipco_at, ipco_header, n)
    total = n + grown_by
    out = grown(out, iprp_at, iprp_header, total)
    out = grown(out, meta_at, meta_header, total)
    iloc_at, iloc_header, _ = find(out, children, meta_at + meta_size + total, "iloc")
    out = moved_iloc(out, iloc_at, iloc_header, meta_at + meta_size, total)
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
