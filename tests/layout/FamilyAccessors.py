#!/usr/bin/env python3
"""Finds a window family's accessor used outside the family's files.

  tests/layout/FamilyAccessors.py [--root DIR]

A family is a class of src/ui/windows/ whose header declares its accessor
as `CName& TheName();`; the family's files are src/ui/windows/<Stem>*.h and
src/ui/windows/<Stem>*.cpp, where <Stem>.h is the header that defines the
class. The layer holds the families' objects, and the family's own files
define its accessor from the set in service (`ServedFamily<CName>()`):
everything outside a family's files reaches it through the window id table
or the family's questions, and the tests through the set their layer holds
(`kvtest::Family<CName>()`, tests/ui/FamiliesFixture.h).

This script reads src/ and tests/ of the root (*.h, *.cpp, *.inc; comments
and string literals taken out, tests/layout/ left out) and reports every
`TheName()` (a call, a declaration or a definition) and every
`ServedFamily<CName>` outside the family's files, the latter also allowed
in tests/ui/FamiliesFixture.h, one line each as "file:line: TheName()
outside the family's files". The exit status is 1 when anything is
reported.
"""
import argparse
import pathlib
import re
import sys

TOKENS = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|(?<![0-9A-Za-z_])'(?:\\.|[^'\\\n])*'", re.S)
ACCESSOR_DECLARATION = re.compile(r"^\s*(C\w+)&\s+(The\w+)\(\);", re.M)
SOURCE_SUFFIXES = {".h", ".cpp", ".inc"}
TEST_FIXTURE = "tests/ui/FamiliesFixture.h"


def strip_code(text):
    """The text with comments and string and character literals blanked,
    line breaks kept."""
    return TOKENS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def families_of(root):
    """Each accessor's name, its class and the stem of its family's files."""
    windows = root / "src" / "ui" / "windows"
    headers = {h: strip_code(h.read_text(errors="replace")) for h in sorted(windows.glob("*.h"))}
    families = {}
    for code in headers.values():
        for cls, accessor in ACCESSOR_DECLARATION.findall(code):
            defining = [h for h, c in headers.items() if re.search(r"\bclass\s+" + cls + r"\b[^;]*\{", c)]
            if defining:
                families[accessor] = (cls, defining[0].stem)
    return families


def sources(root):
    for top in ("src", "tests"):
        for path in sorted((root / top).rglob("*")):
            rel = path.relative_to(root).as_posix()
            if path.suffix in SOURCE_SUFFIXES and path.is_file() and not rel.startswith("tests/layout/"):
                yield rel, path


def in_family_files(rel, stem):
    return re.fullmatch(r"src/ui/windows/" + re.escape(stem) + r"\w*\.(?:h|cpp)", rel) is not None


def findings(root):
    families = families_of(root)
    if not families:
        return [], families
    stems = {accessor: stem for accessor, (cls, stem) in families.items()}
    stems.update({cls: stem for cls, stem in families.values()})
    use = re.compile(r"\b(" + "|".join(map(re.escape, families)) + r")\s*\(\s*\)|\bServedFamily\s*<\s*("
        + "|".join(re.escape(cls) for cls, _ in families.values()) + r")\s*>")
    found = []
    for rel, path in sources(root):
        lines = strip_code(path.read_text(errors="replace")).split("\n")
        for number, line in enumerate(lines, 1):
            for m in use.finditer(line):
                name = m.group(1) or m.group(2)
                if in_family_files(rel, stems[name]) or (m.group(2) and rel == TEST_FIXTURE):
                    continue
                shown = f"{name}()" if m.group(1) else f"ServedFamily<{name}>"
                found.append(f"{rel}:{number}: {shown} outside the family's files")
    return found, families


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path)
    args = parser.parse_args()
    found, families = findings(args.root)
    if not families:
        print(f"no family accessor declared under {args.root}/src/ui/windows")
        return 1
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} use(s) of a family's accessor outside its files")
        return 1
    print(f"the {len(families)} families' accessors are defined and called only in their own files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
