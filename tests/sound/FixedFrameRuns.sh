#!/usr/bin/env bash
# Two headless runs of fixed 20 ms frames of the same new game give the same
# sound and the same picture byte for byte, however fast each one builds its
# world. Each run has a game folder and a runtime folder of its own (the
# program beside links to the install data, the user's folder copied), so
# neither sees the other.
set -euo pipefail
game_dir=$1
frames=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELVORIA_PRODUCTS=$work/no-products.ini

run() {
    local dir=$work/$1
    mkdir -p "$dir/game" "$dir/config"
    mkdir -m 700 "$dir/run"
    cp "$game_dir/kelvoria" "$dir/game/"
    # The program finds its capture library beside itself.
    ln -s "$game_dir/libkvcapture.so" "$dir/game/libkvcapture.so"
    local d
    for d in Data Font Graphics Train Model Works_Loco Works_Schedule; do
        [[ -e $game_dir/$d ]] && ln -s "$game_dir/$d" "$dir/game/$d"
    done
    cp -r "$game_dir/User" "$dir/game/"
    if ! XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
        "$dir/game/kelvoria" --headless --frame-ms 20 --frames "$frames" \
        --open "$game_dir/Data/NEWGAME/NEWGAME01.kvd" \
        --audio-wav "$dir/sound.wav" --screenshot "$dir/frame.png" >"$dir/out.log" 2>&1; then
        cat "$dir/out.log"
        echo "run $1 failed"
        return 1
    fi
}

# Side by side: the two load at different speeds.
run a &
first=$!
run b
wait "$first"

status=0
for f in sound.wav frame.png; do
    if ! cmp -s "$work/a/$f" "$work/b/$f"; then
        echo "the two runs wrote different $f ($(stat -c %s "$work/a/$f") and $(stat -c %s "$work/b/$f") bytes)"
        status=1
    fi
done
# The sound (22,050 Hz, 16-bit mono) covers the game's frames and the few
# before it, no more.
bytes=$(stat -c %s "$work/a/sound.wav")
shortest=$((44 + frames * 20 * 44100 / 1000))
longest=$((44 + (frames + 10) * 20 * 44100 / 1000))
if ((bytes < shortest || bytes > longest)); then
    echo "the sound runs $bytes bytes, not the $frames to $((frames + 10)) frames of 20 ms it should cover"
    status=1
fi
exit $status
