"""Pictures for the flows' checkers: the program's own PNG screenshots (8-bit
RGB or RGBA, not interlaced) and its BMP files (24- or 32-bit, uncompressed)
read into rows of RGB bytes, crops of them, and the small goldens under
tests/golden/flows/ they are compared with. A golden is a PNG crop of a
screenshot that shows the point of a step; with KELVORIA_WRITE_GOLDENS=1 in
the environment a missing golden is written from the run instead (look at it
before it is committed)."""
import os
import struct
import sys
import zlib

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "flows")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Picture:
    """width x height pixels, rows of 3 bytes (R, G, B) a pixel, top row first."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def crop(self, x, y, w, h):
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            raise ValueError("crop (%d, %d, %d, %d) outside %dx%d" % (x, y, w, h, self.width, self.height))
        return Picture(w, h, [bytes(row[3 * x:3 * (x + w)]) for row in self.rows[y:y + h]])

    def __eq__(self, other):
        return (self.width, self.height, self.rows) == (other.width, other.height, other.rows)


def stack(parts):
    """Pictures one under the other, the narrower ones padded with black on
    the right: one golden for crops of several places of a screenshot."""
    width = max(part.width for part in parts)
    rows = [row + bytes(3 * width - len(row)) for part in parts for row in part.rows]
    return Picture(width, len(rows), rows)


def _unfilter(raw, width, height, bpp):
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
    return rows


def read_png(path):
    """A PNG file as a Picture."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != PNG_SIGNATURE:
        raise ValueError(path + " is not a PNG file")
    pos, idat, size = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": not 8-bit RGB or RGBA")
            size = (width, height, 3 if colour == 2 else 4)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if size is None:
        raise ValueError(path + ": no header")
    width, height, bpp = size
    rows = _unfilter(zlib.decompress(idat), width, height, bpp)
    if bpp == 4:
        rows = [bytes(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
    return Picture(width, height, rows)


def write_png(path, picture):
    """Writes an 8-bit RGB PNG file, every row unfiltered."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in picture.rows)
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bgr_rows(data, offset, width, height, bits, bottom_up):
    """Rows of RGB bytes from uncompressed 24- or 32-bit BGR(A) rows at offset,
    each padded to four bytes, the bottom row first when bottom_up."""
    if bits not in (24, 32):
        raise ValueError("%d bits a pixel: not 24 or 32" % bits)
    bpp = bits // 8
    stride = (width * bpp + 3) & ~3
    if offset + stride * height > len(data):
        raise ValueError("the pixels run past the end of the data")
    rows = []
    for y in range(height):
        start = offset + stride * y
        line = data[start:start + width * bpp]
        out = bytearray(3 * width)
        out[0::3] = line[2::bpp]
        out[1::3] = line[1::bpp]
        out[2::3] = line[0::bpp]
        rows.append(bytes(out))
    if bottom_up:
        rows.reverse()
    return rows


def read_bmp(path):
    """A BMP file (a 14-byte file header, an info header of at least 40
    bytes, uncompressed 24- or 32-bit pixels) as a Picture."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(path + " is not a BMP file")
    file_size, pixels = struct.unpack_from("<I4xI", data, 2)
    info_size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if file_size != len(data) or info_size < 40 or planes != 1 or width <= 0 or height == 0:
        raise ValueError(path + ": a damaged header")
    if compression not in (0, 3):
        raise ValueError(path + ": compressed pixels (%d)" % compression)
    rows = bgr_rows(data, pixels, width, abs(height), bits, height > 0)
    return Picture(width, abs(height), rows)


def matches_golden(picture, name):
    """True when the picture equals tests/golden/flows/NAME.png; says what
    differs otherwise."""
    path = os.path.join(GOLDEN_DIR, name + ".png")
    if not os.path.exists(path):
        if os.environ.get("KELVORIA_WRITE_GOLDENS") == "1":
            os.makedirs(GOLDEN_DIR, exist_ok=True)
            write_png(path, picture)
            print("wrote the golden " + os.path.normpath(path))
            return True
        print("no golden " + os.path.normpath(path))
        return False
    golden = read_png(path)
    if golden == picture:
        return True
    if (golden.width, golden.height) != (picture.width, picture.height):
        print("%s: %dx%d, the golden %dx%d" % (name, picture.width, picture.height, golden.width, golden.height))
        return False
    differ = sum(1 for y in range(golden.height) for x in range(golden.width) if golden.pixel(x, y) != picture.pixel(x, y))
    print("%s: %d of %d pixels differ from the golden" % (name, differ, golden.width * golden.height))
    return False


if __name__ == "__main__":
    # Looking at a part of a screenshot: pictures.py IN.png OUT.png X Y W H [SCALE]
    source, target = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    scale = int(sys.argv[7]) if len(sys.argv) > 7 else 1
    part = read_png(source).crop(x, y, w, h)
    rows = [bytes(b for p in range(w) for b in row[3 * p:3 * p + 3] * scale) for row in part.rows]
    write_png(target, Picture(w * scale, h * scale, [row for row in rows for _ in range(scale)]))
