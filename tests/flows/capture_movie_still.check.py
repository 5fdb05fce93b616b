"""A movie and a still recorded through the capture windows open in a plain
reader. movie.avi is a RIFF file of the AVI form: a main header, one video
stream of uncompressed 24-bit frames at 15 a second (the settings the flow
chose), at least three seconds of them in the movie list, each one indexed
(by the two-level index of large AVI files, or the old one-level index);
every frame decodes, the movie moves, and the screen the run pictured while
it recorded is one of its frames. still.bmp holds the pixels of the screen
pictured in the frame it was taken."""
import struct
import sys

from pictures import Picture, bgr_rows, read_bmp, read_png

FRAME_RATE = 15
SECONDS = 3
# The movie's frames have even sides: the client area's odd last row is left out.
WIDTH, HEIGHT = 1264, 760
AVIF_HASINDEX = 0x10
AVIIF_KEYFRAME = 0x10
AVI_INDEX_OF_INDEXES = 0
AVI_INDEX_OF_CHUNKS = 1
BI_RGB = 0
FRAME_CHUNKS = (b"00db", b"00dc")


def chunks(data, start, end, where):
    """The chunks (id, body start, body size) between start and end."""
    pos = start
    while pos < end:
        if pos + 8 > end:
            raise ValueError("%s: a chunk header cut at %d" % (where, pos))
        kind, size = struct.unpack_from("<4sI", data, pos)
        if pos + 8 + size > end:
            raise ValueError("%s: chunk %r at %d runs past its list" % (where, kind, pos))
        yield kind, pos + 8, size
        pos += 8 + size + (size & 1)


def lists(data, start, end, where):
    """The LIST chunks between start and end by their type: (body start, end)."""
    found = {}
    for kind, body, size in chunks(data, start, end, where):
        if kind == b"LIST":
            found.setdefault(data[body:body + 4], (body + 4, body + size))
    return found


def only(data, start, end, kind, where):
    for k, body, size in chunks(data, start, end, where):
        if k == kind:
            return body, size
    raise ValueError("%s: no %r chunk" % (where, kind))


def index_entries(data, strl, movi):
    """The frames' data offsets from the stream's two-level index: the super
    index in the stream list names standard index chunks, whose entries are
    offsets from their base (the size's top bit marks a frame that is not a
    key frame)."""
    body, size = only(data, strl[0], strl[1], b"indx", "strl")
    longs, _, index_type, count, chunk = struct.unpack_from("<HBBI4s", data, body)
    if longs != 4 or index_type != AVI_INDEX_OF_INDEXES or chunk not in FRAME_CHUNKS or 24 + 16 * count > size:
        raise ValueError("a damaged super index")
    found = []
    for i in range(count):
        offset, _, _ = struct.unpack_from("<QII", data, body + 24 + 16 * i)
        kind, part = struct.unpack_from("<4sI", data, offset)
        if not movi[0] <= offset < movi[1] or kind[:2] != b"ix":
            raise ValueError("super index entry %d names no index chunk" % i)
        longs, _, index_type, entries, _, base = struct.unpack_from("<HBBI4sQ", data, offset + 8)
        if longs != 2 or index_type != AVI_INDEX_OF_CHUNKS or 24 + 8 * entries > part:
            raise ValueError("a damaged index chunk")
        for k in range(entries):
            at, size = struct.unpack_from("<II", data, offset + 8 + 24 + 8 * k)
            if size & 0x80000000 == 0:
                found.append(base + at)
    return found


