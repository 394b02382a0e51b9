#!/usr/bin/python3
"""Packs files into a skin pack (Resource/Resu.rdb).

    /usr/bin/python3 scripts/pack_skin.py OUT.rdb PART [PART ...]

Layout, all raw bytes: the 12-byte header ("Skin_res" and the 32-bit little-endian
number 87345504), a delimiter D, the MD5 of all parts joined (32 lowercase hex digits),
D, then every part followed by D. The reader takes D to be the file's last 7 bytes and
splits the whole file at every occurrence of it, left to right, so D must occur nowhere
but at the piece boundaries. The packer picks D deterministically (the first of a fixed
series of candidates that splits the finished pack back into exactly its pieces) and
checks the result the way the reader will read it.

Only the standard library is needed.
"""

import hashlib
import struct
import sys

HEADER = b"Skin_res" + struct.pack("<I", 87345504)
DELIMITER_SIZE = 7


def split_pieces(data, delimiter):
    """The reader's split: every occurrence of the delimiter, scanned left to right
    without overlap, ends a piece; an empty remainder after the last one is no piece."""
    pieces = []
    start = 0
    while True:
        at = data.find(delimiter, start)
        if at < 0:
            break
        pieces.append(data[start:at])
        start = at + len(delimiter)
    if start < len(data):
        pieces.append(data[start:])
    return pieces


def unpack(data):
    """(parts, None) for a valid pack, (None, reason) otherwise, as the program checks it."""
    if not data:
        return None, "no piece"
    delimiter = data[-DELIMITER_SIZE:]
    pieces = split_pieces(data, delimiter)
    if not pieces:
        return None, "no piece"
    if pieces[0] != HEADER:
        return None, "header"
    if len(pieces) < 2:
        return None, "digest"
    expected = pieces[1].split(b"\0", 1)[0]
    digest = hashlib.md5(b"".join(pieces[2:])).hexdigest().encode("ascii")
    if digest != expected:
        return None, "digest"
    return pieces[2:], None


def candidate_delimiters():
    n = 0
    while True:
        yield hashlib.md5(b"Kestow skin pack delimiter %d" % n).digest()[:DELIMITER_SIZE]
        n += 1


def pack(parts):
    parts = [bytes(p) for p in parts]
    digest = hashlib.md5(b"".join(parts)).hexdigest().encode("ascii")
    pieces = [HEADER, digest] + parts
    for delimiter in candidate_delimiters():
        data = b"".join(p + delimiter for p in pieces)
        # A part that ends empty would be dropped by the split only at the very end;
        # comparing the whole split catches that as well as any stray occurrence.
        if split_pieces(data, delimiter) == pieces:
            parts_back, error = unpack(data)
            if error is None and parts_back == parts:
                return data
    raise AssertionError("unreachable")


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    parts = []
    for path in argv[1:]:
        with open(path, "rb") as f:
            parts.append(f.read())
    data = pack(parts)
    with open(argv[0], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
