#!/usr/bin/env python3
"""Counts the include graph of the ten game folders under src/.

  scripts/include-floors.py [--root DIR] [--order a,b,...] [--list] [--check]

Reads every #include of src/**/*.{h,cpp,inc}, quoted or bracketed, whose
target is a file under src/ and prints:
  - the folder-level graph of app, gfx, mapview, save, sim, sound, text,
    transport, ui and world: include lines from one folder into another;
  - the folder pairs that include each other both ways;
  - for the floor order given with --order (default: the order
    tests/layout/IncludeRules.cmake holds), the folder arrows and include
    lines that run upward, and the order with the fewest upward lines;
  - the file-level strongly connected components (include circles), the
    largest of them, and how many span more than one folder; each of
    those with its files by folder and the include lines inside it that
    cross from one folder to another (cutting those breaks it up). A
    header and the .cpp of the same name count as one file: headers alone
    hold no circle, every circle runs through a .cpp's includes;
  - last, one line with the two counts that must come down to zero: the
    file circles across folders and the include lines running upward.
--list prints every upward include line as "file|include" (the form of
tests/layout/UpwardIncludesLeft.txt).
--check exits with 1 unless both counts of the last line are 0.
"""
import argparse
import os
import re
import sys

GAME = ["app", "gfx", "mapview", "save", "sim", "sound", "text", "transport", "ui", "world"]
# Both forms: the build puts src/ on the include path, so <ui/X.h> reaches a
# project header as "ui/X.h" does; a target that is no file under src/ (a
# system header) is left out below.
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def order_from_rules(path):
    with open(path, encoding="utf-8") as f:
        m = re.search(r"set\(KV_GAME_FLOORS ([^)]*)\)", f.read())
    return m.group(1).split() if m else None


def read_includes(root):
    src = os.path.join(root, "src")
    files = {}
    for base, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            rel = os.path.relpath(os.path.join(base, name), src)
            targets = []
            with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m:
                        targets.append(m.group(1))
            files[rel] = targets
    return files


def folder(rel):
    return rel.split("/", 1)[0]


def unit(rel):
    return os.path.splitext(rel)[0]


def tarjan(nodes, edges):
    index, low, on, stack, comps = {}, {}, set(), [], []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            comps.append(sorted(comp))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return comps


def best_order(lines, top=None):
    """The order of the game folders with the fewest upward include lines
    (dynamic programming over the sets of folders already placed); with
    top, that folder is placed last."""
    n = len(GAME)
    cost = {}
    for (a, b), c in lines.items():
        cost[(GAME.index(a), GAME.index(b))] = c
    best = {0: (0, [])}
    last = GAME.index(top) if top else None
    for mask in range(1 << n):
        if mask not in best:
            continue
        done, order = best[mask]
        for nxt in range(n):
            if mask & (1 << nxt):
                continue
            if nxt == last and mask != (1 << n) - 1 - (1 << nxt):
                continue
            # nxt goes above every folder placed so far: the placed ones
            # that include nxt include upward.
            up = sum(cost.get((p, nxt), 0) for p in range(n) if mask & (1 << p))
            key = mask | (1 << nxt)
            cand = (done + up, order + [GAME[nxt]])
            if key not in best or cand[0] < best[key][0]:
                best[key] = cand
    return best[(1 << n) - 1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--order")
    ap.add_argument("--rules", help="the file that sets KV_GAME_FLOORS (default: the tree's tests/layout/IncludeRules.cmake)")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    files = read_includes(root)

    lines = {}  # (from folder, to folder) -> include lines
    upward_candidates = []
    edges = {}
    crossing = []  # include lines from one folder into another: (file, include)
    for rel, targets in files.items():
        for t in targets:
            if t not in files:
                continue
            if unit(t) != unit(rel):
                edges.setdefault(unit(rel), set()).add(unit(t))
            if folder(rel) != folder(t):
                crossing.append((rel, t))
            a, b = folder(rel), folder(t)
            if a in GAME and b in GAME and a != b:
                lines[(a, b)] = lines.get((a, b), 0) + 1
                upward_candidates.append((rel, t, a, b))

    order = args.order.split(",") if args.order else order_from_rules(
        args.rules or os.path.join(root, "tests", "layout", "IncludeRules.cmake"))
    if args.list:
        floor = {f: i for i, f in enumerate(order)}
        for rel, t, a, b in upward_candidates:
            if floor[b] > floor[a]:
                print(f"{rel}|{t}")
        return

    print("folder graph (include lines, row includes column):")
    print("%10s " % "" + " ".join("%5s" % g[:5] for g in GAME))
    for a in GAME:
        print("%10s " % a + " ".join("%5s" % (lines.get((a, b), "") if a != b else "-") for b in GAME))
    arrows = [k for k in lines]
    both = sorted({tuple(sorted(k)) for k in arrows if (k[1], k[0]) in lines})
    print(f"\nfolder arrows: {len(arrows)}; pairs that include each other both ways: {len(both)} of 45")
    for a, b in both:
        print(f"  {a} <-> {b}  ({lines[(a, b)]} / {lines[(b, a)]} lines)")

    def upward(order):
        floor = {f: i for i, f in enumerate(order)}
        ups = [(k, c) for k, c in lines.items() if floor[k[1]] > floor[k[0]]]
        return ups, sum(c for _, c in ups)

    total = 0
    if order:
        ups, total = upward(order)
        print(f"\norder {' < '.join(order)}: {len(ups)} of {len(arrows)} arrows, {total} include lines upward")
        for (a, b), c in sorted(ups, key=lambda x: -x[1]):
            print(f"  {a} -> {b}: {c}")
    cost, best = best_order(lines)
    ups, _ = upward(best)
    print(f"\nfewest upward lines: {' < '.join(best)}: {len(ups)} arrows, {cost} include lines")
    cost, best = best_order(lines, "app")
    ups, _ = upward(best)
    print(f"fewest with app on top: {' < '.join(best)}: {len(ups)} arrows, {cost} include lines")

    comps = tarjan({unit(f) for f in files}, edges)
    circles = [c for c in comps if len(c) > 1]
    across = [c for c in circles if len({folder(f) for f in c}) > 1]
    largest = max(circles, key=len) if circles else []
    print(f"\nfile include circles: {len(circles)}; spanning folders: {len(across)}; largest: {len(largest)} files")

    def by_folder(circle):
        by = {}
        for f in circle:
            by[folder(f)] = by.get(folder(f), 0) + 1
        return ", ".join(f"{k} {v}" for k, v in sorted(by.items()))

    if largest:
        print("  largest by folder: " + by_folder(largest))
    for c in sorted(across, key=len, reverse=True):
        members = set(c)
        floor = {f: i for i, f in enumerate(order or [])}
        cuts = sorted(
            f"{rel}|{t}" + ("  (upward)" if floor.get(folder(t), -1) > floor.get(folder(rel), len(floor)) else "")
            for rel, t in crossing
            if unit(rel) in members and unit(t) in members)
        print(f"  across folders, {len(c)} files ({by_folder(c)}): " + " ".join(c))
        print(f"    its include lines between folders ({len(cuts)}):")
        for cut in cuts:
            print(f"      {cut}")

    print(f"\nfile circles across folders: {len(across)}; include lines upward: {total}")
    if args.check and (across or total):
        sys.exit(1)


if __name__ == "__main__":
    main()
