#!/usr/bin/env bash
# The game heard at its moments: saved games that stand a minute before a
# moment (written by the test SoundMomentSaves through the game's own load
# and save), each run headless for a few fixed 20 ms frames with its own
# option file, and the sound the run wrote measured by SoundMoments.py.
# The moments come in groups that share nothing but the saved games, so
# ctest plays the groups side by side:
#   hours    the month's tune and the fireworks, with and without effects and
#            with the play list on
#   weather  the rain, the school noon on a working day and on a Saturday,
#            the evening
#   trains   a level crossing with and without a train, a train leaving its
#            platform
#   ship     a bay with and without the container ship sailing
#   movie    a recording of a new game, measured for its silence
# Usage: SoundMoments.sh <folder of the program> <folder of the saved games>
#            <group> [frames of the group's runs...]
# (hours: the runs; weather: the hours' runs, the rain's; trains: the level
# crossing's, the platform's; ship: the runs; movie: recorded, after the
# recording). Without the saved games' folder's files, write them first:
#   KV_SOUND_MOMENTS_DIR=<folder> kelvoria_tests --gtest_filter='SoundMomentSaves.*'
set -euo pipefail
game_dir=$1
moments=$(cd "$2" && pwd)
group=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELVORIA_PRODUCTS=$work/no-products.ini

# A run's game folder: the program beside links to the install data, the
# user's folder copied.
game_folder() {
    local dir=$1
    mkdir -p "$dir/game/Data" "$dir/config"
    mkdir -m 700 "$dir/run"
    # A hard link where the file system allows one: the program finds its
    # data from its own path, which stays in the run's folder.
    ln "$game_dir/kelvoria" "$dir/game/" 2>/dev/null || cp "$game_dir/kelvoria" "$dir/game/"
    # The program finds its capture library beside itself.
    ln -s "$game_dir/libkvcapture.so" "$dir/game/libkvcapture.so"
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
    cp "$moments/$name.option.dat" "$dir/game/Data/option.dat"
    if ! XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
        "$dir/game/kelvoria" --headless --frame-ms 20 --frames "$count" \
        --open "$moments/$name.kvd" --audio-wav "$work/$name.wav" >"$dir/out.log" 2>&1; then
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
    local recorded=$1 after=$2 dir=$work/movie
    game_folder "$dir"
    cp --remove-destination "$game_dir/frametap.ax" "$game_dir/libkvcapture.so" "$dir/game/"
    rm -f "$dir/game/Data/frametap.rgf"
    cp "$game_dir/Data/frametap.rgf" "$dir/game/Data/"
    cat >"$dir/script.txt" <<SCRIPT
wait 20
command 165
wait 2
command 736
wait 2
file $dir/movie.avi
command 1294
wait $recorded
answer yes
key down Escape
key up Escape
wait $after
quit
SCRIPT
    if ! XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
        "$dir/game/kelvoria" --headless --frame-ms 20 --open "$game_dir/Data/NEWGAME/NEWGAME02.kvd" \
        --script "$dir/script.txt" --audio-wav "$work/movie.wav" >"$dir/out.log" 2>&1; then
        cat "$dir/out.log"
        echo "run movie failed"
        return 1
    fi
    cp "$dir/movie.avi" "$work/movie.avi"
}

# The group's runs and the frames each plays: NAME:FRAMES, or movie.
case $group in
hours)
    frames=${1:-60}
    runs=(month_tune:"$frames" month_tune_play_list:"$frames" month_tune_no_effects:"$frames"
        fireworks:"$frames" fireworks_no_effects:"$frames")
    measure=("$frames")
    ;;
weather)
    frames=${1:-60}
    # The rain's moment plays for longer: the rain is heard 4 s after it is
    # seen and swells for 3 s more.
    rain_frames=${2:-400}
    runs=(rain:"$rain_frames" school_noon:"$frames" school_saturday:"$frames" evening:"$frames")
    measure=("$frames" "$rain_frames")
    ;;
trains)
    # The train moments play until their events (the frames the saved
    # games' writer found) are over: the level crossing is released in frame
    # 140, the running wave is alone 60 frames after the train leaves its
    # platform.
    crossing_frames=${1:-150}
    platform_frames=${2:-100}
    runs=(crossing:"$crossing_frames" no_crossing:"$crossing_frames" platform:"$platform_frames")
    measure=("$crossing_frames" "$platform_frames")
    ;;
ship)
    # The ship moment plays until the departure horn (1.2 s) is over.
    ship_frames=${1:-90}
    runs=(ship:"$ship_frames" no_ship:"$ship_frames")
    measure=("$ship_frames")
    ;;
movie)
    # A new game's world sounds, then a recording of this many frames, ended
    # by Esc and "Yes", then this many frames more.
    movie_frames=${1:-15}
    movie_after_frames=${2:-10}
    runs=(movie)
    measure=("$movie_frames" "$movie_after_frames")
    ;;
*)
    echo "no group $group of sound moments"
    exit 2
    ;;
esac

# Side by side: each run is fixed-frame, so its sound does not depend on the
# others sharing the machine.
pids=()
for entry in "${runs[@]}"; do
    if [[ $entry == movie ]]; then
        run_movie "${measure[@]}" &
    else
        run "${entry%%:*}" "${entry##*:}" &
    fi
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
((status == 0)) || exit 1
python3 "$here/SoundMoments.py" "$group" "$work" "$here/../../data/sound/generators.txt" "$moments" "${measure[@]}"
