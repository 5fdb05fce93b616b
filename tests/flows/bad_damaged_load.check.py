"""A damaged saved game chosen in a running game: the log holds one error message
for damaged.kvd and no title sequence for it; the game opened afterwards from
quit.kvd ran and was saved as loaded.kvd, which holds quit.kvd's two trains
on the track and a clock no earlier than quit.kvd's. refused.kvd, opened
next and refused by the load itself, gives exactly one error message, naming
it; quit.kvd then opens again from the title. Each of the three opens from a
running game first asks whether to save it (answered No); the last, from the
title, asks nothing."""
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
for box in boxes:
    print(box)
questions = [box for box in boxes if "buttons Yes/No/Cancel" in box]
errors = [box for box in boxes if box not in questions]
ok = ok and len(questions) == 3 and all("answer No" in box for box in questions)
ok = ok and len(errors) == 2 and all("icon exclamation" in box for box in errors)
ok = ok and '"RUN/game/damaged.kvd"' in errors[0] and '"RUN/game/refused.kvd"' in errors[1]
chosen = [line for line in log if "[filedialog]" in line]
order = ["damaged.kvd", "quit.kvd", "refused.kvd", "quit.kvd"]
ok = ok and len(chosen) == len(order)
ok = ok and all(line.endswith("chosen RUN/game/" + name) for line, name in zip(chosen, order))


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
