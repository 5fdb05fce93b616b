#!/bin/bash
# Frames presented per second by the release program in a window while the
# player scrolls the map, one or more builds side by side.
#
#   scripts/window-fps.sh [-n RUNS] [-c CPUS] [-f FRAMES] [PROGRAM...]
#
# PROGRAM defaults to build/release/game/kelvoria; every program must sit in
# an installed game folder (the install-data target). Each program is copied
# into one private copy of the first one's folder, as scripts/peak-memory.sh
# does, so no run writes into a build tree. The window stands on a private X
# server (Xvfb). Two games, each at the nearest and at the farthest zoom the
# default options allow:
#   newgame   the eighth shipped new game (Data/NEWGAME/NEWGAME08.kvd)
#   town      the year-grown town of the benchmarks (bench/data/town_year.kvd)
# A run opens the game (--open) with a script that holds the zoom key (Up
# or Down) for kZoomFrames frames, which takes the zoom to its end from any
# start, lets it go and notes the frame (a screenshot's line), and then
# waits FRAMES (default 600) frames and quits. From the noted frame on, the
# map is scrolled with the keypad's arrows through xdotool, as a player
# holds them: right and down, then left and up, turn about every two
# seconds. The frames presented per second are the frames between the noted
# line and the script's end over the time between the two lines (each line
# the program writes is stamped as it comes). Each case runs RUNS times
# (default 3), the programs alternating, and the median is printed.
# -c CPUS runs every program under taskset on those CPUs (e.g. 0,1); the
# figure quoted in README is taken on two cores.
set -u
runs=3
cpus=
frames=600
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
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${KEEP_SCRATCH:-}" ] && echo "kept $scratch" >&2 || rm -rf "$scratch"
}
trap cleanup EXIT

game=$scratch/game
CopyPrograms "$game"
cp "$game/Data/NEWGAME/NEWGAME08.kvd" "$game/newgame.kvd"
cp "$tree/bench/data/town_year.kvd" "$game/town.kvd"

# Frames the zoom key is held: the zoom moves a step a frame, and the
# default options' range is 100 steps wide.
kZoomFrames=120
# The screenshot that notes the frame after the zoom.
marker=zoomed.bmp
for zoom in near far; do
    key=Up
    [ $zoom = far ] && key=Down
    printf 'key down %s\nwait %d\nkey up %s\nscreenshot %s\nwait %d\nquit\n' \
        $key $kZoomFrames $key $marker "$frames" >"$scratch/$zoom.txt"
done

StartXvfb 1600x1200x24 "$scratch/display" || { echo "the X server did not start" >&2; exit 2; }

# Holds the keypad's arrows on the window while the program in PID runs
# (the noted line is in OUT): two seconds right and down, two left and up.
scroll() {
    local pid=$1 window keys
    window=$(DISPLAY=$display xdotool search --onlyvisible --name . 2>/dev/null | head -n 1)
    [ -n "$window" ] && DISPLAY=$display xdotool windowfocus "$window" 2>/dev/null
    local turn=0
    while kill -0 "$pid" 2>/dev/null; do
        if ((turn % 2 == 0)); then keys=(KP_Right KP_Down); else keys=(KP_Left KP_Up); fi
        DISPLAY=$display xdotool keydown "${keys[@]}" 2>/dev/null
        for ((t = 0; t < 20 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); t++)); do sleep 0.1; done
        DISPLAY=$display xdotool keyup "${keys[@]}" 2>/dev/null
        turn=$((turn + 1))
    done
}

# run INDEX GAME ZOOM -> frames per second (empty when the run failed)
run() {
    local index=$1 which=$2 zoom=$3 pin=()
    [ -n "$cpus" ] && pin=(taskset -c "$cpus")
    : >"$scratch/out"
    (cd "$game" && env -u DISPLAY HOME="$game/config" XDG_CONFIG_HOME="$game/config" XDG_RUNTIME_DIR="$game/run" \
        DISPLAY=$display python3 -u -c 'import subprocess, sys, time
start = time.time()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
for line in child.stdout:
    sys.stdout.buffer.write(b"%.3f " % (time.time() - start) + line)
child.wait()' "${pin[@]}" "./kelvoria-$index" --open "$which.kvd" --script "$scratch/$zoom.txt" \
        >"$scratch/out") &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null && ! grep -q "frame [0-9]*: .*$marker" "$scratch/out"; do sleep 0.05; done
    scroll "$pid"
    wait "$pid"
    if ! grep -q "the script ends" "$scratch/out"; then
        echo "run $index ($which, $zoom) did not end its script:" >&2
        tail -n 5 "$scratch/out" >&2
        return
    fi
    awk -v marker="$marker" '
        /frame [0-9]+: / && index($0, marker) { t0 = $1; f0 = $0; sub(/.*frame /, "", f0); sub(/:.*/, "", f0) }
        /the script ends after/ { t1 = $1; f1 = $0; sub(/.*after /, "", f1); sub(/ frames.*/, "", f1) }
        END { if (t1 > t0) printf "%.1f\n", (f1 - f0) / (t1 - t0) }' "$scratch/out"
}

echo "load: $(uptime)"
printf "%-8s %-5s %-40s %9s\n" game zoom program fps
for which in newgame town; do
    for zoom in near far; do
        declare -A fps=()
        for ((r = 0; r < runs; r++)); do
            for i in "${!programs[@]}"; do
                fps[$i]+="$(run "$i" "$which" "$zoom") "
            done
        done
        for i in "${!programs[@]}"; do
            name=${programs[$i]}
            ((${#name} > 40)) && name=...${name: -37}
            printf "%-8s %-5s %-40s %9s\n" "$which" "$zoom" "$name" \
                "$(tr ' ' '\n' <<<"${fps[$i]}" | grep . | median)"
        done
        unset fps
    done
done
echo "load: $(uptime)"
