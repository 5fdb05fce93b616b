#!/usr/bin/env bash
# Plays every script of tests/flows/ with the built program against the
# install tree, twice, each run in a game folder of its own (the program
# beside links to the install data and a copy of its Data folder; the two
# runs play side by side). A flow passes when both runs end with 0, their
# logs (with the folder's name put aside) and every picture they wrote are
# byte for byte the same, and its checker (NAME.check.py, when there is one;
# the checkers share their saved-game readers in savedgame.py) accepts what
# the first run left. A script's "# run:" line gives the program's switches;
# its "# uses: FLOW FILE..." line copies files that an earlier flow's first
# run left in its game folder into its own (flows with such a line run after
# the others).
set -euo pipefail
game_dir=$(cd "$1" && pwd)
flows_dir=$(cd "$(dirname "$0")" && pwd)
only=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
ordered=()
for flow in "$flows_dir"/*.txt; do grep -q '^# uses:' "$flow" || ordered+=("$flow"); done
for flow in "$flows_dir"/*.txt; do grep -q '^# uses:' "$flow" && ordered+=("$flow"); done
for flow in "${ordered[@]}"; do
    name=$(basename "$flow" .txt)
    [[ -n "$only" && "$name" != "$only" ]] && continue
    read -r -a switches <<<"$(sed -n 's/^# run: *//p' "$flow" | head -n 1)"
    # The two runs are independent: they play side by side.
    play() {
        local run=$1 dir=$work/$name/run$1
        mkdir -p "$dir/home" "$dir/game"
        chmod 700 "$dir/home"
        cp "$game_dir/kelvoria" "$dir/game/"
        for d in Font Graphics Train Model Document; do
            [[ -e "$game_dir/$d" ]] && ln -s "$game_dir/$d" "$dir/game/$d"
        done
        # Data is copied: a run writes its options and play list there, and
        # the two runs play side by side.
        cp -r "$game_dir/Data" "$dir/game/"
        cp -r "$game_dir/User" "$dir/game/"
        read -r -a uses <<<"$(sed -n 's/^# uses: *//p' "$flow" | head -n 1)"
        if [[ ${#uses[@]} -gt 0 ]]; then
            for file in "${uses[@]:1}"; do
                if ! cp "$work/${uses[0]}/run1/game/$file" "$dir/game/"; then
                    echo "$name: $file of ${uses[0]} is missing"
                    return 1
                fi
            done
        fi
        local code=0
        (cd "$dir/game" && HOME=$dir/home XDG_RUNTIME_DIR=$dir/home XDG_CONFIG_HOME=$dir/home/cfg \
            KELVORIA_PRODUCTS=$dir/home/no-products.ini \
            ./kelvoria "${switches[@]}" --script "$flow" >"$dir/log.txt" 2>&1) || code=$?
        sed -i "s|$dir|RUN|g" "$dir/log.txt"
        if [[ $code -ne 0 ]]; then
            cat "$dir/log.txt"
            echo "$name: run $run ended with $code"
            return 1
        fi
    }
    set +e
    play 1 &
    first=$!
    play 2 &
    second=$!
    wait "$first"
    code1=$?
    wait "$second"
    code2=$?
    set -e
    if [[ $code1 -ne 0 || $code2 -ne 0 ]]; then
        failed=1
        continue
    fi
    a=$work/$name/run1
    b=$work/$name/run2
    if ! cmp -s "$a/log.txt" "$b/log.txt"; then
        diff "$a/log.txt" "$b/log.txt" || true
        echo "$name: the two runs' logs differ"
        failed=1
        continue
    fi
    for picture in "$a"/game/*.png "$a"/game/*.bmp; do
        [[ -e "$picture" ]] || continue
        if ! cmp -s "$picture" "$b/game/$(basename "$picture")"; then
            echo "$name: $(basename "$picture") differs between the two runs"
            failed=1
        fi
    done
    if [[ -f "$flows_dir/$name.check.py" ]]; then
        PYTHONDONTWRITEBYTECODE=1 python3 "$flows_dir/$name.check.py" "$a/game" || { echo "$name: the check failed"; failed=1; continue; }
    fi
    echo "$name: passed"
done
exit $failed
