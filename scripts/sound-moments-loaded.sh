#!/usr/bin/env bash
# The sound moment groups (tests/sound/SoundMoments.sh) played again and
# again on a few cores while busy loops hold the same cores: a run of fixed
# frames must write the same sound whatever the machine's load, so every run
# passes. Prints one line per run and group, and the failures at the end.
#
#   scripts/sound-moments-loaded.sh [-n RUNS] [-c CPUS] [-l LOOPS] [-b BUILD] [GROUP...]
#
# RUNS defaults to 50, CPUS to 0,1, LOOPS (busy loops on CPUS) to 2, BUILD to
# build/dev (its game folder and the saved games SoundMoments.saves wrote
# there); GROUP defaults to every group. A failed run's output is kept in
# the printed folder.
set -u
runs=50
cpus=0,1
loops=2
build=build/dev
while getopts "n:c:l:b:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    l) loops=$OPTARG ;;
    b) build=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
groups=("$@")
[[ ${#groups[@]} -gt 0 ]] || groups=(hours weather trains ship movie)
tree=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd) || exit 2
moments=$build/sound_moments
if [[ ! -d $moments ]] || [[ -z $(ls -A "$moments") ]]; then
    echo "no saved games in $moments: run ctest -R SoundMoments.saves in $build first" >&2
    exit 2
fi
kept=$(mktemp -d)
busy=()
stop_busy() { [[ ${#busy[@]} -gt 0 ]] && kill "${busy[@]}" 2>/dev/null; }
trap stop_busy EXIT
for _ in $(seq "$loops"); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    busy+=($!)
done
failed=0
for run in $(seq "$runs"); do
    for group in "${groups[@]}"; do
        log=$kept/$run-$group.log
        start=$(date +%s.%N)
        if taskset -c "$cpus" bash "$tree/tests/sound/SoundMoments.sh" "$build/game" "$moments" "$group" >"$log" 2>&1; then
            result=passed
            rm -f "$log"
        else
            result=FAILED
            failed=$((failed + 1))
        fi
        printf '%-4s %-8s %-7s %.1f s\n' "$run" "$group" "$result" "$(echo "$(date +%s.%N) - $start" | bc)"
    done
done
echo "failures: $failed of $((runs * ${#groups[@]})) (logs of failed runs in $kept)"
[[ $failed -eq 0 ]]
