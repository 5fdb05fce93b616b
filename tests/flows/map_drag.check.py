"""The map drag moved the land: after.png shows the land of before.png 200
pixels further left and 100 pixels higher (the drag went from (640, 400) to
(440, 300)). Pictures are the program's own PNG files: 8-bit RGB or RGBA,
not interlaced."""
import struct
import sys
import zlib

SHIFT_X, SHIFT_Y = 200, 100
# Below the main bar, which after.png shows over the land.
TOP = 60


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    pos, idat = 8, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": not 8-bit RGB or RGBA")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def share_equal(before, after, dx, dy):
    width, height, bpp, a_rows = after
    _, _, _, b_rows = before
    same = total = 0
    for y in range(TOP, height - dy, 4):
        a, b = a_rows[y], b_rows[y + dy]
        for x in range(0, width - dx, 4):
            total += 1
            same += a[x * bpp:x * bpp + 3] == b[(x + dx) * bpp:(x + dx) * bpp + 3]
    return same / total


folder = sys.argv[1]
before = read_png(folder + "/before.png")
after = read_png(folder + "/after.png")
moved = share_equal(before, after, SHIFT_X, SHIFT_Y)
still = share_equal(before, after, 0, 0)
print("after.png matches before.png moved by (-%d, -%d) at %.1f%%, unmoved at %.1f%%"
      % (SHIFT_X, SHIFT_Y, 100 * moved, 100 * still))
sys.exit(0 if moved >= 0.9 and still < 0.5 else 1)
