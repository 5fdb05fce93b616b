"""Reads and writes the flows' pictures for the checkers: 8-bit RGB or RGBA
PNG files without interlacing (what the program's screenshots are), with
the standard library only. A golden is a small crop of a screenshot kept
under tests/golden/flows/; a checker compares the same crop of its run's
picture with it pixel for pixel."""
import os
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Colour types: bytes per pixel.
CHANNELS = {2: 3, 6: 4}
GOLDEN_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "flows")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path, last_row=None):
    """(width, height, rows): each row a bytes object of RGB triples; with
    last_row, only the rows up to it are decoded (and returned)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError(path + " is not a PNG file")
    at, idat, header = 8, [], None
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise ValueError(path + " has no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA without interlacing is read")
    step = CHANNELS[colour]
    raw = zlib.decompress(b"".join(idat))
    stride = width * step
    if len(raw) != height * (stride + 1):
        raise ValueError(path + ": the picture data has the wrong size")
    rows, previous = [], bytearray(stride)
    for y in range(height if last_row is None else min(height, last_row + 1)):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            upper_left = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                raise ValueError(path + ": unknown row filter %d" % kind)
        previous = line
        if step == 4:
            line = bytearray(b for k, b in enumerate(line) if k % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def crop(picture, x, y, w, h):
    width, height, rows = picture
    if x < 0 or y < 0 or x + w > width or y + h > min(height, len(rows)):
        raise ValueError("the crop lies outside the picture")
    return w, h, [row[3 * x:3 * (x + w)] for row in rows[y:y + h]]


def write_png(path, picture):
    width, height, rows = picture
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def matches_golden(path, name, x, y, w, h):
    """True when the crop (x, y, w, h) of the picture at path equals the
    golden NAME.png. With KELVORIA_WRITE_GOLDENS=1 in the environment the
    golden is written from the crop first (to make or renew it on purpose)."""
    part = crop(read_png(path, y + h - 1), x, y, w, h)
    golden = os.path.join(GOLDEN_FOLDER, name + ".png")
    if os.environ.get("KELVORIA_WRITE_GOLDENS") == "1":
        write_png(golden, part)
    if not os.path.exists(golden):
        print("no golden %s" % golden)
        return False
    same = read_png(golden) == part
    if not same:
        print("%s: the crop (%d, %d, %d x %d) differs from the golden %s" % (path, x, y, w, h, name))
    return same
