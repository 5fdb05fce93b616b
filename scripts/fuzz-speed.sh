#!/bin/bash
# Executions per CPU second of the fuzz targets, net of their start.
#
#   scripts/fuzz-speed.sh [-s SECONDS] [-b BUILD_DIR] [-j PARALLEL] [TARGET...]
#
# Each target (all of BUILD_DIR's fuzz_* by default; BUILD_DIR defaults to
# build/fuzz) is run twice on a copy of its seed corpus (the corpus in the
# tree is never written): once with -runs=0, which costs the start and the
# seed pass, and once for SECONDS (default 20). The figure is the second
# run's executions less the seeds, over its CPU time less the first run's,
# so that a loaded machine (whose wall clock says little) and the start
# (which a long run does not pay again) both stay out of it. "lines" counts
# the output lines that are not libFuzzer's own: a target that prints per
# input shows there. Two builds side by side: run it on each, at the same
# time, with the same SECONDS.
set -u
seconds=20
build=build/fuzz
parallel=1
while getopts "s:b:j:" opt; do
    case $opt in
    s) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tree=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd) || exit 1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$build"/fuzz_*; do [ -x "$bin" ] && targets+=("$(basename "$bin")"); done
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run NAME MODE -> "cpu_seconds executions other_lines"
run() {
    local name=$1 mode=$2 work
    work=$(mktemp -d "$scratch/$name.XXXX")
    mkdir -p "$work/corpus" "$work/art"
    [ -d "$tree/fuzz/corpus/$name" ] && cp -r "$tree/fuzz/corpus/$name/." "$work/corpus/"
    (cd "$build" && /usr/bin/time -f "TIME %U %S" -o "$work/time" \
        "./$name" "$mode" -print_final_stats=1 -artifact_prefix="$work/art/" "$work/corpus" >"$work/out" 2>&1)
    local cpu runs lines
    cpu=$(awk '/^TIME/ {print $2 + $3}' "$work/time")
    runs=$(grep -o "stat::number_of_executed_units: *[0-9]*" "$work/out" | grep -o "[0-9]*$")
    lines=$(grep -c -v -E '^#[0-9]+|^INFO:|^stat::|^Done|^MS:|^\s*$|^	NEW_FUNC|^"|^###' "$work/out")
    [ -n "$(ls -A "$work/art")" ] && echo "$name: the run left $(ls "$work/art") in $work" >&2
    echo "${cpu:-0} ${runs:-0} ${lines:-0}"
}

measure() {
    local name=$1
    read -r cpu0 runs0 _ <<<"$(run "$name" -runs=0)"
    read -r cpu runs lines <<<"$(run "$name" -max_total_time="$seconds")"
    awk -v n="$name" -v c0="$cpu0" -v r0="$runs0" -v c="$cpu" -v r="$runs" -v l="$lines" 'BEGIN {
        net = c - c0; rate = net > 0 ? (r - r0) / net : 0
        printf "%-24s %8.0f exec/cpu-s  (%d runs, %.1f cpu-s, start %.1f cpu-s)  lines %d\n", n, rate, r, c, c0, l }'
}

echo "load: $(uptime)"
running=0
for name in "${targets[@]}"; do
    measure "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
echo "load: $(uptime)"
