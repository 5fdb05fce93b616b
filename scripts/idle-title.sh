#!/bin/bash
# The processor time the windowed title takes while nobody touches it, one or
# more builds side by side.
#
#   scripts/idle-title.sh [-n RUNS] [-s SECONDS] [-w SETTLE] [-c CPUS] [-o DIR] [PROGRAM...]
#
# PROGRAM defaults to build/release/game/kelvoria; every program must sit in
# an installed game folder (the install-data target). Each program is copied
# into one private copy of the first one's folder (as scripts/peak-memory.sh
# does), and each run starts it in a window on a virtual X server of its own
# (Xvfb, 1280x1024), waits SETTLE seconds (default 15) for the title to stand,
# then reads the process's user and system time and each thread's before and
# after SECONDS more (default 30). The programs alternate, RUNS times each
# (default 3); every run's figure is printed in cores (processor seconds per
# second), with the threads that took the most, then the medians.
# -c CPUS runs the programs under taskset on those CPUs (e.g. 0,1); -o DIR
# keeps a screenshot of each run's window (xwd) there.
set -u
runs=3
seconds=30
settle=15
cpus=
shots=
while getopts "n:s:w:c:o:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    s) seconds=$OPTARG ;;
    w) settle=$OPTARG ;;
    c) cpus=$OPTARG ;;
    o) shots=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tree=$(cd "$(dirname "$0")/.." && pwd)
source "$tree/scripts/lib/programs.sh"
TakePrograms "$@"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }
scratch=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
[ -n "$shots" ] && mkdir -p "$shots"

game=$scratch/game
CopyPrograms "$game"
ticks_per_second=$(getconf CLK_TCK)

# The user plus system ticks of a /proc stat file (the name may hold spaces).
stat_ticks() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }

# Every thread's "tid name ticks" of a process.
thread_ticks() {
    local task
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" "$(stat_ticks "$task/stat")"
    done
}

# run INDEX RUN -> prints the run's line; its cores go to $scratch/cores-INDEX
run() {
    local index=$1 round=$2 pin=()
    [ -n "$cpus" ] && pin=(taskset -c "$cpus")
    local display waited
    StartXvfb 1280x1024x24 "$scratch/display" || { echo "the X server did not start" >&2; return 1; }
    (cd "$game" && HOME=$game/config XDG_CONFIG_HOME=$game/config XDG_RUNTIME_DIR=$game/run DISPLAY=$display \
        exec "${pin[@]}" "./kelvoria-$index" >"$scratch/out-$index" 2>&1) &
    game_pid=$!
    sleep "$settle"
    if ! kill -0 "$game_pid" 2>/dev/null; then
        echo "program $index ended before the title stood:" >&2
        tail -n 5 "$scratch/out-$index" >&2
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid= game_pid=
        return 1
    fi
    local before after
    before=$(stat_ticks /proc/"$game_pid"/stat)
    thread_ticks "$game_pid" >"$scratch/threads-before"
    sleep "$seconds"
    after=$(stat_ticks /proc/"$game_pid"/stat)
    thread_ticks "$game_pid" >"$scratch/threads-after"
    [ -n "$shots" ] && command -v xwd >/dev/null &&
        DISPLAY=$display xwd -root -silent >"$shots/title-$index-$round.xwd" 2>/dev/null
    kill -TERM "$game_pid" 2>/dev/null
    for ((waited = 0; waited < 50; waited++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid= game_pid=
    local cores
    cores=$(awk -v a="$after" -v b="$before" -v t="$ticks_per_second" -v s="$seconds" \
        'BEGIN {printf "%.3f", (a - b) / t / s}')
    echo "$cores" >>"$scratch/cores-$index"
    # The threads that took the most, in cores.
    local top
    top=$(join <(sort "$scratch/threads-before") <(sort "$scratch/threads-after") |
        awk -v t="$ticks_per_second" -v s="$seconds" '{d = $5 - $3; if (d > 0) printf "%s/%s %.3f\n", $2, $1, d / t / s}' |
        sort -k2 -g -r | head -n 4 | tr '\n' ' ')
    printf "%-3s %-40s %7s   %s\n" "$round" "$(label "$index")" "$cores" "$top"
}

label() {
    local name=${programs[$1]}
    ((${#name} > 40)) && name=...${name: -37}
    echo "$name"
}

echo "load: $(uptime)"
printf "%-3s %-40s %7s   %s\n" run program cores "busiest threads (name/tid cores)"
for ((r = 1; r <= runs; r++)); do
    for i in "${!programs[@]}"; do run "$i" "$r" || exit 1; done
done
for i in "${!programs[@]}"; do
    printf "median %-36s %7s   (runs: %s)\n" "$(label "$i")" "$(median <"$scratch/cores-$i")" \
        "$(tr '\n' ' ' <"$scratch/cores-$i")"
done
echo "load: $(uptime)"
