#!/bin/bash
# Peak memory and start time of the release program, one or more builds side
# by side.
#
#   scripts/peak-memory.sh [-n RUNS] [-c CPUS] [-f FRAMES] [PROGRAM...]
#
# PROGRAM defaults to build/release/game/kelvoria; every program must sit in
# an installed game folder (the install-data target), whose data it finds
# beside itself. Each program is copied into one private copy of the first
# one's folder (the data linked, the user folder copied, HOME and the XDG
# folders private), so no run writes into a build tree. Three runs, headless:
#   title   the start up to the title and the end: a game that is not there
#           is opened (the run ends at the title, exit code 1, as expected)
#   frame1  the plain headless run: the first shipped new game, one frame,
#           the game saved
#   framesN FRAMES (default 3000) frames of 16 ms of the first shipped new
#           game, nothing saved
# Each case runs RUNS times (default 3), the programs alternating, and the
# medians of the wall time, the CPU time (user + system) and the peak resident
# memory (the largest resident set, as /usr/bin/time reports it) are printed.
# -c CPUS runs every program under taskset on those CPUs (e.g. 0,1).
set -u
runs=3
cpus=
frames=3000
while getopts "n:c:f:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    f) frames=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tree=$(cd "$(dirname "$0")/.." && pwd)
source "$tree/scripts/lib/programs.sh"
TakePrograms "$@"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The private game folder: the data linked, the user folder copied, HOME
# and the XDG folders inside it.
game=$scratch/game
CopyPrograms "$game"
newgame=$(cd "$game" && ls Data/NEWGAME/*.kvd | sort | head -n 1)

# run INDEX CASE -> "wall cpu peak_kB"
run() {
    local index=$1 kind=$2 args
    case $kind in
    title) args=(--headless --open "$scratch/no-such-game.kvd" --frames 1) ;;
    frame1) args=(--headless --frames 1) ;;
    frames) args=(--headless --frame-ms 16 --frames "$frames" --open "$newgame") ;;
    esac
    local pin=()
    [ -n "$cpus" ] && pin=(taskset -c "$cpus")
    (cd "$game" && HOME=$game/config XDG_CONFIG_HOME=$game/config XDG_RUNTIME_DIR=$game/run \
        /usr/bin/time -f "TIME %e %U %S %M" -o "$scratch/time" "${pin[@]}" "./kelvoria-$index" "${args[@]}" \
        >"$scratch/out" 2>&1)
    awk '/^TIME/ {print $2, $3 + $4, $5}' "$scratch/time"
}

echo "load: $(uptime)"
printf "%-8s %-40s %9s %9s %11s\n" case program wall-s cpu-s peak-MB
for kind in title frame1 frames; do
    declare -A wall=() cpu=() peak=()
    for ((r = 0; r < runs; r++)); do
        for i in "${!programs[@]}"; do
            read -r w c m <<<"$(run "$i" "$kind")"
            wall[$i]+="$w "
            cpu[$i]+="$c "
            peak[$i]+="$m "
        done
    done
    label=$kind
    [ "$kind" = frames ] && label=frames$frames
    for i in "${!programs[@]}"; do
        name=${programs[$i]}
        ((${#name} > 40)) && name=...${name: -37}
        w=$(tr ' ' '\n' <<<"${wall[$i]}" | grep . | median)
        c=$(tr ' ' '\n' <<<"${cpu[$i]}" | grep . | median)
        m=$(tr ' ' '\n' <<<"${peak[$i]}" | grep . | median)
        printf "%-8s %-40s %9.2f %9.2f %11.1f\n" "$label" "$name" "$w" "$c" "$(awk -v k="$m" 'BEGIN {print k / 1024}')"
    done
done
echo "load: $(uptime)"
