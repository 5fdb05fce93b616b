#!/usr/bin/env python3
"""Draws the paths of the track pieces and writes src/world/TrackShapes.points.inc.

Run from the repository root:  python3 src/world/TrackShapes.gen.py

The geometry, in 1/32 cell (a cell spans [0, 32) on each axis, sampled at the
integers 0..31):

* Straight track runs along the cell's middle lines x = 16 and y = 16 and
  leaves a cell at the middle of an edge, its port.
* Diagonal track runs along the lines x + y = 16 and x - y = 16 (mod 32).
  Such a line cuts off one corner of each cell it passes: corner 1 at
  (0, 0), 2 at (31, 0), 4 at (31, 31), 8 at (0, 31).  Each cut is shared by
  two half pieces that meet at the middle of the cut, (8, 8), (24, 8),
  (24, 24) or (8, 24).  The middle point belongs to the half that touches a
  left or right cell edge, so any two halves (or a curve end and a half)
  meet without a gap and without a repeated point.
* A curve turns 45 degrees over three cells: a quadratic Bezier from a port
  of its anchor cell to the middle of a corner cut in its third cell, tangent
  to the straight at one end and to the diagonal at the other.
* A crossover (S shape) starts and ends like two curves of opposite turn;
  the two cells between are a cubic joining the curves' cell-boundary points
  with their tangents.
* Diagonal halves are unit walks between their end points (see unit_walk).
* Curves are sampled at steps of one unit of arc length and rounded; every
  step moves at most one unit on each axis.  Where a curve crosses from one
  cell into the next, both cells' paths take the heading of the crossing
  point as their end heading, so the two records agree exactly.
* Slopes run four cells along their axis (index i at i mod 32) and change
  the height offset by one level (32 units) over their 128 points.
"""
import math
import os
import sys

H = 64  # headings per turn


def heading_of(dx, dy):
    return int(math.floor(math.atan2(dx, dy) * H / (2 * math.pi) + 0.5)) % H


def rnd(v):
    return int(math.floor(v + 0.5))


# --- transformations of the continuous plane (anchor cell at the origin) ---
def rot(p):          # a quarter turn: headings + 16
    return (p[1], 32 - p[0])


def swap(p):         # mirror across x = y: heading h -> 16 - h
    return (p[1], p[0])


def flip_y(p):       # mirror across y = 16: heading h -> 32 - h
    return (p[0], 32 - p[1])


class Curve:
    """A chain of Bezier segments (lists of control points)."""

    def __init__(self, segs):
        self.segs = segs

    def point(self, u):
        i = min(int(u), len(self.segs) - 1)
        t = u - i
        c = self.segs[i]
        n = len(c) - 1
        x = y = 0.0
        for k, (px, py) in enumerate(c):
            b = math.comb(n, k) * (1 - t) ** (n - k) * t ** k
            x += b * px
            y += b * py
        return (x, y)

    def tangent(self, u):
        i = min(int(u), len(self.segs) - 1)
        t = u - i
        c = self.segs[i]
        n = len(c) - 1
        x = y = 0.0
        for k in range(n):
            b = math.comb(n - 1, k) * (1 - t) ** (n - 1 - k) * t ** k
            x += b * n * (c[k + 1][0] - c[k][0])
            y += b * n * (c[k + 1][1] - c[k][1])
        return (x, y)

    def map(self, f):
        return Curve([[f(p) for p in s] for s in self.segs])

    def sample(self):
        """Points one unit of arc length apart: [(u, (x, y))], the last one the end."""
        steps = 40000 * len(self.segs)
        total = len(self.segs)
        prev = self.point(0.0)
        out = [(0.0, (rnd(prev[0]), rnd(prev[1])))]
        acc = 0.0
        nxt = 1.0
        for k in range(1, steps + 1):
            u = total * k / steps
            p = self.point(u)
            acc += math.hypot(p[0] - prev[0], p[1] - prev[1])
            prev = p
            if acc >= nxt:
                out.append((u, (rnd(p[0]), rnd(p[1]))))
                nxt += 1.0
        end = self.point(float(total))
        if out[-1][1] != (rnd(end[0]), rnd(end[1])):
            out.append((float(total), (rnd(end[0]), rnd(end[1]))))
        # Drop repeated points.
        res = [out[0]]
        for u, p in out[1:]:
            if p != res[-1][1]:
                res.append((u, p))
        return res


