"""The junction course run at the fastest speed for a game day, saved every
two game hours (junction_1.kvd to junction_12.kvd): no train derails and
both stay on the track; train 0 calls only at the loop's north and south
stations and train 1 only at the south and branch stations, each at both;
the points' schedule is the course's own (the new game's), the west points
sending train 1 to the second path at every minute and train 0 never."""
import sys

from savedgame import DERAILED, points_records, train_run, train_slot

SAVES = 12
# The stop cells (x, y, level) of the course's stations.
NORTH = (134, 117, 3)
SOUTH = (134, 141, 3)
BRANCH = (133, 105, 3)
SERVES = {0: {NORTH, SOUTH}, 1: {SOUTH, BRANCH}}
NO_STOP = (0, 0, 0)
WEST_POINTS = (121, 116, 3)
MINUTES = 1440
SECOND_PATH_TRAIN = 1

folder = sys.argv[1]
ok = True
called = {0: set(), 1: set()}
for k in range(1, SAVES + 1):
    path = "%s/junction_%d.kvd" % (folder, k)
    for slot in SERVES:
        state, cell, previous_stop, stop = train_run(path, slot)
        if state == DERAILED or train_slot(path, slot)[1] != 1:
            print("junction_%d.kvd: train %d derailed or off the track at %s" % (k, slot, cell))
            ok = False
        called[slot] |= {previous_stop, stop} - {NO_STOP}
for slot, stations in SERVES.items():
    print("train %d called at %s" % (slot, sorted(called[slot])))
    ok = ok and called[slot] == stations

shipped = points_records(folder + "/Data/NEWGAME/NEWGAME08.kvd")
last = points_records("%s/junction_%d.kvd" % (folder, SAVES))
print("points records: %s" % [(code, cell) for code, cell, _ in last])
ok = ok and last == shipped
west = [bitmaps for _, cell, bitmaps in last if cell == WEST_POINTS]
ok = ok and len(west) == 1
if west:
    set_minutes = [sum(bin(byte).count("1") for byte in bitmap) for bitmap in west[0]]
    print("west points: minutes of the second path per train %s" % set_minutes[:2])
    ok = ok and set_minutes[SECOND_PATH_TRAIN] == MINUTES and sum(set_minutes) == MINUTES
sys.exit(0 if ok else 1)
