#!/usr/bin/env python3
"""Finds functions declared on one floor of src/ and defined on a higher one.

  scripts/upward-definitions.py [--root DIR] [--lists DIR] [--rules FILE] [--print]

The include rules (tests/layout/IncludeRules.cmake) keep every include on its
floor or below, but a call can still climb: a class or function declared in a
lower folder's header and defined in a higher folder's .cpp runs the higher
floor's code from the lower one, with no include to show it. Each such
definition is listed in the file of the floor that declares it, one
"name|defining file" a line, in DIR/<floor>.txt (default
tests/layout/upward-definitions); the check fails on a definition missing from
its floor's list and on a listed one that no longer exists, so the lists only
shrink. --print prints every upward definition in the lists' form instead.

The floors, from the bottom: platform, core, then the game folders in the
order tests/layout/IncludeRules.cmake holds. A definition counts when its
class (the last qualifier of its name) or, for a free function, its
namespace-qualified name is declared only on floors below the defining file's.
Members of classes declared in several folders, file-local functions (static
or in an anonymous namespace) and operators are left out.
"""
import argparse
import collections
import os
import re
import sys

RULES = "tests/layout/IncludeRules.cmake"
LISTS = "tests/layout/upward-definitions"


def floors_from_rules(rules):
    with open(rules, encoding="utf-8") as f:
        m = re.search(r"set\(KV_GAME_FLOORS ([^)]*)\)", f.read())
    return ["platform", "core"] + m.group(1).split()


def strip_code(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked, newlines kept, so that braces and semicolons are code."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        line_start = False
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


NAME_BEFORE_PAREN = re.compile(r"((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*)\s*$")
CLASS_HEAD = re.compile(r"\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^{]*)?$")
NAMESPACE_HEAD = re.compile(r"^\s*(?:inline\s+)?namespace\s*([\w:]*)\s*$")
EXTERN_HEAD = re.compile(r'^\s*extern\s*""\s*$')


def function_name(chunk):
    """The name a declaration or definition chunk gives a function, or None."""
    paren = chunk.find("(")
    if paren < 0:
        return None
    head = chunk[:paren]
    if "=" in head or "operator" in head or re.search(r"\b(?:using|typedef|return|enum|class|struct)\b", head):
        return None
    m = NAME_BEFORE_PAREN.search(head)
    if not m:
        return None
    name = re.sub(r"\s+", "", m.group(1))
    # A macro call at namespace scope or a bare call is no function.
    before = head[: m.start()].strip()
    if not before and "::" not in name:
        return None
    return name


def nested_classes(body):
    return set(re.findall(r"\b(?:class|struct|union)\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^;{]*)?\{", body))


def scan(text):
    """Yields (kind, qualified name, file-local) for the namespace-scope
    declarations and definitions of one file: kind is "class", "declaration"
    or "definition"."""
    code = strip_code(text)
    stack = []  # names of the enclosing namespaces; None for an anonymous one
    chunk_start = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c == "{":
            chunk = code[chunk_start:i]
            m = NAMESPACE_HEAD.match(chunk)
            if m:
                stack.append(m.group(1) or None)
                i += 1
                chunk_start = i
                continue
            if EXTERN_HEAD.match(chunk):
                stack.append("")
                i += 1
                chunk_start = i
                continue
            # Skip the body to its closing brace.
            depth, j = 1, i + 1
            while j < n and depth:
                if code[j] == "{":
                    depth += 1
                elif code[j] == "}":
                    depth -= 1
                j += 1
            body = code[i + 1 : j - 1]
            local = None in stack or re.match(r"\s*(?:static|inline\s+static)\b", chunk) is not None
            prefix = "::".join(s for s in stack if s)
            cm = CLASS_HEAD.search(chunk.strip()) if "(" not in chunk else None
            if cm:
                yield "class", cm.group(1), local
                for nested in nested_classes(body):
                    yield "class", nested, local
                # The rest of the declaration runs to its semicolon.
                k = code.find(";", j)
                i = j if k < 0 else k + 1
            else:
                name = function_name(chunk)
                if name:
                    yield "definition", (prefix + "::" + name) if prefix else name, local
                i = j
                if i < n and code[i:].lstrip().startswith(";"):
                    i = code.find(";", i) + 1
            chunk_start = i
            continue
        if c == "}":
            if stack:
                stack.pop()
            i += 1
            chunk_start = i
            continue
        if c == ";":
            chunk = code[chunk_start:i]
            name = function_name(chunk)
            if name and "::" not in name:
                local = None in stack or re.match(r"\s*static\b", chunk) is not None
                prefix = "::".join(s for s in stack if s)
                yield "declaration", (prefix + "::" + name) if prefix else name, local
            i += 1
            chunk_start = i
            continue
        i += 1


def upward_definitions(root, rules):
    order = floors_from_rules(rules)
    src = os.path.join(root, "src")
    class_floors = collections.defaultdict(set)
    declaration_floors = collections.defaultdict(set)
    definitions = []
    for base, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            rel = os.path.relpath(os.path.join(base, name), src).replace(os.sep, "/")
            if "/" not in rel:
                continue
            floor = rel.split("/", 1)[0]
            with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, qualified, local in scan(text):
                if local:
                    continue
                if kind == "class":
                    class_floors[qualified].add(floor)
                elif kind == "declaration" and name.endswith(".h"):
                    declaration_floors[qualified].add(floor)
                elif kind == "definition" and name.endswith((".cpp", ".inc")):
                    definitions.append((rel, floor, qualified))
    found = []
    for rel, floor, qualified in definitions:
        if floor not in order:
            continue
        parts = qualified.split("::")
        declared = set(declaration_floors.get(qualified, set()))
        if len(parts) > 1:
            declared |= class_floors.get(parts[-2], set())
        if not declared or floor in declared:
            continue
        here = order.index(floor)
        ranked = [order.index(f) for f in declared if f in order]
        if ranked and max(ranked) < here:
            found.append((order[min(ranked)], qualified, rel))
    return order, sorted(set(found))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--lists", default=None)
    parser.add_argument("--rules", default=None)
    parser.add_argument("--print", action="store_true")
    args = parser.parse_args()
    order, found = upward_definitions(args.root, args.rules or os.path.join(args.root, RULES))
    if args.print:
        for floor, qualified, rel in found:
            print(f"{floor}: {qualified}|{rel}")
        print(f"upward definitions: {len(found)}")
        return 0
    lists = args.lists or os.path.join(args.root, LISTS)
    shown = os.path.relpath(lists, args.root)
    listed = {}
    for floor in order:
        path = os.path.join(lists, floor + ".txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    listed[(floor, line)] = False
    broken = 0
    for floor, qualified, rel in sorted(found, key=lambda f: (f[2], f[1])):
        key = (floor, f"{qualified}|{rel}")
        if key in listed:
            listed[key] = True
        else:
            print(f"src/{rel}: defines {qualified}, declared on the lower floor {floor}: "
                  f"list it in {shown}/{floor}.txt, or hand the lower floor an interface")
            broken += 1
    for (floor, entry), seen in listed.items():
        if not seen:
            print(f"{shown}/{floor}.txt: {entry} is no longer defined upward; take it off the list")
            broken += 1
    if broken:
        print(f"{broken} upward definition(s) out of their lists")
        return 1
    print(f"every upward definition is listed ({len(found)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
