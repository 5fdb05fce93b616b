"""The junction course run at the fastest speed for a game month, 1 July to
1 August 2005, saved about every two game days (junction_1.kvd to
junction_15.kvd, their dates in order, the first on 1 July and the last on
1 August): no train derails and both stay on the track; train 0 calls only
at the loop's north and south stations and train 1 only at the south and
branch stations, each at both; the points' schedule is the course's own
(the new game's), the west points sending train 1 to the second path at
every minute and train 0 never."""
import sys

from savedgame import DERAILED, game_date, points_records, train_run, train_slot

SAVES = 15
FIRST_DAY = (2005, 7, 1)
LAST_DAY = (2005, 8, 1)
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
dates = []
for k in range(1, SAVES + 1):
    path = "%s/junction_%d.kvd" % (folder, k)
    dates.append(game_date(path))
    for slot in SERVES:
        state, cell, previous_stop, stop = train_run(path, slot)
        if state == DERAILED or train_slot(path, slot)[1] != 1:
            print("junction_%d.kvd: train %d derailed or off the track at %s" % (k, slot, cell))
            ok = False
        called[slot] |= {previous_stop, stop} - {NO_STOP}
print("saved on %s" % ["%04d-%02d-%02d %02d:%02d" % date for date in dates])
ok = ok and dates == sorted(set(dates))
ok = ok and dates[0][:3] == FIRST_DAY and dates[-1][:3] == LAST_DAY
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
