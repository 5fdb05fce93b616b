"""A game on the plain played through its windows: the saved games are the
plain's new game (its name as the fourth new-game card shows it); every
click that bought something took from the cash exactly what the window
showed before it (the construction palette's total for the run of track
and for each station, the catalogue's price of the train) and putting the
train on the track its fixed charge per car; over the game week the train
stayed on the track, called at both stations and earned fares (the railway
revenue of the saved game's books and of the company window's accounts).
The chosen card, the prices, the timetable's entry and the accounts are
compared with goldens."""
import sys

from pictures import matches_golden, read_png, stack
from savedgame import CASH, DERAILED, RAILWAY_REVENUE, account, game_name, train_run, train_slot

PLAIN = "平野マップ"
# The amounts the windows showed before the clicks (the goldens below hold
# them as shown): the palette's total for the run of track and for the two
# stations, and the catalogue's price of the train.
TRACK_TOTAL = 137_239_600
STATION_TOTALS = (107_138_400, 117_324_000)
TRAIN_PRICE = 166_000_000
# Putting a train on the track costs 500,000 a car; this one has 3.
PLACING_CHARGE = 3 * 500_000
# Each click and the saves just before and after it (NAME_a, NAME_b), with
# what it should take from the cash.
CHARGES = (("plain_track", TRACK_TOTAL), ("plain_station1", STATION_TOTALS[0]),
           ("plain_station2", STATION_TOTALS[1]), ("plain_buy", TRAIN_PRICE), ("plain_place", PLACING_CHARGE))
TRAIN_SLOT = 0
DAYS = 7
# The stop cells (x, y, level) of the two stations.
STATIONS = {(149, 125, 3), (149, 138, 3)}
NO_STOP = (0, 0, 0)
# Crops (x, y, width, height) of the client area: the plain's card chosen in
# the file list; the palette's cost box (item, pieces or building, cells,
# total) for the run and for each station; the catalogue's price row; train
# 1's entry in the second station's timetable; the company window's
# revenue rows (the total and the railway's).
CARD = (177, 451, 450, 66)
TRACK_COST_BOX = (395, 346, 201, 72)
STATION_COST_BOX = (395, 346, 233, 72)
PRICE_ROW = (582, 396, 238, 18)
TIMETABLE_ROW = (870, 556, 392, 17)
REVENUE_ROWS = (235, 84, 287, 36)

folder = sys.argv[1] + "/"
ok = True
name = game_name(folder + "plain.kvd")
print("plain.kvd: game %r" % name)
ok = ok and name == PLAIN
for step, charge in CHARGES:
    before, after = account(folder + step + "_a.kvd", CASH), account(folder + step + "_b.kvd", CASH)
    print("%s: cash %d, then %d: %d taken, %d shown" % (step, before, after, before - after, charge))
    ok = ok and before - after == charge

called = set()
for day in range(1, DAYS + 1):
    path = "%splain_week_%d.kvd" % (folder, day)
    state, cell, previous_stop, stop = train_run(path, TRAIN_SLOT)
    if state == DERAILED or train_slot(path, TRAIN_SLOT)[1] != 1:
        print("plain_week_%d.kvd: the train derailed or left the track at %s" % (day, cell))
        ok = False
    called |= {previous_stop, stop} - {NO_STOP}
revenue = account(folder + "plain.kvd", RAILWAY_REVENUE)
print("the train called at %s; railway revenue %d" % (sorted(called), revenue))
ok = ok and called == STATIONS and revenue > 0


def crop(picture, box):
    return read_png(folder + picture).crop(*box)


ok = matches_golden(crop("plain_1_card.png", CARD), "plain_card") and ok
ok = matches_golden(crop("plain_2_track_quote.png", TRACK_COST_BOX), "plain_track_quote") and ok
stations = stack([crop("plain_3_station_quote.png", STATION_COST_BOX), crop("plain_4_station_quote.png", STATION_COST_BOX)])
ok = matches_golden(stations, "plain_station_quotes") and ok
ok = matches_golden(crop("plain_5_catalogue.png", PRICE_ROW), "plain_train_price") and ok
ok = matches_golden(crop("plain_6_timetable.png", TIMETABLE_ROW), "plain_timetable") and ok
ok = matches_golden(crop("plain_7_accounts.png", REVENUE_ROWS), "plain_revenue") and ok
sys.exit(0 if ok else 1)
