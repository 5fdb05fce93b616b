"""Reads a saved game for the flows' checkers. The file is the program's own
block data file: a 32-byte header, the user header, a directory of 32-byte
entries and the data area; a section is a zlib stream when its stored size
is not 0."""
import struct
import zlib

CLOCK_SECTION = 2
PAYMENT_SECTION = 6
ACCOUNTS_SECTION = 8
FLEET_SECTION = 12
# Section 2: the calendar (year, month, day, hour, minute as 32-bit words)
# at 32; the calendar's marked days, 20 entries of 12 bytes (used, year,
# month, day, kind).
CALENDAR_OFFSET = 32
CALENDAR_MARKS_OFFSET = 84
CALENDAR_MARKS = 20
CALENDAR_MARK_SIZE = 12
# Section 6: 50 payment records of 40 bytes (used, a word, the principal).
PAYMENT_RECORDS = 50
PAYMENT_RECORD_SIZE = 40
# Section 8: the current year's accounts first, 8 bytes each: the railway
# revenue, the railway expenses, the cash.
ACCOUNT_SIZE = 8
RAILWAY_REVENUE = 1
RAILWAY_EXPENSES = 8
CASH = 22
# Section 12: the slots' type codes (0xFF free) and on-track bytes.
TYPE_CODE_OFFSET = 0
ON_TRACK_OFFSET = 60
FREE_SLOT = 0xFF


def _directory(data, path):
    """(section count, compressed flag, data area's offset, directory entries'
    offset) of a block data file's bytes."""
    if data[:4] != b"TKBD":
        raise ValueError(path + " is not a block data file")
    directory, data_offset = struct.unpack_from("<II", data, 16)
    _, count, flags = struct.unpack_from("<III", data, directory)
    return count, bool(flags & 2), data_offset, directory + 24


def section_extent(path, index):
    """(first byte in the file, bytes stored, size, compressed) of a section."""
    with open(path, "rb") as f:
        data = f.read()
    count, compressed, data_offset, entries = _directory(data, path)
    if index >= count:
        raise ValueError(path + ": no section %d" % index)
    size, stored, offset, _ = struct.unpack_from("<QQQQ", data, entries + 32 * index)
    packed = compressed and stored != 0
    return data_offset + offset, stored if packed else size, size, packed


def replace_section(path, index, data, out_path):
    """Writes a copy of the saved game at out_path with a section's bytes
    replaced by data and every sum made right, so that only what the
    section holds can refuse it: the new stream is appended to the data
    area and the section's entry, the directory's total and the file's size
    point to it."""
    with open(path, "rb") as f:
        file = bytearray(f.read())
    count, compressed, data_offset, entries = _directory(file, path)
    if index >= count or not compressed:
        raise ValueError(path + ": no compressed section %d" % index)
    stream = zlib.compress(bytes(data))
    entry = entries + 32 * index
    size, _, _, old_sum = struct.unpack_from("<QQQQ", file, entry)
    if size != len(data):
        raise ValueError(path + ": section %d holds %d bytes, not %d" % (index, size, len(data)))
    new_sum = sum(stream)
    struct.pack_into("<QQQQ", file, entry, size, len(stream), len(file) - data_offset, new_sum)
    directory = struct.unpack_from("<I", file, 16)[0]
    total = struct.unpack_from("<Q", file, directory + 16)[0]
    struct.pack_into("<Q", file, directory + 16, total - old_sum + new_sum)
    file += stream
    struct.pack_into("<Q", file, 8, len(file))
    with open(out_path, "wb") as f:
        f.write(file)


def section_count(path):
    with open(path, "rb") as f:
        return _directory(f.read(), path)[0]


def read_section(path, index):
    start, stored, size, packed = section_extent(path, index)
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read(stored)
    if packed:
        data = zlib.decompress(data)
    if len(data) != size:
        raise ValueError(path + ": section %d holds %d bytes, not %d" % (index, len(data), size))
    return data


