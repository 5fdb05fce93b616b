#!/bin/bash
# Every benchmark program of two release builds side by side.
#
#   scripts/bench-compare.sh [-n ROUNDS] [-c CPUS] [-l LOCK] [-o DIR] [-f FILTER] BASE_DIR NEW_DIR [PROGRAM...]
#
# BASE_DIR and NEW_DIR are release build folders (build/release of two
# trees). Each benchmark program found in both (bench_*, or the PROGRAMs
# named) runs ROUNDS times (default 2) in each build, the two alternating
# and the order turned each round (base first, then new first, ...). With -c
# the runs are pinned to those CPUs; with -l each pair of runs holds that
# lock file (flock), so that runs of other people on the same CPUs wait.
# -f passes a --benchmark_filter. Every run's JSON lands in DIR (default a
# temporary folder); at the end each benchmark's fastest CPU time per build
# and the ratio new/base are printed (below 1: the new build is faster), with
# the rate counters (e.g. game_days_per_s) beside them.
set -u
rounds=2
cpus=
lock=
out=
filter=
while getopts "n:c:l:o:f:" opt; do
    case $opt in
    n) rounds=$OPTARG ;;
    c) cpus=$OPTARG ;;
    l) lock=$OPTARG ;;
    o) out=$OPTARG ;;
    f) filter=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-n ROUNDS] [-c CPUS] [-l LOCK] [-o DIR] [-f FILTER] BASE_DIR NEW_DIR [PROGRAM...]" >&2; exit 2; }
base=$1 new=$2
shift 2
[ -z "$out" ] && out=$(mktemp -d)
mkdir -p "$out"
tree=$(cd "$(dirname "$0")/.." && pwd)
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for p in "$new"/bench_*; do
        name=$(basename "$p")
        [ -x "$p" ] && [ -x "$base/$name" ] && programs+=("$name")
    done
fi

# one BUILD_LABEL DIR PROGRAM ROUND
one() {
    local label=$1 dir=$2 program=$3 round=$4 cmd=()
    [ -n "$lock" ] && cmd+=(flock "$lock")
    [ -n "$cpus" ] && cmd+=(taskset -c "$cpus")
    local args=(--benchmark_out="$out/$program.$label.$round.json" --benchmark_out_format=json)
    [ -n "$filter" ] && args+=(--benchmark_filter="$filter")
    (cd "$dir" && "${cmd[@]}" "./$program" "${args[@]}" >"$out/$program.$label.$round.log" 2>&1) ||
        echo "$program ($label, round $round) failed: see $out/$program.$label.$round.log" >&2
}

echo "load: $(uptime)"
for program in "${programs[@]}"; do
    for ((r = 1; r <= rounds; r++)); do
        if ((r % 2 == 1)); then
            one base "$base" "$program" "$r"
            one new "$new" "$program" "$r"
        else
            one new "$new" "$program" "$r"
            one base "$base" "$program" "$r"
        fi
    done
    echo "$program done $(date -u +%H:%M:%S)"
done
echo "load: $(uptime)"
python3 "$tree/scripts/bench-compare.py" "$out"
