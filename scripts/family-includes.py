#!/usr/bin/env python3
"""Finds a window family's own header included from outside the family, and a window id named twice.

  scripts/family-includes.py [--root DIR]

A window family is a class file pair src/ui/windows/<Family>.{h,cpp} whose
name does not start with another family's name; the family's files are
src/ui/windows/<Family>*.{h,cpp} (StationWindow.cpp, StationWindowPaint.h,
...). Its headers other than <Family>Questions.h hold its class, controls
and state; another family, or any other part of the game, its tools and its
benchmarks, ask it through the free functions of
ui/windows/<Family>Questions.h instead. One file holds the families' state
itself and may include their headers: the saved-window block
(src/save/WindowBlock.cpp). The layer's table (src/ui/WindowClassTable.cpp)
names each family's line, which the family's own source defines, and
includes no family's header.

The script reads every {src,tools,bench}/**/*.{h,cpp,inc} of the root and
reports, one line each as "file:line: includes <header>, a header of the
<Family> family", every include of a family header from outside that
family's files, whatever its form: "ui/windows/X.h", <ui/windows/X.h>, or a
path relative to the including file. Tests are not read: a family's tests
are the family's own (a test sets a family's state and reads it back to
check the family's behaviour).

It also reports, as "file:line: names window <id> as <Name>, which
core/WindowIds.h names <Other>", a window id that a family's header names
(an enumerator `Window<Name> = <id>` below 149 in src/ui/windows/*.h) and
core/WindowIds.h names too: each window id is named once, in core when code
outside its family names it, else in its family's header.

The exit status is 1 when anything is reported.
"""
import argparse
import os
import re
import sys

WINDOWS = os.path.join("src", "ui", "windows")
CORE_IDS = os.path.join("src", "core", "WindowIds.h")
READ = ("src", "tools", "bench")
ALLOWED = {"src/save/WindowBlock.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
WINDOW_ID = re.compile(r"\b(Window[A-Z]\w*)\s*=\s*(\d+)\s*[,}]")
WINDOW_COUNT = 149


def families(root):
    folder = os.path.join(root, WINDOWS)
    names = os.listdir(folder) if os.path.isdir(folder) else []
    pairs = sorted(n[:-2] for n in names if n.endswith(".h") and n[:-2] + ".cpp" in names)
    found = []
    for stem in pairs:  # sorted, so a prefix comes before the names it starts
        if not any(stem.startswith(f) for f in found):
            found.append(stem)
    return found


def family_of(stem, fams):
    owners = [f for f in fams if stem.startswith(f)]
    return max(owners, key=len) if owners else None


def windows_stem(rel_file, included):
    """The stem of the ui/windows header an include names, or None."""
    candidates = [os.path.normpath(os.path.join(os.path.dirname(rel_file), included))]
    candidates.append(os.path.normpath(os.path.join("src", included)))
    for path in candidates:
        if os.path.dirname(path) == WINDOWS and path.endswith(".h"):
            return os.path.basename(path)[:-2]
    return None


def code_lines(path):
    """The file's lines, numbered from 1, with // comments cut."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            yield number, line.split("//", 1)[0]


def include_findings(root, fams):
    findings = []
    for top in READ:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                if rel in ALLOWED:
                    continue
                own = family_of(os.path.splitext(name)[0], fams) if os.path.dirname(rel) == WINDOWS else None
                for number, line in code_lines(os.path.join(dirpath, name)):
                    m = INCLUDE.match(line)
                    stem = windows_stem(rel, m.group(1)) if m else None
                    if stem is None or stem.endswith("Questions"):
                        continue
                    family = family_of(stem, fams)
                    if family is None or family == own:
                        continue
                    findings.append(f"{rel}:{number}: includes {stem}.h, a header of the {family} family")
    return findings


def named_ids(path):
    """(line, name, id) of each window id enumerator set to a literal."""
    if not os.path.isfile(path):
        return []
    return [(number, m.group(1), int(m.group(2)))
            for number, line in code_lines(path)
            for m in WINDOW_ID.finditer(line)
            if int(m.group(2)) < WINDOW_COUNT]


def id_findings(root):
    core = {}
    for _, name, window in named_ids(os.path.join(root, CORE_IDS)):
        core.setdefault(window, name)
    findings = []
    folder = os.path.join(root, WINDOWS)
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".h"):
            continue
        rel = os.path.join(WINDOWS, name)
        for number, own, window in named_ids(os.path.join(root, rel)):
            if window in core:
                findings.append(f"{rel}:{number}: names window {window} as {own}, "
                                f"which core/WindowIds.h names {core[window]}")
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    fams = families(root)
    includes = include_findings(root, fams)
    ids = id_findings(root)
    for finding in sorted(includes + ids):
        print(finding)
    print(f"{len(includes)} include(s) of another family's header; {len(ids)} window id(s) named twice; "
          f"{len(fams)} families")
    return 1 if includes or ids else 0


if __name__ == "__main__":
    sys.exit(main())