def train_slot(path, slot):
    """(type code, on-track byte) of a train slot."""
    fleet = read_section(path, FLEET_SECTION)
    return fleet[TYPE_CODE_OFFSET + slot], fleet[ON_TRACK_OFFSET + slot]


def loans(path):
    """The principals of the payment records in use, in slot order."""
    payments = read_section(path, PAYMENT_SECTION)
    out = []
    for k in range(PAYMENT_RECORDS):
        used, _, principal = struct.unpack_from("<iiq", payments, k * PAYMENT_RECORD_SIZE)
        if used:
            out.append(principal)
    return out


def game_date(path):
    """The game's calendar: (year, month, day, hour, minute)."""
    return struct.unpack_from("<5i", read_section(path, CLOCK_SECTION), CALENDAR_OFFSET)


# Section 2: the money goals at 988: the cash milestone (64 bits), the
# count milestone, the yearly tally milestone and the two link goals' done
# flags (32 bits each).
MONEY_GOALS_OFFSET = 988


def money_goals(path):
    """(cash milestone, count milestone, yearly tally milestone, link goal 0
    done, link goal 1 done) of the money goals."""
    return struct.unpack_from("<q4i", read_section(path, CLOCK_SECTION), MONEY_GOALS_OFFSET)


def calendar_marks(path):
    """The marked days in use as (year, month, day, kind)."""
    clock = read_section(path, CLOCK_SECTION)
    out = []
    for k in range(CALENDAR_MARKS):
        at = CALENDAR_MARKS_OFFSET + k * CALENDAR_MARK_SIZE
        used, year, month, day, kind = struct.unpack_from("<B3xIBBB", clock, at)
        if used:
            out.append((year, month, day, kind))
    return out


# The save information block's record: its size, then at 48 to 60 the
# positions (in 16-bit units) of the game, city and company names and the
# comment in the text area that follows its 64-byte head.
INFO_RECORD_OFFSET = 32 + 65668
INFO_RECORD_HEAD = 64
GAME_NAME_POSITION = 48
COMPANY_NAME_POSITION = 56


def info_text(path, position_field):
    """A text of the save information block, found through the position at
    position_field of its record."""
    with open(path, "rb") as f:
        data = f.read()
    size = struct.unpack_from("<I", data, INFO_RECORD_OFFSET)[0]
    area = data[INFO_RECORD_OFFSET + INFO_RECORD_HEAD:INFO_RECORD_OFFSET + size]
    position = struct.unpack_from("<I", data, INFO_RECORD_OFFSET + position_field)[0]
    text = area[2 * position:]
    end = 0
    while end + 1 < len(text) and text[end:end + 2] != b"\0\0":
        end += 2
    return text[:end].decode("utf-16-le")


# Section 12: the run states (0x82 derailed) and the cars' records, 7 of
# 120 bytes a slot, the centre cell (x, y, level) at 12. Section 13: the
# running records, 64 bytes a slot, the stop cells of the last departure
# and of the current stop (x, y, level as 16-bit words) at 0 and 6.
RUN_STATE_OFFSET = 240
DERAILED = 0x82
CARS_OFFSET = 1320
CARS_PER_SLOT = 7
CAR_RECORD_SIZE = 120
CAR_CELL_OFFSET = 12
RUN_SECTION = 13
RUN_RECORD_SIZE = 64
POINTS_SECTION = 14
POINTS_RECORDS = 500
POINTS_RECORD_SIZE = 10816
POINTS_TRAIN_SLOTS = 60
POINTS_BITMAP_BYTES = 180
POINTS_BITMAP_OFFSET = 16


def train_run(path, slot):
    """(run state, the leading car's cell, the last departure's stop cell,
    the current stop cell) of a train slot."""
    fleet = read_section(path, FLEET_SECTION)
    runs = read_section(path, RUN_SECTION)
    state = fleet[RUN_STATE_OFFSET + slot]
    cell = struct.unpack_from("<iii", fleet, CARS_OFFSET + slot * CARS_PER_SLOT * CAR_RECORD_SIZE + CAR_CELL_OFFSET)
    previous_stop = struct.unpack_from("<3h", runs, slot * RUN_RECORD_SIZE)
    stop = struct.unpack_from("<3h", runs, slot * RUN_RECORD_SIZE + 6)
    return state, cell, previous_stop, stop