def old_index_entries(data, movi):
    """The frames' data offsets from the one-level index after the movie list
    (offsets of the chunks from the list's type)."""
    body, size = only(data, movi[1], len(data), b"idx1", "RIFF")
    found = []
    for i in range(size // 16):
        kind, flags, offset, _ = struct.unpack_from("<4sIII", data, body + 16 * i)
        if kind in FRAME_CHUNKS and flags & AVIIF_KEYFRAME:
            found.append(movi[0] - 4 + offset + 8)
    return found


def read_avi(path):
    """The frames of a one-stream AVI file of uncompressed 24-bit video, with
    its rate; raises ValueError on anything else."""
    with open(path, "rb") as f:
        data = f.read()
    riff, size, form = struct.unpack_from("<4sI4s", data, 0)
    if riff != b"RIFF" or form != b"AVI ":
        raise ValueError(path + ": not a RIFF file of the AVI form")
    if size + 8 != len(data):
        raise ValueError(path + ": the RIFF size %d does not match the file's %d bytes" % (size + 8, len(data)))
    top = lists(data, 12, len(data), "RIFF")
    if b"hdrl" not in top or b"movi" not in top:
        raise ValueError(path + ": no header list or no movie list")
    hdrl, movi = top[b"hdrl"], top[b"movi"]
    body, _ = only(data, hdrl[0], hdrl[1], b"avih", "hdrl")
    _, _, _, flags, total, _, streams, _, width, height = struct.unpack_from("<10I", data, body)
    if streams != 1:
        raise ValueError(path + ": %d streams" % streams)
    strl = lists(data, hdrl[0], hdrl[1], "hdrl").get(b"strl")
    if strl is None:
        raise ValueError(path + ": no stream list")
    body, _ = only(data, strl[0], strl[1], b"strh", "strl")
    kind, _, _, _, _, _, scale, rate, _, length = struct.unpack_from("<4s4sIHHIIIII", data, body)
    if kind != b"vids" or scale == 0:
        raise ValueError(path + ": stream %r, scale %d" % (kind, scale))
    body, _ = only(data, strl[0], strl[1], b"strf", "strl")
    _, bi_width, bi_height, _, bits, compression, _ = struct.unpack_from("<IiiHHII", data, body)
    if compression != BI_RGB or bits != 24:
        raise ValueError(path + ": compression %#x at %d bits, not uncompressed 24-bit" % (compression, bits))
    if (bi_width, abs(bi_height)) != (width, height):
        raise ValueError(path + ": the stream's %dx%d, the header's %dx%d" % (bi_width, bi_height, width, height))
    stride = (width * 3 + 3) & ~3
    frames, offsets = [], []
    for kind, body, size in chunks(data, movi[0], movi[1], "movi"):
        if kind not in FRAME_CHUNKS:
            continue
        if size != stride * height:
            raise ValueError(path + ": a frame of %d bytes, not %d" % (size, stride * height))
        offsets.append(body)
        frames.append(Picture(width, height, bgr_rows(data, body, width, height, bits, bi_height > 0)))
    if len(frames) != total or len(frames) != length:
        raise ValueError(path + ": %d frames, the headers say %d and %d" % (len(frames), total, length))
    indexed = index_entries(data, strl, movi) if flags & AVIF_HASINDEX == 0 else old_index_entries(data, movi)
    if indexed != offsets:
        raise ValueError(path + ": the index names %d frames, not the %d in the movie list" % (len(indexed), len(frames)))
    return frames, rate / scale


folder = sys.argv[1]
ok = True
frames, rate = read_avi(folder + "/movie.avi")
distinct = len(set(tuple(frame.rows) for frame in frames))
print("movie.avi: %d frames of %dx%d at %g a second (%.1f s), %d distinct"
      % (len(frames), frames[0].width, frames[0].height, rate, len(frames) / rate, distinct))
ok = ok and abs(rate - FRAME_RATE) < 0.001 and len(frames) >= SECONDS * FRAME_RATE and distinct > 1
ok = ok and (frames[0].width, frames[0].height) == (WIDTH, HEIGHT)
screen = read_png(folder + "/capture_recording.png").crop(0, 0, WIDTH, HEIGHT)
shown = [i for i, frame in enumerate(frames) if frame == screen]
print("capture_recording.png is frame %s" % shown)
ok = ok and len(shown) > 0

still = read_bmp(folder + "/still.bmp")
screen = read_png(folder + "/capture_still_frame.png")
same = still == screen
print("still.bmp: %dx%d, %s the screen of its frame" % (still.width, still.height, "equals" if same else "differs from"))
ok = ok and same
sys.exit(0 if ok else 1)
