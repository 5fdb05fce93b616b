"""A new game on the plain with a line of track: the saved game plain.kvd is
the plain's new game (its name as the fourth new-game card shows it), and
the run of track cost the company money: the cash fell, and by exactly what
the railway expenses grew, from the shipped new game's books. The chosen
card and the palette's price of the run (its cost box) are compared with
goldens."""
import sys

from pictures import matches_golden, read_png
from savedgame import CASH, RAILWAY_EXPENSES, account, game_name

PLAIN = "平野マップ"
NEW_GAME = "Data/NEWGAME/NEWGAME04.kvd"
# The plain's card, chosen, at the foot of the scrolled file list, and the
# construction palette's cost box (pieces, land, total) as the pointer shows
# the run: (x, y, width, height) in the client area.
CARD = (33, 405, 450, 66)
COST_BOX = (395, 346, 201, 72)

folder = sys.argv[1]
path = folder + "/plain.kvd"
start = folder + "/" + NEW_GAME
name = game_name(path)
start_cash, cash = account(start, CASH), account(path, CASH)
spent = account(path, RAILWAY_EXPENSES) - account(start, RAILWAY_EXPENSES)
print("plain.kvd: game %r; cash %d (the new game's %d), railway expenses grew by %d"
      % (name, cash, start_cash, spent))
ok = name == PLAIN and spent > 0 and start_cash - cash == spent
ok = matches_golden(read_png(folder + "/plain_1_card.png").crop(*CARD), "plain_card") and ok
ok = matches_golden(read_png(folder + "/plain_2_track_quote.png").crop(*COST_BOX), "plain_track_quote") and ok
sys.exit(0 if ok else 1)