def points_records(path):
    """The points schedule's records in use: (piece code, (x, y, level), the
    60 train slots' minute bitmaps, a set bit the piece's second path)."""
    schedule = read_section(path, POINTS_SECTION)
    out = []
    for k in range(POINTS_RECORDS):
        at = k * POINTS_RECORD_SIZE
        flags, code, x, y, level = struct.unpack_from("<HHiii", schedule, at)
        if flags & 1:
            start = at + POINTS_BITMAP_OFFSET
            bitmaps = [schedule[start + t * POINTS_BITMAP_BYTES:start + (t + 1) * POINTS_BITMAP_BYTES]
                       for t in range(POINTS_TRAIN_SLOTS)]
            out.append((code, (x, y, level), bitmaps))
    return out


def company_name(path):
    """The company's name as the file dialog's preview shows it."""
    return info_text(path, COMPANY_NAME_POSITION)


def game_name(path):
    """The game's (the scenario's) name as the new-game cards show it."""
    return info_text(path, GAME_NAME_POSITION)


def account(path, index):
    """An account of the current year's block of the company's books."""
    books = read_section(path, ACCOUNTS_SECTION)
    return struct.unpack_from("<q", books, ACCOUNT_SIZE * index)[0]


# Section 10: the world grid, 16 levels of 256 x 256 cells of 8 bytes
# (category, subtype, ...), level outermost, then y, then x.
GRID_SECTION = 10
MAP_SIDE = 256
GRID_LEVELS = 16
GRID_CELL_SIZE = 8


class WorldGrid:
    """The world grid's cells of a saved game: (category, subtype) of a cell."""

    def __init__(self, path):
        self.cells = read_section(path, GRID_SECTION)
        if len(self.cells) != GRID_LEVELS * MAP_SIDE * MAP_SIDE * GRID_CELL_SIZE:
            raise ValueError(path + ": the world grid holds %d bytes" % len(self.cells))

    def cell(self, level, x, y):
        at = ((level * MAP_SIDE + y) * MAP_SIDE + x) * GRID_CELL_SIZE
        return self.cells[at], self.cells[at + 1]


# Section 15: 100 station records of 540 bytes: kind, line count, flags (bit
# 0 in use), the anchor cell (x, y, level); in the data bytes from 284 the
# passengers alighted since the station was built at 356.
STATION_SECTION = 15
STATION_RECORDS = 100
STATION_RECORD_SIZE = 540
STATION_IN_USE = 1
STATION_ALIGHTED_TOTAL = 356


def stations(path):
    """The stations in use: (record index, kind, (x, y, level), passengers
    alighted since built)."""
    records = read_section(path, STATION_SECTION)
    out = []
    for k in range(STATION_RECORDS):
        at = k * STATION_RECORD_SIZE
        kind, _, flags, x, y, level = struct.unpack_from("<iiIiii", records, at)
        if flags & STATION_IN_USE:
            alighted = struct.unpack_from("<i", records, at + STATION_ALIGHTED_TOTAL)[0]
            out.append((k, kind, (x, y, level), alighted))
    return out


# Section 22: the station-area development's timers, a version (1) and the
# block's size, then one 16-bit timer per map column (index y * 256 + x).
TIMER_SECTION = 22
TIMER_VERSION = 1
TIMER_HEADER = 8


def development_timers(path):
    """The development timer of every map column, row by row."""
    block = read_section(path, TIMER_SECTION)
    version, size = struct.unpack_from("<II", block, 0)
    if version != TIMER_VERSION or size != len(block) or size != TIMER_HEADER + 2 * MAP_SIDE * MAP_SIDE:
        raise ValueError(path + ": timer block version %d of %d bytes" % (version, size))
    return struct.unpack_from("<%dH" % (MAP_SIDE * MAP_SIDE), block, TIMER_HEADER)
