#!/usr/bin/env bash
# The game heard at its moments: saved games that stand a minute before a
# moment (written by the test SoundMomentSaves through the game's own load
# and save), each run headless for a few fixed 20 ms frames with its own
# option file, and the sound the run wrote measured by SoundMoments.py.
# A last run records a movie of a new game and measures its silence.
# Usage: SoundMoments.sh <folder of the program> <test program> [frames of the
# runs: the others, rain, level crossing, platform, ship]
set -euo pipefail
game_dir=$1
tests=$2
frames=${3:-60}
# The rain's moment plays for longer: the rain is heard 4 s after it is seen
# and swells for 3 s more.
rain_frames=${4:-400}
# The train moments play until their events (the frames the saved games'
# writer found) are over: the level crossing is released in frame 140, the
# running wave is alone 60 frames after the train leaves its platform.
crossing_frames=${5:-150}
platform_frames=${6:-100}
# The ship moment plays until the departure horn (1.2 s) is over.
ship_frames=${7:-90}
# The movie run: a new game's world sounds, then a recording of this many
# frames, ended by Esc and "Yes", then this many frames more.
movie_frames=15
movie_after_frames=10
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELVORIA_PRODUCTS=$work/no-products.ini

mkdir "$work/moments"
if ! KV_SOUND_MOMENTS_DIR=$work/moments "$tests" --gtest_brief=1 \
    --gtest_filter='SoundMomentSaves.*' >"$work/write.log" 2>&1; then
    cat "$work/write.log"
    echo "the saved games were not written"
    exit 1
fi

# A run's game folder: the program beside links to the install data, the
# user's folder copied.
game_folder() {
    local dir=$1
    mkdir -p "$dir/game/Data" "$dir/config"
    mkdir -m 700 "$dir/run"
    cp "$game_dir/kelvoria" "$dir/game/"
    local d e
    for d in Font Graphics Train Model Works_Loco Works_Schedule; do
        [[ -e $game_dir/$d ]] && ln -s "$game_dir/$d" "$dir/game/$d"
    done
    for e in "$game_dir"/Data/*; do
        ln -s "$e" "$dir/game/Data/$(basename "$e")"
    done
    cp -r "$game_dir/User" "$dir/game/"
}

# One run of a moment: a game folder of its own with its own option file.
run() {
    local name=$1 count=$2 dir=$work/$1
    game_folder "$dir"
    rm -f "$dir/game/Data/option.dat"
    cp "$work/moments/$name.option.dat" "$dir/game/Data/option.dat"
    if ! XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
        "$dir/game/kelvoria" --headless --frame-ms 20 --frames "$count" \
        --open "$work/moments/$name.kvd" --audio-wav "$work/$name.wav" >"$dir/out.log" 2>&1; then
        cat "$dir/out.log"
        echo "run $name failed"
        return 1
    fi
}

# The movie run: a new game (its world sounds come up within a few frames),
# a recording started through the capture window with a scripted file
# choice, then ended. The plug-in is loaded from the game folder's own copy
# (the registration program finds the plug-in from its own real path, so it
# is copied, not linked).
run_movie() {
    local dir=$work/movie
    game_folder "$dir"
    cp "$game_dir/frametap.ax" "$game_dir/libkvcapture.so" "$dir/game/"
    rm -f "$dir/game/Data/frametap.rgf"
    cp "$game_dir/Data/frametap.rgf" "$dir/game/Data/"
    cat >"$dir/script.txt" <<EOF
wait 20
command 165
wait 2
command 736
wait 2
file $dir/movie.avi
command 1294
wait $movie_frames
answer yes
key down Escape
key up Escape
wait $movie_after_frames
quit
EOF
    if ! XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
        "$dir/game/kelvoria" --headless --frame-ms 20 --open "$game_dir/Data/NEWGAME/NEWGAME02.kvd" \
        --script "$dir/script.txt" --audio-wav "$work/movie.wav" >"$dir/out.log" 2>&1; then
        cat "$dir/out.log"
        echo "run movie failed"
        return 1
    fi
    cp "$dir/movie.avi" "$work/movie.avi"
}

# Side by side: each run is fixed-frame, so its sound does not depend on the
# others sharing the machine.
pids=()
for name in month_tune month_tune_play_list month_tune_no_effects fireworks fireworks_no_effects \
    school_noon school_saturday evening; do
    run "$name" "$frames" &
    pids+=($!)
done
run rain "$rain_frames" &
pids+=($!)
for name in crossing no_crossing; do
    run "$name" "$crossing_frames" &
    pids+=($!)
done
run platform "$platform_frames" &
pids+=($!)
for name in ship no_ship; do
    run "$name" "$ship_frames" &
    pids+=($!)
done
run_movie &
pids+=($!)
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
((status == 0)) || exit 1
python3 "$here/SoundMoments.py" "$work" "$here/../../data/sound/generators.txt" "$frames" "$rain_frames" \
    "$crossing_frames" "$platform_frames" "$work/moments" "$ship_frames" "$movie_frames" "$movie_after_frames"
