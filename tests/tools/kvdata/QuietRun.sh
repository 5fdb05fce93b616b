#!/usr/bin/env bash
# kvdata into an empty folder prints nothing but its closing line: the files
# it reads back while it writes the tree (the vehicle name files among them)
# are the ones it has just written. A name file that cannot be written (a
# folder stands in its place) is a real problem: it is named and the run
# fails.
set -uo pipefail
kvdata=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir "$work/empty"
"$kvdata" "$work/empty" "$source_dir" >"$work/empty.log" 2>&1
code=$?
[[ $code -eq 0 ]] || fail "kvdata into an empty folder: exit $code"
[[ -f $work/empty/Train/TrainDataG.ini ]] || fail "kvdata into an empty folder: no Train/TrainDataG.ini"
other=$(grep -v "^kvdata: install tree ready in " "$work/empty.log")
[[ -z $other ]] || fail "kvdata into an empty folder printed more than its closing line:
$(echo "$other" | sort | uniq -c | sort -rn | head -5)"

mkdir -p "$work/blocked/Train/TrainDataG.ini"
"$kvdata" "$work/blocked" "$source_dir" >"$work/blocked.log" 2>&1
code=$?
[[ $code -ne 0 ]] || fail "a folder in place of TrainDataG.ini: exit 0"
grep -q "TrainDataG.ini" "$work/blocked.log" || fail "a folder in place of TrainDataG.ini: not named
$(head -5 "$work/blocked.log")"

[[ $failures -eq 0 ]] && echo "kvdata runs quiet and names a name file it cannot write"
exit $((failures > 0))