def cell_of(p):
    return (p[0] // 32, p[1] // 32)


def chebyshev(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


MID = {1: (8, 8), 2: (24, 8), 4: (24, 24), 8: (8, 24)}


def corner_of_mid(local):
    for k, v in MID.items():
        if v == local:
            return k
    raise ValueError(local)


class Path:
    def __init__(self, key):
        self.key = key
        self.points = []      # (x, y, heading, z) local
        self.end_exit = (0, 0, 0)
        self.start_exit = (0, 0, 0)
        self.h_start = 0      # forward heading at the first point
        self.h_end = 0        # forward heading at the last point
        self.corner = 0
        self.note = ""


def split_curve(curve, cells_allowed, end_is_mid, keys, note):
    """Samples a curve and cuts it into one path per cell (in order of travel)."""
    samples = curve.sample()
    pts = [(u, p) for u, p in samples]
    # Keep the points inside the group's cells (a port on a right or top edge
    # lies in the neighbour cell and is that cell's point).
    pts = [(u, p) for u, p in pts if cell_of(p) in cells_allowed]
    for i in range(1, len(pts)):
        assert chebyshev(pts[i - 1][1], pts[i][1]) == 1, (note, pts[i - 1], pts[i])
    # Group by cell in order of travel.
    runs = []
    for u, p in pts:
        c = cell_of(p)
        if not runs or runs[-1][0] != c:
            runs.append((c, []))
        runs[-1][1].append((u, p))
    assert len(runs) == len(keys), (note, [r[0] for r in runs])
    end_h = heading_of(*curve.tangent(float(len(curve.segs))))
    start_h = heading_of(*curve.tangent(0.0))
    # The middle of the corner cut: kept by the half touching a left or right edge.
    if end_is_mid:
        last_cell, last_pts = runs[-1]
        prev_cell = runs[-2][0]
        d = (last_cell[0] - prev_cell[0], last_cell[1] - prev_cell[1])
        mid = last_pts[-1][1]
        step = {8: (1, 1), 24: (1, -1), 40: (-1, -1), 56: (-1, 1)}[end_h]
        if d[1] != 0:   # entered through a lower or upper edge: leave the middle out
            before = (mid[0] - step[0], mid[1] - step[1])
            last_pts.pop()
            while last_pts and chebyshev(last_pts[-1][1], before) == 0:
                last_pts.pop()
            if not last_pts or last_pts[-1][1] != before:
                last_pts.append((float(len(curve.segs)), before))
    paths = []
    for idx, (c, cp) in enumerate(runs):
        p = Path(keys[idx])
        base = (c[0] * 32, c[1] * 32)
        hs = []
        for u, q in cp:
            hs.append(heading_of(*curve.tangent(u)))
        p.raw = [(q[0], q[1]) for _, q in cp]
        p.cell = c
        p.hs = hs
        p.us = [u for u, _ in cp]
        p.base = base
        paths.append(p)
    # Headings at the crossings between cells.
    for i in range(len(paths) - 1):
        a, b = paths[i], paths[i + 1]
        u = 0.5 * (a.us[-1] + b.us[0])
        h = heading_of(*curve.tangent(u))
        a.hs[-1] = h
        b.hs[0] = h
    paths[0].hs[0] = start_h
    if end_is_mid:
        paths[-1].hs[-1] = end_h
    for i, p in enumerate(paths):
        p.points = [(q[0] - p.base[0], q[1] - p.base[1], h, 0) for q, h in zip(p.raw, p.hs)]
        p.h_start = p.hs[0]
        p.h_end = p.hs[-1]
        nxt = paths[i + 1].cell if i + 1 < len(paths) else None
        prv = paths[i - 1].cell if i > 0 else None
        if nxt is not None:
            p.end_exit = (nxt[0] - p.cell[0], nxt[1] - p.cell[1], 0)
        if prv is not None:
            p.start_exit = (prv[0] - p.cell[0], prv[1] - p.cell[1], 0)
        p.note = note
    return paths


def port_exit(local_pt, heading):
    """Exit offset of a path end that lies at a cell edge, leaving with heading."""
    return {0: (0, 1, 0), 16: (1, 0, 0), 32: (0, -1, 0), 48: (-1, 0, 0)}[heading]


def reverse_h(h):
    return (h + 32) % H


# --- the canonical curve: from the left port heading +x to the corner-4 middle of cell (1, -1) ---
CURVE8 = Curve([[(0, 16), (32, 16), (56, -8)]])


def curve_group(i):
    """Curve group i (codes 8 + 3i .. 10 + 3i)."""
    r = i // 2
    c = CURVE8
    if i % 2 == 1:
        c = c.map(swap)
    for _ in range(r):
        c = c.map(rot)
    if i % 2 == 0:
        anchor = 8 + 3 * i
        keys = [anchor, anchor + 1, anchor + 2]
    else:
        anchor = 10 + 3 * i
        keys = [anchor, anchor - 1, anchor - 2]
    return c, keys


def build_curves():
    out = {}
    curves = {}
    for i in range(8):
        c, keys = curve_group(i)
        curves[keys[0]] = c
        samples = c.sample()
        cells = []
        for _, p in samples:
            cc = cell_of(p)
            if cc not in cells:
                cells.append(cc)
        # A start port on a right or top edge lies in the neighbour cell.
        if cells[0] != (0, 0):
            cells = cells[1:]
        assert cells[0] == (0, 0) and len(cells) == 3, (keys, cells)
        paths = split_curve(c, set(cells), True, keys, "curve %d..%d" % (min(keys), max(keys)))
        first = paths[0]
        first.start_exit = port_exit(first.points[0], reverse_h(first.h_start))
        last = paths[-1]
        last.end_exit = (0, 0, 0)
        mid = (last.points[-1][0], last.points[-1][1])
        corner = None
        for k, v in MID.items():
            if chebyshev(v, mid) <= 1 and ((v[0] + v[1]) % 32 == 16 or (v[0] - v[1]) % 32 == 16):
                step = {8: (1, 1), 24: (1, -1), 40: (-1, -1), 56: (-1, 1)}[last.h_end]
                if v == mid or (v[0] - step[0], v[1] - step[1]) == mid:
                    corner = k
        assert corner is not None, (keys, mid)
        last.corner = corner
        for p in paths:
            out[p.key] = p
    return out, curves


def crossing(curve, axis, value):
    """Parameter where a one-segment curve's coordinate axis reaches value."""
    lo, hi = 0.0, 1.0
    f = lambda u: curve.point(u)[axis] - value
    flo = f(lo)
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        fm = f(mid)
        if (fm > 0) == (flo > 0):
            lo, flo = mid, fm
        else:
            hi = mid
    return 0.5 * (lo + hi)


def build_crossovers(paths):
    """The two middle cells of each crossover (keys 243..250)."""
    u = crossing(CURVE8, 0, 32.0)
    q0 = CURVE8.point(u)
    t = CURVE8.tangent(u)
    n = math.hypot(*t)
    t = (t[0] / n, t[1] / n)
    k = 12.0
    q3 = (96 - q0[0], -q0[1])
    middle155 = Curve([[q0, (q0[0] + k * t[0], q0[1] + k * t[1]),
                        (q3[0] - k * t[0], q3[1] - k * t[1]), q3]])
    shapes = [
        # (keys, transform, first curve key, last curve key, middle cells, last curve's cell)
        ((243, 244), lambda p: p, 8, 20, [(1, 0), (1, -1)], (2, -1)),
        ((245, 246), rot, 14, 26, [(0, -1), (-1, -1)], (-1, -2)),
        ((247, 248), flip_y, 19, 31, [(1, 0), (1, 1)], (2, 1)),
        ((249, 250), lambda p: rot(flip_y(p)), 25, 13, [(0, -1), (1, -1)], (1, -2)),
    ]
    out = {}
    for keys, f, a, b, mids, end_cell in shapes:
        c = middle155.map(f)
        ps = split_curve(c, set(mids), False, list(keys), "crossover %d, %d" % keys)
        first, last = ps[0], ps[-1]
        assert first.cell == mids[0] and last.cell == mids[1]
        first.start_exit = (-first.cell[0], -first.cell[1], 0)
        last.end_exit = (end_cell[0] - last.cell[0], end_cell[1] - last.cell[1], 0)
        first.h_start = paths[a].h_end
        first.points[0] = first.points[0][:2] + (first.h_start, 0)
        last.h_end = reverse_h(paths[b].h_end)
        last.points[-1] = last.points[-1][:2] + (last.h_end, 0)
        for p in ps:
            out[p.key] = p
    return out


def unit_walk(a, b):
    """Lattice points from a to b along the straight line between them, about
    one unit of length apart: every step moves at most one unit on each axis
    and at least one, and never repeats a point.  On a 45-degree line the
    steps mix diagonal and axis steps, so a train's cars keep their length
    (32 steps each) on diagonal track as on straight track.  The x axis is
    rounded and the y axis floored, so their unit steps fall on different
    samples (each sample advances both by about 0.7)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.ceil(math.hypot(dx, dy))
    sx = 1 if dx >= 0 else -1
    sy = 1 if dy >= 0 else -1
    pts = []
    for k in range(n + 1):
        x = a[0] + sx * math.floor(k * abs(dx) / n + 0.5)
        y = a[1] + sy * math.floor(k * abs(dy) / n)
        pts.append((x, y))
    assert pts[-1] == b, (a, b, pts)
    return pts


def line_points(corner, half):
    """Points of one half of a corner cut, in order of increasing x: the
    lattice points at its two ends joined by a unit walk."""
    pts = lattice_points(corner, half)
    return unit_walk(pts[0], pts[-1])


def lattice_points(corner, half):
    """Lattice points of one half of a corner cut, in order of increasing x."""
    if corner == 1:
        pts = [(x, 16 - x) for x in range(0, 17)]
        return [p for p in pts if p[0] <= 8] if half == 'x' else [p for p in pts if p[0] >= 9]
    if corner == 2:
        pts = [(x, x - 16) for x in range(16, 32)]
        return [p for p in pts if p[0] >= 24] if half == 'x' else [p for p in pts if p[0] <= 23]
    if corner == 4:
        pts = [(x, 48 - x) for x in range(17, 32)]
        return [p for p in pts if p[0] >= 24] if half == 'x' else [p for p in pts if p[0] <= 23]
    if corner == 8:
        pts = [(x, x + 16) for x in range(0, 16)]
        return [p for p in pts if p[0] <= 8] if half == 'x' else [p for p in pts if p[0] >= 9]
    raise ValueError


# The two-cell half diagonals: anchor code, member offset, forward heading.
DIAGONALS = [(33, (0, -1), 24), (35, (1, 0), 24), (38, (-1, 0), 40), (40, (0, -1), 40),
             (43, (0, 1), 56), (45, (-1, 0), 56), (48, (1, 0), 8), (50, (0, 1), 8)]

# Which corner cut touches an edge for a line family: (family, edge) -> corner.
EDGE_CORNER = {
    ('24', (0, -1)): 1, ('24', (-1, 0)): 1, ('24', (0, 1)): 4, ('24', (1, 0)): 4,
    ('8', (0, -1)): 2, ('8', (1, 0)): 2, ('8', (0, 1)): 8, ('8', (-1, 0)): 8,
}


def half_path(key, corner, edge, h, towards_edge):
    """One half of a corner cut: from the middle to the edge or back."""
    half = 'x' if edge[0] != 0 else 'y'
    pts = line_points(corner, half)
    dx = {8: 1, 24: 1, 40: -1, 56: -1}[h]
    if dx < 0:
        pts = list(reversed(pts))
    p = Path(key)
    p.points = [(x, y, h, 0) for x, y in pts]
    p.h_start = h
    p.h_end = h
    p.corner = corner
    if towards_edge:
        p.end_exit = (edge[0], edge[1], 0)
        p.start_exit = (0, 0, 0)
    else:
        p.end_exit = (0, 0, 0)
        p.start_exit = (edge[0], edge[1], 0)
    return p


def build_diagonals():
    out = {}
    for anchor, off, h in DIAGONALS:
        fam = '24' if h in (24, 56) else '8'
        c_anchor = EDGE_CORNER[(fam, off)]
        back = (-off[0], -off[1])
        c_member = EDGE_CORNER[(fam, back)]
        a = half_path(anchor, c_anchor, off, h, True)
        m = half_path(anchor + 1, c_member, back, h, False)
        a.note = "half diagonal %d (anchor cell)" % anchor
        m.note = "half diagonal %d (second cell)" % anchor
        out[a.key] = a
        out[m.key] = m
    return out


def build_straights():
    s0 = Path(0)
    s0.points = [(16, y, 0, 0) for y in range(32)]
    s0.h_start = s0.h_end = 0
    s0.end_exit, s0.start_exit = (0, 1, 0), (0, -1, 0)
    s0.note = "straight along y"
    s2 = Path(2)
    s2.points = [(x, 16, 16, 0) for x in range(32)]
    s2.h_start = s2.h_end = 16
    s2.end_exit, s2.start_exit = (1, 0, 0), (-1, 0, 0)
    s2.note = "straight along x"
    return {0: s0, 2: s2}


def build_slopes():
    out = {}
    for key, axis, dl in ((251, 'y', -1), (252, 'x', -1), (253, 'y', 1), (254, 'x', 1)):
        p = Path(key)
        h = 0 if axis == 'y' else 16
        pts = []
        for i in range(128):
            z = dl * (i // 4)
            if axis == 'y':
                pts.append((16, i % 32, h, z))
            else:
                pts.append((i % 32, 16, h, z))
        p.points = pts
        p.h_start = p.h_end = h
        if axis == 'y':
            p.end_exit, p.start_exit = (0, 4, dl), (0, -4, -dl)
        else:
            p.end_exit, p.start_exit = (4, 0, dl), (-4, 0, -dl)
        p.note = "slope along %s, %s one level" % (axis, "down" if dl < 0 else "up")
        out[key] = p
    return out


DERIVED = {
    219: [(36, False), (33, False)], 220: [(34, False), (35, False)],
    221: [(41, False), (38, False)], 222: [(39, False), (40, False)],
    223: [(35, True), (34, True)], 224: [(33, True), (36, True)],
    225: [(40, True), (39, True)], 226: [(38, True), (41, True)],
}
for n, src in enumerate([35, 36, 40, 41, 45, 46, 50, 51, 43, 44, 48, 49, 33, 34, 38, 39]):
    DERIVED[227 + n] = [(src, False)]


def build_derived(paths):
    """The record fields of the derived paths; their points are copied when the index is built."""
    out = {}
    for key, parts in DERIVED.items():
        p = Path(key)
        first_src, first_rev = parts[0]
        last_src, last_rev = parts[-1]
        a, b = paths[first_src], paths[last_src]
        if not first_rev:
            p.h_start, p.start_exit = a.h_start, a.start_exit
        else:
            p.h_start, p.start_exit = reverse_h(a.h_end), a.end_exit
        if not last_rev:
            p.h_end, p.end_exit = b.h_end, b.end_exit
        else:
            p.h_end, p.end_exit = reverse_h(b.h_start), b.start_exit
        p.corner = a.corner
        p.points = []
        p.count = sum(len(paths[s].points) for s, _ in parts)
        p.note = "joined from " + ", then ".join("%d%s" % (s, " run backward" if r else "") for s, r in parts)
        out[key] = p
    return out


def check(paths):
    for key, p in paths.items():
        for i, (x, y, h, z) in enumerate(p.points):
            assert 0 <= x <= 31 and 0 <= y <= 31, (key, i, x, y)
        for a, b in zip(p.points, p.points[1:]):
            if key >= 251:
                continue
            assert chebyshev(a, b) == 1, (key, a, b)
            dh = (b[2] - a[2]) % H
            assert dh <= 2 or dh >= H - 2, (key, a, b)
        if p.points:
            assert p.points[0][2] == p.h_start and p.points[-1][2] == p.h_end, (key, p.points[0], p.points[-1], p.h_start, p.h_end)


def emit(paths, out):
    order = [0, 2] + list(range(8, 32)) + [33, 34, 35, 36, 38, 39, 40, 41, 43, 44, 45, 46, 48, 49, 50, 51] + list(range(219, 255))
    assert len(order) == 78
    w = out.write
    w("// Generated by src/world/TrackShapes.gen.py; edit the generator, not this file.\n")
    w("// The path records of the track shape table, in table order (keys 0 and 2 first).\n\n")
    for key in order:
        p = paths[key]
        count = len(p.points)  # derived paths are filled when the index is built
        w("// %s\n" % p.note)
        w("constexpr TrackShapeRecord kPath%d = PathRecord(%d, {%d, %d, %d, %d, %d, %d}, {%d, %d}, {%d, %d}, %d, %d, {\n" % (
            key, key, *p.end_exit, *p.start_exit, p.h_start, p.h_end, reverse_h(p.h_end), reverse_h(p.h_start), p.corner, count))
        for i in range(0, len(p.points), 6):
            row = p.points[i:i + 6]
            w("    " + " ".join("{%d, %d, %d, %d}," % q for q in row) + "\n")
        w("});\n")
    w("\nconstexpr std::array<const TrackShapeRecord*, %d> kPathRecords = {\n" % len(order))
    for i in range(0, len(order), 8):
        w("    " + " ".join("&kPath%d," % k for k in order[i:i + 8]) + "\n")
    w("};\n")


def main():
    paths = {}
    paths.update(build_straights())
    curves, _ = build_curves()
    paths.update(curves)
    paths.update(build_diagonals())
    paths.update(build_crossovers(paths))
    paths.update(build_slopes())
    paths.update(build_derived(paths))
    check(paths)
    if len(sys.argv) > 1 and sys.argv[1] == '--show':
        for k in sorted(paths):
            p = paths[k]
            print(k, p.note, len(p.points), p.h_start, p.h_end, p.end_exit, p.start_exit, p.corner,
                  p.points[:2], p.points[-2:])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "TrackShapes.points.inc"), "w") as f:
        emit(paths, f)


if __name__ == "__main__":
    main()
