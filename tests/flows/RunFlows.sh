#!/usr/bin/env bash
# Plays one script of tests/flows/ (or, without a name, every one in turn) with
# the built program against the install tree, twice (see "# once" below), each
# run in a game folder of its own (the program and the read-only install data
# linked, the Data and User folders copied; the two runs play side by side). A
# flow passes when both runs end with 0 (or its "# exit:"), their logs (with the folder's name put
# aside) and every picture they wrote are byte for byte the same, and its
# checker (NAME.check.py, when there is one; the checkers share their
# saved-game readers in savedgame.py) accepts what the first run left. A
# script's "# run:" line gives the program's switches; its "# uses: FLOW
# FILE..." line copies files that an earlier flow's first run left in its game
# folder into the same place in its own (a FILE is a path in the game folder,
# such as Data/option.dat): that flow must have been played into the same work
# folder before (ctest orders them by fixtures; the run of every flow plays the
# flows without such a line first). A "# limit: KB" line runs the program with
# its files limited to that many KiB (ulimit -f, with SIGXFSZ ignored): a write
# past the limit fails with an error, as on a full disk. A "# once" line plays
# the flow once, compared with nothing but its checker: for a flow whose frames
# are too many to play twice under the sanitizers (it says which flow compares
# the same game's runs). An "# exit: N" line asks both runs to end with N
# instead of 0 (an output the run could not write ends it with 1).
# Usage: RunFlows.sh <folder of the program> <work folder> [flow]
set -euo pipefail
game_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
flows_dir=$(cd "$(dirname "$0")" && pwd)
only=${3:-}

# A run's game folder. Hard links cost no copy and leave the program's own
# path inside the folder (it finds its data beside itself); a copy where the
# work folder is on another file system.
link_or_copy() {
    cp -al "$1" "$2" 2>/dev/null || cp -r "$1" "$2"
}

# A flow's checker (when it has one) on what its first run left.
check_flow() {
    local name=$1 run=$2
    [[ -f "$flows_dir/$name.check.py" ]] || return 0
    PYTHONDONTWRITEBYTECODE=1 python3 "$flows_dir/$name.check.py" "$run/game" || {
        echo "$name: the check failed"
        return 1
    }
}

# Plays one flow; its two runs are left in $work/NAME/run1 and run2 (a flow
# played once: run1).
play_flow() {
    local flow=$1 name
    name=$(basename "$flow" .txt)
    local switches uses limit once=0 expected
    read -r -a switches <<<"$(sed -n 's/^# run: *//p' "$flow" | head -n 1)"
    limit=$(sed -n 's/^# limit: *\([0-9][0-9]*\) *$/\1/p' "$flow" | head -n 1)
    # "# exit: N": the code the run must end with (0 when not given).
    expected=$(sed -n 's/^# exit: *\([0-9][0-9]*\) *$/\1/p' "$flow" | head -n 1)
    expected=${expected:-0}
    read -r -a uses <<<"$(sed -n 's/^# uses: *//p' "$flow" | head -n 1)"
    if grep -qx '# once' "$flow"; then once=1; fi
    rm -rf "${work:?}/$name"
    # The two runs are independent: they play side by side.
    play() {
        local run=$1 dir=$work/$name/run$1
        mkdir -p "$dir/home" "$dir/game"
        chmod 700 "$dir/home"
        # The install tree's programs and libraries (the program, the capture
        # library, the movie filter) are linked beside each other, its read-only
        # folders linked; files a run of the install tree itself may have
        # written there (settings, pictures) are left out.
        local entry
        for entry in "$game_dir"/*; do
            case $(basename "$entry") in
            Data | User) ;;
            *)
                if [[ -d "$entry" ]]; then
                    ln -s "$entry" "$dir/game/"
                elif [[ -f "$entry" && -x "$entry" ]]; then
                    link_or_copy "$entry" "$dir/game/$(basename "$entry")"
                fi
                ;;
            esac
        done
        # Data and User are copied: a run writes its options, play list and
        # games there, and the two runs play side by side.
        cp -r "$game_dir/Data" "$game_dir/User" "$dir/game/"
        if [[ ${#uses[@]} -gt 0 ]]; then
            local file
            for file in "${uses[@]:1}"; do
                if ! cp "$work/${uses[0]}/run1/game/$file" "$dir/game/$file"; then
                    echo "$name: $file of ${uses[0]} is missing"
                    return 1
                fi
            done
        fi
        local code=0
        (cd "$dir/game" && if [[ -n $limit ]]; then ulimit -f "$limit" && trap '' XFSZ; fi &&
            HOME=$dir/home XDG_RUNTIME_DIR=$dir/home XDG_CONFIG_HOME=$dir/home/cfg \
            KELVORIA_PRODUCTS=$dir/home/no-products.ini \
            ./kelvoria "${switches[@]}" --script "$flow" >"$dir/log.txt" 2>&1) || code=$?
        sed -i "s|$dir|RUN|g" "$dir/log.txt"
        if [[ $code -ne $expected ]]; then
            cat "$dir/log.txt"
            echo "$name: run $run ended with $code, not $expected"
            return 1
        fi
    }
    local first second code1=0 code2=0
    play 1 &
    first=$!
    if ((once == 0)); then
        play 2 &
        second=$!
    fi
    wait "$first" || code1=$?
    if ((once == 0)); then wait "$second" || code2=$?; fi
    if [[ $code1 -ne 0 || $code2 -ne 0 ]]; then
        return 1
    fi
    local a=$work/$name/run1 b=$work/$name/run2 failed=0
    if ((once == 1)); then
        check_flow "$name" "$a" || return 1
        echo "$name: passed (played once)"
        return 0
    fi
    if ! cmp -s "$a/log.txt" "$b/log.txt"; then
        diff "$a/log.txt" "$b/log.txt" || true
        echo "$name: the two runs' logs differ"
        return 1
    fi
    local picture
    for picture in "$a"/game/*.png "$a"/game/*.bmp; do
        [[ -e "$picture" ]] || continue
        if ! cmp -s "$picture" "$b/game/$(basename "$picture")"; then
            echo "$name: $(basename "$picture") differs between the two runs"
            failed=1
        fi
    done
    ((failed == 0)) || return 1
    check_flow "$name" "$a" || return 1
    # The second run has been compared; the first stays for the flows that
    # use what it left (and a failed flow's runs stay to be looked at).
    rm -rf "$b"
    echo "$name: passed"
}

if [[ -n "$only" ]]; then
    [[ -f "$flows_dir/$only.txt" ]] || { echo "no flow $only in $flows_dir"; exit 1; }
    play_flow "$flows_dir/$only.txt"
    exit
fi
failed=0
for flow in "$flows_dir"/*.txt; do
    grep -q '^# uses:' "$flow" || play_flow "$flow" || failed=1
done
for flow in "$flows_dir"/*.txt; do
    if grep -q '^# uses:' "$flow"; then play_flow "$flow" || failed=1; fi
done
exit $failed
