#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says,
# naming the files; `clang-format -i FILE` lays one out.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup-deps installs it)"; exit 1; }
# tests/layout/offlayout holds the file that proves the check finds one.
off=$(find src tests bench fuzz tools -path tests/layout/offlayout -prune -o \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort |
    xargs -P "$(nproc)" -n 40 clang-format --dry-run -Werror 2>&1 | grep -o '^[^: ]*\.\(cpp\|h\):[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [[ -n "$off" ]]; then
    echo "not laid out as .clang-format says (run clang-format -i on them):"
    echo "$off"
    exit 1
fi
echo "every C++ file is laid out as .clang-format says"
