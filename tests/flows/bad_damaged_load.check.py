"""A damaged saved game chosen at the title: the log holds one error message
for damaged.kvd and no title sequence for it; the game opened afterwards from
quit.kvd ran and was saved as loaded.kvd, which holds quit.kvd's two trains
on the track and a clock no earlier than quit.kvd's."""
import struct
import sys

from savedgame import CLOCK_SECTION, FREE_SLOT, read_section, train_slot

TRAINS = 2
GAME_TIME_OFFSET = 8

folder = sys.argv[1]
with open(folder + "/../log.txt", encoding="utf-8", errors="replace") as f:
    log = f.read().splitlines()
ok = True
boxes = [line for line in log if "[msgbox]" in line]
print("message boxes: %d" % len(boxes))
ok = ok and len(boxes) == 1 and "damaged.kvd" in boxes[0] and "icon exclamation" in boxes[0]
chosen = [line for line in log if "[filedialog]" in line]
ok = ok and len(chosen) == 2 and chosen[0].endswith("chosen RUN/game/damaged.kvd")
ok = ok and chosen[1].endswith("chosen RUN/game/quit.kvd")


def game_time(path):
    return struct.unpack_from("<q", read_section(path, CLOCK_SECTION), GAME_TIME_OFFSET)[0]


saved, loaded = folder + "/quit.kvd", folder + "/loaded.kvd"
for slot in range(TRAINS):
    before, after = train_slot(saved, slot), train_slot(loaded, slot)
    print("slot %d: quit.kvd %s, loaded.kvd %s" % (slot, before, after))
    ok = ok and before == after and after[0] != FREE_SLOT and after[1] == 1
print("game time: quit.kvd %d, loaded.kvd %d" % (game_time(saved), game_time(loaded)))
ok = ok and game_time(loaded) >= game_time(saved)
sys.exit(0 if ok else 1)
