"""The speed knob's drag reached the knob: the saved game out.kvd holds the
setting the drag left (section 2's speed setting, control 179's x), 40
pixels right of the new game's 10. The file is the program's own block data
file: a 32-byte header, the user header, a directory of 32-byte entries and
the data area; a section is a zlib stream when its stored size is not 0."""
import struct
import sys
import zlib

CLOCK_SECTION = 2
CLOCK_SECTION_SIZE = 1432
SPEED_SETTING_OFFSET = 348
START_SETTING = 10
DRAG_PIXELS = 40


def read_section(path, index):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"TKBD":
        raise ValueError(path + " is not a block data file")
    directory, data_offset = struct.unpack_from("<II", data, 16)
    _, count, flags = struct.unpack_from("<III", data, directory)
    if index >= count:
        raise ValueError(path + ": no section %d" % index)
    size, stored, offset, _ = struct.unpack_from("<QQQQ", data, directory + 24 + 32 * index)
    start = data_offset + offset
    if flags & 2 and stored:
        return zlib.decompress(data[start:start + stored])
    return data[start:start + size]


folder = sys.argv[1]
clock = read_section(folder + "/out.kvd", CLOCK_SECTION)
if len(clock) != CLOCK_SECTION_SIZE:
    print("out.kvd: section 2 has %d bytes" % len(clock))
    sys.exit(1)
setting = struct.unpack_from("<i", clock, SPEED_SETTING_OFFSET)[0]
print("out.kvd holds speed setting %d (the new game's %d dragged %d pixels right)"
      % (setting, START_SETTING, DRAG_PIXELS))
sys.exit(0 if setting == START_SETTING + DRAG_PIXELS else 1)
