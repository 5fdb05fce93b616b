#!/usr/bin/env python3
"""Counts the mutable globals of the program's code, by folder of src/.

  scripts/mutable-globals.py [--build DIR] [--folder F] [--list]

Reads the symbol tables of the object files a build without unity groups
made of src/ (one object per source file, so that each object names its
folder): by default build/files, the `files` preset's build. Build it first:

  cmake --preset files && cmake --build --preset files --target kvgame kvplatform

(a tree without that preset: cmake -S . -B build/files -G Ninja
 -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0"
 "-DCMAKE_C_FLAGS_DEBUG=-O0 -g0" -DKV_TESTS=OFF -DKV_BENCH=OFF -DKV_UNITY=OFF
 -DKV_STRICT_WARNINGS=ON, then the same build line).

A mutable global is a data object with static storage that the program may
write: a symbol of type OBJECT or TLS defined in a writable data section
(.data*, .bss*, .tdata*, .tbss*; not .data.rel.ro*, which holds constant
tables with pointers). Left out: guard variables (_ZGV), vtables and type
information (_ZTV, _ZTI, _ZTS, _ZTT, _ZTC), the standard library's statics
that its templates leave in our objects, the exception tables' references,
the sanitizers' and the toolchain's own symbols. Counted once: a global or weak symbol by its name
(an inline variable or a template's static defined in many objects), a local
one (static, anonymous namespace, a function's static) in each object.

The compiler's sections decide, not the sources: a const object initialised
at run time (a function's `static const` table built by a call) lives in
.bss and counts, and each window family's object (a function's static that
holds the family's state) counts as one. The figures compare trees built
the same way; -O0 keeps every variable the sources define.

--folder prints the count of a folder by its subfolders; --list prints each
symbol counted (demangled) with its object.
"""
import argparse
import os
import subprocess
import sys
from collections import Counter, defaultdict

WRITABLE = (".data", ".bss", ".tdata", ".tbss")
CONSTANT = (".data.rel.ro",)
SKIPPED_PREFIXES = (
    # guard variables, vtables and type information
    "_ZGV", "_ZTV", "_ZTI", "_ZTS", "_ZTT", "_ZTC",
    # the standard library's own statics, instantiated in our objects
    "_ZSt", "_ZNSt", "_ZNKSt", "_ZZNSt", "_ZZNKSt", "_ZN9__gnu_cxx", "_ZZN9__gnu_cxx",
    # the exception tables' references, the sanitizers' and the toolchain's symbols
    "DW.ref.", "__odr_asan", "__asan", "__ubsan", "__sancov", "__gcov", "__llvm", ".")
SKIPPED_NAMES = {"__dso_handle", "_GLOBAL_OFFSET_TABLE_", "__TMC_END__", "completed.0"}


def sections_of(obj):
    out = subprocess.run(["readelf", "-SW", obj], capture_output=True, text=True, check=True).stdout
    names = {}
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("["):
            continue
        close = line.index("]")
        index = line[1:close].strip()
        rest = line[close + 1:].split()
        if index.isdigit() and rest:
            names[int(index)] = rest[0]
    return names


def objects_of(obj):
    """(name, bind, section) of each defined data object of one object file."""
    sections = sections_of(obj)
    out = subprocess.run(["readelf", "-sW", obj], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(parts) < 8 or not parts[0].endswith(":") or parts[3] not in ("OBJECT", "TLS"):
            continue
        if not parts[6].isdigit():
            continue
        section = sections.get(int(parts[6]), "")
        found.append((parts[7], parts[4], section))
    return found


def is_mutable(name, section):
    if section.startswith(CONSTANT) or not section.startswith(WRITABLE):
        return False
    if name in SKIPPED_NAMES or name.startswith(SKIPPED_PREFIXES):
        return False
    return True


def folder_of(rel, depth):
    parts = rel.split("/")[:-1]
    return "/".join(parts[:depth]) if parts else "."


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/files", help="the build folder (default build/files)")
    ap.add_argument("--folder", help="a folder of src/ to break down by subfolder (e.g. ui)")
    ap.add_argument("--list", action="store_true", help="print every symbol counted")
    args = ap.parse_args()

    objects = []
    for base, _, names in os.walk(args.build):
        for n in names:
            if not n.endswith(".o"):
                continue
            path = os.path.join(base, n)
            marker = path.find("/src/")
            if marker < 0:
                continue
            if "/unity/" in path:
                sys.exit("unity objects cannot be told apart by folder: use a build without KV_UNITY (build/files)")
            rel = path[marker + len("/src/"):]
            if rel.endswith(".cpp.o"):
                rel = rel[: -len(".o")]
            objects.append((rel, path))
    if not objects:
        sys.exit(f"no object files of src/ under {args.build}: build it first (see --help)")

    seen_global = {}
    counted = []  # (rel, name, local)
    for rel, path in sorted(objects):
        for name, bind, section in objects_of(path):
            if not is_mutable(name, section):
                continue
            if bind == "LOCAL":
                counted.append((rel, name, True))
            elif name not in seen_global:
                seen_global[name] = rel
                counted.append((rel, name, False))

    top = Counter(folder_of(rel, 1) for rel, _, _ in counted)
    total = sum(top.values())
    print(f"mutable globals in src/: {total} ({len(objects)} objects under {args.build})")
    for folder, n in sorted(top.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"  {folder:<12} {n}")
    if args.folder:
        prefix = args.folder.rstrip("/") + "/"
        sub = Counter()
        for rel, _, _ in counted:
            if rel.startswith(prefix):
                rest = rel[len(prefix):]
                sub[prefix + rest.split("/")[0] if "/" in rest else prefix.rstrip("/") + " (itself)"] += 1
        print(f"{args.folder}: {sum(sub.values())}")
        for folder, n in sorted(sub.items()):
            print(f"  {folder:<20} {n}")
    if args.list:
        names = [name for _, name, _ in counted]
        demangled = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                                   check=True).stdout.splitlines()
        by_file = defaultdict(list)
        for (rel, _, local), plain in zip(counted, demangled):
            by_file[rel].append(("static " if local else "") + plain)
        for rel in sorted(by_file):
            if args.folder and not rel.startswith(args.folder.rstrip("/") + "/"):
                continue
            for entry in by_file[rel]:
                print(f"{rel}: {entry}")


if __name__ == "__main__":
    main()
