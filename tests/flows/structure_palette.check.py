"""The structure palette's list area: its grid's outline is 241 pixels wide
and 401 high, the list area's size, and the window's body shows on its right
and below it, so the grid ends inside the window."""
import sys

from pictures import read_png

OUTLINE = (0x4B, 0x79, 0x9E)
WIDTH, HEIGHT = 241, 401
# The list area's top left corner (226, 36 in the window), with the window
# at its place under its main-bar button, (464, 46) of the client area.
LEFT, TOP = 226 + 464, 36 + 46

picture = read_png(sys.argv[1] + "/structure_palette.png")


def run(x, y, dx, dy):
    """The outline's pixels in a row from (x, y) on in the direction (dx, dy)."""
    n = 0
    while 0 <= x < picture.width and 0 <= y < picture.height and picture.pixel(x, y) == OUTLINE:
        n, x, y = n + 1, x + dx, y + dy
    return n


width = run(LEFT, TOP, 1, 0)
right = LEFT + width - 1
height = run(right, TOP, 0, 1)
bottom = TOP + height - 1
print("grid outline from (%d, %d): %d x %d" % (LEFT, TOP, width, height))
ok = (width, height) == (WIDTH, HEIGHT)
body = picture.pixel(LEFT - 1, TOP + HEIGHT // 2)
outside = [y for y in range(TOP, bottom + 1) if picture.pixel(right + 1, y) != body]
outside += [x for x in range(LEFT, right + 1) if picture.pixel(x, bottom + 1) != body]
print("the window's body %s; pixels beside the grid not the body: %d" % (body, len(outside)))
ok = ok and not outside
sys.exit(0 if ok else 1)
