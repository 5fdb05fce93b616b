"""Quitting with a game running: the log holds the question before quitting,
answered yes, and the file dialog's choice; quit.kvd, the game saved then,
holds every section whole and the two trains of the junction course.

It also leaves damaged.kvd beside it for bad_damaged_load: quit.kvd with
bytes of the train fleet's compressed section turned over, as a file
damaged on disk would be; and refused.kvd: quit.kvd with a value of
section 3 out of the range the load accepts and every sum made right, so
that the file passes the file dialog's check and only the load refuses it."""
import struct
import sys

from savedgame import (FLEET_SECTION, FREE_SLOT, read_section, replace_section, section_count, section_extent,
                       train_slot)

SECTIONS = 25
TRAINS = 2
DAMAGED_BYTES = 8
# Section 3: a 32-bit value at 332 that the load refuses as 500.
REFUSED_SECTION = 3
REFUSED_OFFSET = 332
REFUSED_VALUE = 500

folder = sys.argv[1]
path = folder + "/quit.kvd"
with open(folder + "/../log.txt", encoding="utf-8", errors="replace") as f:
    log = f.read()
ok = True
question = [line for line in log.splitlines() if "[msgbox]" in line and "buttons Yes/No/Cancel" in line]
print("question boxes: %d" % len(question))
ok = ok and len(question) == 1 and "answer Yes (6)" in question[0]
ok = ok and "chosen RUN/game/quit.kvd" in log

count = section_count(path)
print("quit.kvd: %d sections" % count)
ok = ok and count == SECTIONS
for index in range(count):
    read_section(path, index)  # raises on a section that does not inflate to its size
for slot in range(TRAINS):
    type_code, on_track = train_slot(path, slot)
    print("quit.kvd: slot %d type code %d, on the track %d" % (slot, type_code, on_track))
    ok = ok and type_code != FREE_SLOT and on_track == 1

start, stored, _, packed = section_extent(path, FLEET_SECTION)
ok = ok and packed and stored > 2 * DAMAGED_BYTES
with open(path, "rb") as f:
    data = bytearray(f.read())
middle = start + stored // 2
for k in range(middle, middle + DAMAGED_BYTES):
    data[k] ^= 0xFF
with open(folder + "/damaged.kvd", "wb") as f:
    f.write(data)

refused = bytearray(read_section(path, REFUSED_SECTION))
struct.pack_into("<i", refused, REFUSED_OFFSET, REFUSED_VALUE)
replace_section(path, REFUSED_SECTION, refused, folder + "/refused.kvd")
sys.exit(0 if ok else 1)
