"""The track milestone's banner: the money goals' notices (option 60)
switched on in the option file; no track and the count milestone at its
first level (0) before the runs; 540 cells of track laid by the 18 runs,
all straights, in the lanes the clicks set (18 columns two cells apart, 30
cells each); after the banner the count milestone at 500 (its first rise,
which shows the banner), the track still there and the game's clock gone
on. The notice of the goal reached and the banner's two bars equal their
goldens."""
import sys

from claims import check, finish
from options import options
from pictures import matches_golden, read_png, stack
from savedgame import MAP_SIDE, GRID_LEVELS, WorldGrid, game_date, money_goals

folder = sys.argv[1] + "/"
START = "Data/NEWGAME/NEWGAME04.kvd"
LAID, END = folder + "banner_laid.kvd", folder + "banner_end.kvd"
TRACK = 6
MONEY_GOALS_OPTION = 60
RUNS, RUN_CELLS = 18, 30
# The count milestone's levels: 0, then 500 once 500 cells of track stand.
FIRST_LEVEL, FIRST_RISE = 0, 500
# Crops of the client area (x, y, width, height): the banner's two bars.
UPPER_BAR = (118, 258, 1024, 128)
LOWER_BAR = (118, 428, 1024, 64)
NOTICE = (10, 615, 430, 130)



def track_cells(path):
    grid = WorldGrid(path)
    return [(x, y) for level in range(GRID_LEVELS) for y in range(MAP_SIDE) for x in range(MAP_SIDE)
            if grid.cell(level, x, y)[0] == TRACK]


check(options(sys.argv[1])[MONEY_GOALS_OPTION][0] == 1, "the money goals' notices on")
start = track_cells(folder + START)
laid = track_cells(LAID)
check(start == [], "no track at the start: %d cells" % len(start))
check(len(laid) >= FIRST_RISE and len(laid) == RUNS * RUN_CELLS,
      "%d cells of track laid (the first rise at %d)" % (len(laid), FIRST_RISE))
columns = sorted({x for x, _ in laid})
check(len(columns) == RUNS and all(b - a == 2 for a, b in zip(columns, columns[1:]))
      and all(sum(1 for x, _ in laid if x == c) == RUN_CELLS for c in columns),
      "18 runs of 30 cells, two cells apart: columns %s" % columns)
check(money_goals(LAID)[1] == FIRST_LEVEL, "the count milestone at %d before: %d"
      % (FIRST_LEVEL, money_goals(LAID)[1]))
check(money_goals(END)[1] == FIRST_RISE, "the count milestone at %d after the banner: %d"
      % (FIRST_RISE, money_goals(END)[1]))
check(len(track_cells(END)) == len(laid), "the track still there at the end")
laid_date, end_date = game_date(LAID), game_date(END)
check(end_date > laid_date, "the clock went on: %s to %s" % (laid_date, end_date))

notice = read_png(folder + "banner_2_notice.png")
check(matches_golden(notice.crop(*NOTICE), "banner_track_notice"), "the notice of the goal reached")
shown = read_png(folder + "banner_3_shown.png")
check(matches_golden(stack([shown.crop(*UPPER_BAR), shown.crop(*LOWER_BAR)]), "banner_track_bars"),
      "the banner's two bars")
finish()
