#!/bin/bash
# Start to the first title frame of the release program, one or more builds
# side by side.
#
#   scripts/title-time.sh [-n RUNS] [-c CPUS] [PROGRAM...]
#
# PROGRAM defaults to build/release/game/kelvoria; every program must sit in
# an installed game folder (the install-data target). Each program is copied
# into one private copy of the first one's folder, as scripts/peak-memory.sh
# does, so no run writes into a build tree. Two cases:
#   window    in a window on a private X server (Xvfb): the start, the
#             loading screen, one title frame presented, and the end (a
#             script of "wait 1" and "quit", which starts once the title
#             stands)
#   headless  the start up to the title and the end, headless: a game that
#             is not there is opened, so the run ends as the title comes
#             (exit code 1, as expected)
# Each case runs RUNS times (default 5), the programs alternating, and the
# medians are printed: of the time from the start to the title (the line the
# program writes as the title stands, stamped as it comes), of the wall time
# of the whole run and of its CPU time (user + system).
# -c CPUS runs every program under taskset on those CPUs (e.g. 0,1).
set -u
runs=5
cpus=
while getopts "n:c:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tree=$(cd "$(dirname "$0")/.." && pwd)
source "$tree/scripts/lib/programs.sh"
TakePrograms "$@"
command -v Xvfb >/dev/null || { echo "Xvfb is needed for the window case" >&2; exit 2; }
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

game=$scratch/game
CopyPrograms "$game"
printf 'wait 1\nquit\n' >"$scratch/title.txt"

StartXvfb 1600x1200x24 "$scratch/display" || { echo "the X server did not start" >&2; exit 2; }

# run INDEX CASE -> "wall cpu"
run() {
    local index=$1 kind=$2 args env=()
    case $kind in
    window)
        args=(--script "$scratch/title.txt")
        env=(DISPLAY=$display)
        ;;
    headless) args=(--headless --open "$scratch/no-such-game.kvd" --frames 1) ;;
    esac
    local pin=()
    [ -n "$cpus" ] && pin=(taskset -c "$cpus")
    # Each line the program writes is stamped with the seconds since the
    # start as it comes. The stamping reader starts first and then starts
    # the program: a reader started beside it (a pipe into python) slows
    # the program's start by about 0.15 s here, even on other cores.
    (cd "$game" && env -u DISPLAY HOME="$game/config" XDG_CONFIG_HOME="$game/config" XDG_RUNTIME_DIR="$game/run" \
        "${env[@]}" python3 -u -c 'import subprocess, sys, time
start = time.time()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
for line in child.stdout:
    sys.stdout.buffer.write(b"%.3f " % (time.time() - start) + line)
child.wait()' /usr/bin/time -f "TIME %e %U %S" -o "$scratch/time" "${pin[@]}" "./kelvoria-$index" "${args[@]}" \
        >"$scratch/out")
    if [ "$kind" = window ] && ! grep -q "the script ends" "$scratch/out"; then
        echo "run $index did not reach the title in a window:" >&2
        tail -n 5 "$scratch/out" >&2
    fi
    # The title stands when the script starts (window), or when the program
    # says the game that is not there cannot be read (headless).
    local title
    title=$(awk '/the script starts|no-such-game/ && $1 + 0 > 0 {print $1; exit}' "$scratch/out")
    awk -v title="${title:-0}" '/^TIME/ {print $2, $3 + $4, title}' "$scratch/time"
}

echo "load: $(uptime)"
printf "%-9s %-40s %9s %9s %9s\n" case program title-s wall-s cpu-s
for kind in window headless; do
    declare -A wall=() cpu=() title=()
    for ((r = 0; r < runs; r++)); do
        for i in "${!programs[@]}"; do
            read -r w c t <<<"$(run "$i" "$kind")"
            wall[$i]+="$w "
            cpu[$i]+="$c "
            title[$i]+="$t "
        done
    done
    for i in "${!programs[@]}"; do
        name=${programs[$i]}
        ((${#name} > 40)) && name=...${name: -37}
        w=$(tr ' ' '\n' <<<"${wall[$i]}" | grep . | median)
        c=$(tr ' ' '\n' <<<"${cpu[$i]}" | grep . | median)
        t=$(tr ' ' '\n' <<<"${title[$i]}" | grep . | median)
        printf "%-9s %-40s %9.2f %9.2f %9.2f\n" "$kind" "$name" "$t" "$w" "$c"
    done
done
echo "load: $(uptime)"
