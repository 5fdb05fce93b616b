#!/usr/bin/env python3
"""Finds a window family's own header included from outside the family.

  scripts/family-includes.py [--root DIR]

A window family is a class file pair src/ui/windows/<Family>.{h,cpp} whose
name does not start with another family's name; the family's files are
src/ui/windows/<Family>*.{h,cpp} (StationWindow.cpp, StationWindowPaint.h,
...). Its headers other than <Family>Questions.h hold its class, controls
and state; another family, or any other part of the game, asks it through
the free functions of ui/windows/<Family>Questions.h instead. Two files
hold the families themselves and may include their headers: the layer's
table (src/ui/WindowClassTable.cpp, whose lines make the families' objects)
and the saved-window block (src/save/WindowBlock.cpp).

The script reads every src/**/*.{h,cpp,inc} of the root and reports, one
line each as "file:line: includes <header>, a header of the <Family>
family", every include of a family header from outside that family's files,
whatever its form: "ui/windows/X.h", <ui/windows/X.h>, or a path relative to
the including file. Tests, benchmarks and tools are not read: a test sets a
family's state and reads it back to check the family's behaviour. The exit
status is 1 when anything is reported.
"""
import argparse
import os
import re
import sys

WINDOWS = os.path.join("src", "ui", "windows")
ALLOWED = {"src/ui/WindowClassTable.cpp", "src/save/WindowBlock.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    fams = families(root)
    findings = []
    for dirpath, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), root)
            if rel in ALLOWED:
                continue
            own = family_of(os.path.splitext(name)[0], fams) if os.path.dirname(rel) == WINDOWS else None
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    stem = windows_stem(rel, m.group(1)) if m else None
                    if stem is None or stem.endswith("Questions"):
                        continue
                    family = family_of(stem, fams)
                    if family is None or family == own:
                        continue
                    findings.append(f"{rel}:{number}: includes {stem}.h, a header of the {family} family")
    for finding in sorted(findings):
        print(finding)
    print(f"{len(findings)} include(s) of another family's header; {len(fams)} families")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
