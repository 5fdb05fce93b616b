"""A new game started from the title: the opening's pictures show its
backdrop and logo (bright, and not one flat colour), not a black window,
and once it is skipped the game's map is drawn."""
import sys

from pictures import read_png

# The mean brightness (0 to 255) and the spread below which a picture
# counts as black or blank.
DARK_MEAN = 8
FLAT_SPREAD = 4


def brightness(picture):
    values = [sum(row[i:i + 3]) // 3 for row in picture.rows for i in range(0, len(row), 3 * 4)]
    mean = sum(values) / len(values)
    spread = (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5
    return mean, spread


folder = sys.argv[1] + "/"
ok = True
for name in ("opening_backdrop.png", "opening_logo.png", "game.png"):
    mean, spread = brightness(read_png(folder + name))
    print("%s: mean %.1f, spread %.1f" % (name, mean, spread))
    ok = ok and mean > DARK_MEAN and spread > FLAT_SPREAD
sys.exit(0 if ok else 1)
