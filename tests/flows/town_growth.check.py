"""The town around the junction course's stations over a game year: the
mark of 3 July set by the click and gone once its day came; the three
stations in use and busy (their alighted passengers rising each quarter);
structures added around them, only inside the stations' 65 x 65 areas and
more on each save, among them at least one house; each structure with a
development timer that the development placed on empty land has its timer
started (0 before); the year played (1 July 2005 to July 2006); the
calendar, the notice of the marked day, the minimap before and after, the
company window at the end and the stocks window at the start (a month of
prices) and at the end (a year) equal their goldens, and the minimap shows
more built land at the end."""
import sys

from claims import check, finish
from pictures import matches_golden, read_png, stack
from savedgame import MAP_SIDE, WorldGrid, calendar_marks, development_timers, game_date, stations

folder = sys.argv[1] + "/"
START, MARKED, DAY5, END = (folder + name for name in
                             ("town_start.kvd", "town_marked.kvd", "town_day5.kvd", "town_end.kvd"))
QUARTERS = [folder + "town_q%d.kvd" % n for n in range(1, 5)]
# The saves in the order they were made.
SAVES = [START, DAY5] + QUARTERS + [END]
MARK = (2005, 7, 3, 0)
# A station's area reaches 32 cells from its anchor each way.
AREA_REACH = 32
# Categories: empty, station, track; houses; the structures that start
# a development timer when placed.
EMPTY, STATION, TRACK, HOUSE = 0, 5, 6, 11
TIMED = {11, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 31, 33, 35, 37, 39}
# Crops of the client area (x, y, width, height).
CALENDAR = (1038, 172, 226, 166)
NOTICE = (10, 615, 430, 130)
MINIMAP_TOWN = (92, 211, 80, 80)
COMPANY_CHARTS = (235, 84, 286, 285)
# The finance window stands whole inside the client area's right edge.
STOCK_CHART = (520, 122, 314, 127)
STOCK_ROWS = (848, 82, 385, 100)



def crop(name, box):
    return read_png(folder + name).crop(*box)


def ground_level(grid, x, y):
    """The level of the column's lowest structure, or None (a bare column)."""
    for level in range(16):
        if grid.cell(level, x, y)[0] != EMPTY:
            return level
    return None


check(calendar_marks(START) == [], "no day marked at the start")
check(calendar_marks(MARKED) == [MARK], "3 July marked by the click: %s" % calendar_marks(MARKED))
check(calendar_marks(DAY5) == [] and calendar_marks(END) == [], "the mark gone once its day came")
dates = [game_date(path)[:3] for path in SAVES]
check(dates[0] == (2005, 7, 1) and dates[-1][:2] == (2006, 7) and dates == sorted(dates),
      "a year played: %s" % dates)

# The stations: the same three in use in every save, their passengers rising.
counts = [stations(path) for path in SAVES]
anchors = [anchor for _, _, anchor, _ in counts[0]]
check(len(anchors) == 3 and all([a for _, _, a, _ in c] == anchors for c in counts),
      "stations %s in use" % anchors)
alighted = [[n for _, _, _, n in c] for c in counts]
check(all(before[k] < after[k] for before, after in zip(alighted, alighted[1:]) for k in range(len(anchors))),
      "passengers alighted at each station: %s" % alighted)


def inside_areas(x, y):
    return any(abs(x - ax) <= AREA_REACH and abs(y - ay) <= AREA_REACH for ax, ay, _ in anchors)


grids = [WorldGrid(path) for path in SAVES]
built = []
for grid in grids:
    built.append(sum(1 for y in range(MAP_SIDE) for x in range(MAP_SIDE)
                     if inside_areas(x, y) and ground_level(grid, x, y) is not None))
check(all(a < b for a, b in zip(built, built[1:])), "built columns inside the areas: %s" % built)

# Every cell whose category changed lies inside an area; the cells built on
# empty land and the houses among them.
outside, added, houses, timed = [], 0, 0, []
start, end = grids[0], grids[-1]
for level in range(16):
    for y in range(MAP_SIDE):
        for x in range(MAP_SIDE):
            before, after = start.cell(level, x, y)[0], end.cell(level, x, y)[0]
            if before == after:
                continue
            if not inside_areas(x, y):
                outside.append((x, y, level, before, after))
            if before == EMPTY:
                added += 1
                houses += after == HOUSE
                if after in TIMED and ground_level(start, x, y) is None:
                    timed.append((x, y))
check(not outside, "no cell changed outside the stations' areas %s" % outside[:10])
check(added > 0 and houses > 0, "%d cells built on, %d of them houses" % (added, houses))

before, after = development_timers(START), development_timers(END)
started = [(x, y) for x, y in timed if before[y * MAP_SIDE + x] == 0 and after[y * MAP_SIDE + x] > 0]
check(timed and started == timed, "timers started on %d of the %d columns built with a timed structure"
      % (len(started), len(timed)))

# The pictures.
check(matches_golden(crop("town_1_marked.png", CALENDAR), "town_calendar_marked"),
      "the calendar with 3 July marked")
check(matches_golden(crop("town_6_notice.png", CALENDAR), "town_calendar_day"),
      "the calendar on 3 July, unmarked")
check(matches_golden(crop("town_6_notice.png", NOTICE), "town_notice"), "the notice of the marked day")
town_before = crop("town_2_minimap.png", MINIMAP_TOWN)
town_after = crop("town_7_minimap.png", MINIMAP_TOWN)
check(matches_golden(town_before, "town_minimap_start"), "the minimap at the start")
check(matches_golden(town_after, "town_minimap_end"), "the minimap at the end")
# The land's colour is the commonest in the first picture; built land has
# other colours.
pixels = [town_before.pixel(x, y) for y in range(town_before.height) for x in range(town_before.width)]
land = max(set(pixels), key=pixels.count)
bare = [sum(1 for y in range(p.height) for x in range(p.width) if p.pixel(x, y) == land)
        for p in (town_before, town_after)]
check(bare[1] < bare[0], "the minimap shows more built land: %d bare pixels before, %d after" % tuple(bare))
check(matches_golden(crop("town_8_company.png", COMPANY_CHARTS), "town_company"),
      "the company window's charts")
for name, golden, when in (("town_4_stocks.png", "town_stocks_start", "at the start"),
                           ("town_9_stocks.png", "town_stocks", "at the end")):
    stocks = stack([crop(name, STOCK_CHART), crop(name, STOCK_ROWS)])
    check(matches_golden(stocks, golden), "the stocks window's chart and first rows " + when)
finish()
