"""The map drag moved the land: after.png shows the land of before.png 200
pixels further left and 100 pixels higher (the drag went from (640, 400) to
(440, 300)). Pictures are the program's own PNG files (pictures.py reads
them)."""
import sys

from pictures import read_png

SHIFT_X, SHIFT_Y = 200, 100
# Below the main bar, which after.png shows over the land.
TOP = 60


def share_equal(before, after, dx, dy):
    width, height, bpp, a_rows = after.width, after.height, 3, after.rows
    b_rows = before.rows
    same = total = 0
    for y in range(TOP, height - dy, 4):
        a, b = a_rows[y], b_rows[y + dy]
        for x in range(0, width - dx, 4):
            total += 1
            same += a[x * bpp:x * bpp + 3] == b[(x + dx) * bpp:(x + dx) * bpp + 3]
    return same / total


folder = sys.argv[1]
before = read_png(folder + "/before.png")
after = read_png(folder + "/after.png")
moved = share_equal(before, after, SHIFT_X, SHIFT_Y)
still = share_equal(before, after, 0, 0)
print("after.png matches before.png moved by (-%d, -%d) at %.1f%%, unmoved at %.1f%%"
      % (SHIFT_X, SHIFT_Y, 100 * moved, 100 * still))
sys.exit(0 if moved >= 0.9 and still < 0.5 else 1)
