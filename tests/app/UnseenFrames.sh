#!/usr/bin/env bash
# A headless run leaves undrawn the frames nobody looks at (those in the
# middle of a script's waits): the pictures and games it writes are the same,
# byte for byte, as those of a run that looks at every frame. Each flow of
# tests/flows/ named is played twice side by side, once as written and once
# with every "wait N" split into N waits of one frame (a frame next to a
# script line is looked at), and every picture (.png, .bmp) and game (.kvd)
# the two runs leave in their game folders (and the folders in them) is
# compared. The flows named must
# not use what another flow left ("# uses:").
# Usage: UnseenFrames.sh <folder of the program> <work folder> flow...
set -euo pipefail
game_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
flows_dir=$(cd "$(dirname "$0")/../flows" && pwd)

# Plays a script in a game folder of its own under $1 (the program and the
# read-only install folders linked, Data and User copied).
play() {
    local dir=$1 script=$2
    shift 2
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/game"
    chmod 700 "$dir/home"
    local entry
    for entry in "$game_dir"/*; do
        case $(basename "$entry") in
        Data | User) ;;
        *)
            if [[ -d "$entry" ]]; then
                ln -s "$entry" "$dir/game/"
            elif [[ -f "$entry" && -x "$entry" ]]; then
                cp -al "$entry" "$dir/game/" 2>/dev/null || cp "$entry" "$dir/game/"
            fi
            ;;
        esac
    done
    cp -r "$game_dir/Data" "$game_dir/User" "$dir/game/"
    (cd "$dir/game" && HOME=$dir/home XDG_RUNTIME_DIR=$dir/home XDG_CONFIG_HOME=$dir/home/cfg \
        KELVORIA_PRODUCTS=$dir/home/no-products.ini \
        ./kelvoria "$@" --script "$script" >"$dir/log.txt" 2>&1)
}

failed=0
for name in "$@"; do
    flow=$flows_dir/$name.txt
    [[ -f "$flow" ]] || { echo "no flow $name in $flows_dir"; exit 1; }
    if grep -q '^# uses:' "$flow"; then
        echo "$name: uses another flow's files; name another"
        exit 1
    fi
    read -r -a switches <<<"$(sed -n 's/^# run: *//p' "$flow" | head -n 1)"
    mkdir -p "$work/$name"
    every=$work/$name/every_frame.txt
    awk '/^wait [0-9]+/ { for (i = 0; i < $2; ++i) print "wait 1"; next } { print }' "$flow" >"$every"
    code1=0 code2=0
    play "$work/$name/as_written" "$flow" "${switches[@]}" &
    first=$!
    play "$work/$name/every_frame" "$every" "${switches[@]}" &
    second=$!
    wait "$first" || code1=$?
    wait "$second" || code2=$?
    if [[ $code1 -ne $code2 ]]; then
        echo "$name: the run as written ended with $code1, the run of every frame with $code2"
        failed=1
        continue
    fi
    a=$work/$name/as_written/game b=$work/$name/every_frame/game
    count=0
    # The run's own last picture goes to the user's photo folder: every
    # folder of the game is looked through.
    while IFS= read -r file; do
        count=$((count + 1))
        if ! cmp -s "$a/$file" "$b/$file"; then
            echo "$name: $file differs between the run as written and the run of every frame"
            failed=1
        fi
    done < <(cd "$a" && find . -type f \( -name '*.png' -o -name '*.bmp' -o -name '*.kvd' \) | sort)
    while IFS= read -r file; do
        [[ -e "$a/$file" ]] || {
            echo "$name: only the run of every frame wrote $file"
            failed=1
        }
    done < <(cd "$b" && find . -type f \( -name '*.png' -o -name '*.bmp' -o -name '*.kvd' \) | sort)
    if ((count == 0)); then
        echo "$name: wrote nothing to compare"
        failed=1
    fi
    ((failed == 1)) || { echo "$name: $count files the same"; rm -rf "${work:?}/$name"; }
done
exit $failed
