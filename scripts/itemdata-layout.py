#!/usr/bin/env python3
"""Writes data/ui/itemdata.txt: the records of the construction palettes'
items, laid out on the palettes' item areas in the order the palettes show
their groups, with the picture sizes of the structure types.

Run from the checkout's top folder: scripts/itemdata-layout.py
"""
import re
import sys

TYPE_LINE = re.compile(
    r'\s*\{(?:"(?:[^"\\]|\\.)*"\s*)+,\s*(\d+),\s*(\d+),\s*\d+,\s*\d+,\s*\d+,\s*\d+,\s*0x[0-9A-Fa-f]+,\s*\d+,'
    r'\s*-?\d+,\s*-?\d+,\s*\{(\d+),[^}]*\},\s*\{(\d+),')

sizes = {}
counts = {}
for line in open('src/world/StructureTypeData.cpp', encoding='utf-8', errors='replace'):
    m = TYPE_LINE.match(line)
    if not m:
        continue
    cat, sub, w, h = map(int, m.groups())
    if cat > 44:
        continue
    sizes[(cat, sub)] = (w, h)
    counts[cat] = counts.get(cat, 0) + 1

FIXED = {45: 12, 46: 8, 47: 8, 48: 8, 49: 3, 50: 8, 51: 2, 52: 2, 53: 2, 54: 4, 55: 4, 56: 16, 57: 4}


def count(group):
    return min(FIXED.get(group, counts.get(group, 0)), 32)


records = {}


def preview(group, item, box_w, box_h):
    w, h = sizes.get((group, item), (64, 64))
    w, h = w or 64, h or 64
    aw, ah = min(w, box_w - 4), min(h, box_h - 4)
    return (box_w - aw) // 2, (box_h - ah) // 2, aw, ah


def grid(groups, left, top, columns, step_x, step_y, button_w, button_h, box):
    k = 0
    for g in groups:
        for i in range(count(g)):
            x = left + step_x * (k % columns)
            y = top + step_y * (k // columns)
            records[(g, i)] = (x, y, 0, 0, 2 * button_w, 2 * button_h) + preview(g, i, *box)
            k += 1


# The construction palette, page 0: the track families in the track panel,
# the special pieces in the button under it (preview control 847).
TRACK_BOX = (201, 233)
grid(range(45, 56), 229, 54, 7, 31, 24, 30, 22, TRACK_BOX)
for i in range(count(56)):
    records[(56, i)] = (229, 280, 0, 0, 442, 176) + preview(56, i, *TRACK_BOX)
# Page 1: the stations and the station structures, the yards (control 856).
for groups in ([57, 5], [38, 40]):
    grid(groups, 261, 38, 2, 86, 42, 84, 40, (233, 213))
# The structure palette's six tabs (control 981) and the link kinds.
TABS = [[36, 37, 39, 4, 1, 2, 3], [21, 22, 23, 15, 16, 14, 11, 12, 13], [17, 18, 42], [20],
        [31, 32, 33, 35, 24, 25, 26], [30, 29, 41, 34, 28, 44, 9, 10]]
for groups in TABS:
    grid(groups, 228, 38, 3, 79, 42, 76, 40, (201, 198))
# Groups no palette lists keep records all the same.
rest = [g for g in range(45) if all(g not in t for t in TABS) and g not in (5, 38, 40)]
grid(rest, 228, 38, 3, 79, 42, 76, 40, (201, 198))
for g in (7, 8):
    records.setdefault((g, 0), (228, 38, 0, 0, 152, 80) + preview(g, 0, 201, 242))

out = sys.stdout if len(sys.argv) > 1 and sys.argv[1] == '-' else open('data/ui/itemdata.txt', 'w')
out.write("""# The screen items of the construction palettes, written to
# Data/itemdata.dat by kvdata. One item a line, either as fields:
#   group item x y extentX extentY pictureWidth pictureHeight previewX previewY areaWidth areaHeight
# (a used record; state and direction bytes 0), or as raw bytes:
#   group item bytes
# with the record's 64 bytes as 128 hexadecimal digits. group 0-57, item
# 0-31; items not listed are all zero. Made by scripts/itemdata-layout.py.
""")
for (g, i) in sorted(records):
    out.write('%d %d %s\n' % (g, i, ' '.join(str(v) for v in records[(g, i)])))
