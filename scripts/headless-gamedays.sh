#!/bin/bash
# Game days played per CPU second by the release program headless at the
# fastest speed, one or more builds side by side.
#
#   scripts/headless-gamedays.sh [-n RUNS] [-c CPUS[:CPUS...]] [-s FRAMES] [-l FRAMES] [PROGRAM...]
#
# PROGRAM defaults to build/release/game/kelvoria; every program must sit in
# an installed game folder (the install-data target). Each program plays in a
# private copy of its own folder, so no run writes into a build tree and each
# reads the data it was built with. Two games:
#   newgame   the eighth shipped new game (Data/NEWGAME/NEWGAME08.kvd)
#   town      the year-grown town of the benchmarks (bench/data/town_year.kvd)
# A run opens the game headless with frames of 100 ms (--frame-ms 100), drags
# the speed knob to the fastest setting (as tests/flows/junction_course.txt
# does; the town's stands there already), lets FRAMES frames pass and saves the game as the script ends. A
# short run (-s, default 100 frames) and a long one (-l, default 1100) are
# made: the game days between their saved dates over the difference of their
# CPU seconds (user + system) leaves out the start, the world's build and the
# save, which both runs share. The programs run at the same time, each on a
# set of CPUs of its own (-c, default 0,1:2,3; sets separated by ':'), the
# sets taken in turn so that every program runs on each; each case runs RUNS
# times (default 3) and the medians are printed.
set -u
runs=3
cpus=0,1:2,3
short=100
long=1100
while getopts "n:c:s:l:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    s) short=$OPTARG ;;
    l) long=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tree=$(cd "$(dirname "$0")/.." && pwd)
source "$tree/scripts/lib/programs.sh"
TakePrograms "$@"
IFS=: read -r -a sets <<<"$cpus"
((${#sets[@]} >= ${#programs[@]})) || { echo "fewer CPU sets than programs: $cpus" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each program plays in a private copy of its own installed game (the data
# linked, the user folder copied: tests/app/GameCopy.sh), as builds of
# different commits may ship different data.
source "$tree/tests/app/GameCopy.sh"
for i in "${!programs[@]}"; do
    game_dir=$(cd "$(dirname "${programs[$i]}")" && pwd)
    make_game "$scratch/game-$i"
    cp "$tree/bench/data/town_year.kvd" "$scratch/game-$i/town_year.kvd"
done
declare -A games=([newgame]=Data/NEWGAME/NEWGAME08.kvd [town]=town_year.kvd)

# The speed knob (where each game has it: the new game at setting 10, the
# town at the fastest already) dragged right past the scale's end, then
# FRAMES frames.
declare -A knob=([newgame]=1114 [town]=1199)
for kind in "${!games[@]}"; do
    for frames in "$short" "$long"; do
        printf 'wait 30\nmove %s 69\npress left\nwait 1\nmove 1260 69\nwait 1\nrelease left\nwait 2\nwait %s\n' \
            "${knob[$kind]}" "$frames" >"$scratch/run-$kind-$frames.txt"
    done
done

# The days from 1 January of year 0 of a saved game's date.
game_day() {
    PYTHONDONTWRITEBYTECODE=1 python3 -c 'import sys, datetime
sys.path.insert(0, sys.argv[1])
import savedgame
y, m, d, h, mi = savedgame.game_date(sys.argv[2])
print(datetime.date(y, m, d).toordinal() + (h * 60 + mi) / 1440.0)' "$tree/tests/flows" "$1"
}

# run INDEX GAME FRAMES CPUS: one run, in a home and with a save of its own;
# prints "cpu-seconds game-day".
run() {
    local index=$1 kind=$2 frames=$3 set=$4 tag=$1-$2-$3
    local threads
    threads=$(tr ',' '\n' <<<"$set" | wc -l)
    local game=$scratch/game-$index
    mkdir -p "$game/home-$tag"
    chmod 700 "$game/home-$tag"
    (cd "$game" && env -u DISPLAY HOME="$game/home-$tag" XDG_CONFIG_HOME="$game/home-$tag" \
        XDG_RUNTIME_DIR="$game/home-$tag" KELVORIA_PRODUCTS="$game/home-$tag/no-products.ini" \
        KELVORIA_RASTER_THREADS="$threads" \
        /usr/bin/time -f "TIME %U %S" -o "$scratch/time-$tag" taskset -c "$set" ./kelvoria --headless \
        --open "${games[$kind]}" --frame-ms 100 --script "$scratch/run-$kind-$frames.txt" --save "$scratch/out-$tag.kvd" \
        >"$scratch/log-$tag" 2>&1) || { echo "run $tag failed:" >&2; tail -n 5 "$scratch/log-$tag" >&2; }
    local cpu
    cpu=$(awk '/^TIME/ {print $2 + $3}' "$scratch/time-$tag")
    echo "$cpu $(game_day "$scratch/out-$tag.kvd")"
}

echo "load: $(uptime)"
printf "%-8s %-40s %9s %9s %12s\n" game program days cpu-s days/cpu-s
for kind in newgame town; do
    declare -A rates=() dayss=() cpus_used=()
    for ((r = 0; r < runs; r++)); do
        for frames in "$short" "$long"; do
            pids=()
            for i in "${!programs[@]}"; do
                set=${sets[$(((i + r) % ${#sets[@]}))]}
                run "$i" "$kind" "$frames" "$set" >"$scratch/result-$i-$frames" &
                pids+=($!)
            done
            wait "${pids[@]}"
        done
        for i in "${!programs[@]}"; do
            read -r c1 d1 <"$scratch/result-$i-$short"
            read -r c2 d2 <"$scratch/result-$i-$long"
            read -r days cpu rate <<<"$(awk -v c1="$c1" -v d1="$d1" -v c2="$c2" -v d2="$d2" \
                'BEGIN {d = d2 - d1; c = c2 - c1; printf "%.3f %.3f %.4f", d, c, (c > 0 ? d / c : 0)}')"
            dayss[$i]+="$days "
            cpus_used[$i]+="$cpu "
            rates[$i]+="$rate "
        done
    done
    for i in "${!programs[@]}"; do
        name=${programs[$i]}
        ((${#name} > 40)) && name=...${name: -37}
        d=$(tr ' ' '\n' <<<"${dayss[$i]}" | grep . | median)
        c=$(tr ' ' '\n' <<<"${cpus_used[$i]}" | grep . | median)
        k=$(tr ' ' '\n' <<<"${rates[$i]}" | grep . | median)
        printf "%-8s %-40s %9.2f %9.2f %12.3f\n" "$kind" "$name" "$d" "$c" "$k"
    done
    unset rates dayss cpus_used
done
echo "load: $(uptime)"
