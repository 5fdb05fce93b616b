"""The plain's game saved through the file dialog ("plain line.kvd") and
opened again through it (saved then as reopened.kvd) is the game that
plain_game left (plain.kvd, opened with --open): the same company books
(the cash, the construction's cost, the fares), the same world grid (the
track and the stations) and the same train fleet (the train at the same
place) in all three files."""
import sys

from savedgame import ACCOUNTS_SECTION, CASH, FLEET_SECTION, account, game_name, read_section

WORLD_GRID_SECTION = 10
# The sections that must not change when a game is saved and opened again
# within the same game minute.
SAME_SECTIONS = (ACCOUNTS_SECTION, WORLD_GRID_SECTION, FLEET_SECTION)
FILES = ("plain.kvd", "plain line.kvd", "reopened.kvd")

folder = sys.argv[1]
paths = [folder + "/" + name for name in FILES]
ok = True
for name, path in zip(FILES, paths):
    print("%s: game %r, cash %d" % (name, game_name(path), account(path, CASH)))
for index in SAME_SECTIONS:
    sections = [read_section(path, index) for path in paths]
    same = all(s == sections[0] for s in sections[1:])
    print("section %d (%d bytes) %s" % (index, len(sections[0]), "is the same in all three" if same else "differs"))
    ok = ok and same
sys.exit(0 if ok else 1)
