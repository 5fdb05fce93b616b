"""The train bought and placed and the loan taken: the saved game out.kvd
holds a train in slot 10 that stands on the track (section 12's type code and
on-track bytes) and one payment record of 200,000,000 (section 6). The file
is the program's own block data file: a 32-byte header, the user header, a
directory of 32-byte entries and the data area; a section is a zlib stream
when its stored size is not 0."""
import struct
import sys
import zlib

PAYMENT_SECTION = 6
PAYMENT_RECORDS = 50
PAYMENT_RECORD_SIZE = 40
FLEET_SECTION = 12
TYPE_CODE_OFFSET = 0
ON_TRACK_OFFSET = 60
FREE_SLOT = 0xFF
SLOT = 10
LOAN = 200000000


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
fleet = read_section(folder + "/out.kvd", FLEET_SECTION)
type_code = fleet[TYPE_CODE_OFFSET + SLOT]
on_track = fleet[ON_TRACK_OFFSET + SLOT]
payments = read_section(folder + "/out.kvd", PAYMENT_SECTION)
loans = []
for k in range(PAYMENT_RECORDS):
    used, _, principal = struct.unpack_from("<iiq", payments, k * PAYMENT_RECORD_SIZE)
    if used:
        loans.append(principal)
print("out.kvd: slot %d type code %d, on the track %d; payment records %s" % (SLOT, type_code, on_track, loans))
ok = type_code != FREE_SLOT and on_track == 1 and loans == [LOAN]
sys.exit(0 if ok else 1)
