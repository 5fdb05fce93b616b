#!/usr/bin/env bash
# Outputs the built program was asked for and could not write, run as a
# player would: each run ends with exit 1 and a line that names the file and
# the cause, and no cut file (nor a file of its own beside it) is left.
#  - an install with no user folder: the headless run's own picture and game;
#  - a full disk (the run's files limited with ulimit -f, as on a full disk):
#    a --screenshot, and an --audio-wav capture that outgrows it;
#  - a save into a read-only folder (a read-only mount when run as root, where
#    permissions do not stop writes; skipped, and said so, where neither
#    works);
#  - an --open file that is not there.
# Each run has a game folder of its own (GameCopy.sh) and runs in English.
set -uo pipefail
game_dir=$1
work=$(mktemp -d)
mounted=()
cleanup() {
    local m
    for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
bound=300
# shellcheck source=GameCopy.sh
source "$(dirname "$0")/GameCopy.sh"

# run DIR LIMIT_KB ARGS...: runs the program in DIR headless with its files
# limited to LIMIT_KB KiB (0: no limit); sets code, the log is DIR/out.log.
run() {
    local dir=$1 limit=$2
    shift 2
    (
        trap '' XFSZ
        [[ $limit -eq 0 ]] || ulimit -f "$limit"
        cd "$dir" || exit 99
        LANGUAGE= LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
            KELVORIA_PRODUCTS=$dir/no-products.ini timeout -s KILL "$bound" "$dir/kelvoria" --headless "$@" \
            >"$dir/out.log" 2>&1
    )
    code=$?
}

# expect DIR WHAT TEXT...: the run in DIR ended with 1 and its log holds each
# TEXT.
expect() {
    local dir=$1 what=$2 text
    shift 2
    [[ $code -eq 1 ]] || fail "$what: exit $code, not 1"
    for text in "$@"; do
        grep -qF -- "$text" "$dir/out.log" || fail "$what: no line says \"$text\""
    done
    [[ $failures -eq 0 ]] || sed 's/^/    /' "$dir/out.log" | tail -20
}

# no_leftovers WHAT FOLDER NAMES...: the folder holds nothing but NAMES.
no_leftovers() {
    local what=$1 folder=$2
    shift 2
    local left
    left=$(cd "$folder" && ls -A | grep -vxF -f <(printf '%s\n' "$@" .) || true)
    [[ -z $left ]] || fail "$what: left behind in $folder: $left"
}

# An install with no user folder: the headless run keeps neither its picture
# nor its game, and says so.
g=$work/no-user
make_game "$g"
rm -rf "$g/User"
run "$g" 0 --frames 3
expect "$g" "no user folder" "the last frame cannot be kept as headless.bmp: there is no user folder" \
    "the game cannot be kept as headless.kvd: there is no user folder"

# A screenshot larger than the disk allows (a picture of the window is some
# hundred KiB; the run's files may have 64).
g=$work/full-shot
make_game "$g"
mkdir "$g/out"
run "$g" 64 --frames 3 --open "$g/Data/NEWGAME/NEWGAME01.kvd" --screenshot "$g/out/shot.bmp"
expect "$g" "a screenshot on a full disk" "could not write $g/out/shot.bmp: there is no space left on the disk"
no_leftovers "a screenshot on a full disk" "$g/out"

# A sound capture that outgrows the disk: the capture of 30 frames of 100 ms
# is over 130 KiB; the run's files may have 96 (the run's own picture does
# not fit either, and is named too).
g=$work/full-wav
make_game "$g"
mkdir "$g/out"
run "$g" 96 --frames 30 --frame-ms 100 --open "$g/Data/NEWGAME/NEWGAME01.kvd" --audio-wav "$g/out/mix.wav"
expect "$g" "a sound capture on a full disk" \
    "the sound capture \"$g/out/mix.wav\": there is no space left on the disk"
no_leftovers "a sound capture on a full disk" "$g/out"

# An --open file that is not there.
g=$work/open-missing
make_game "$g"
run "$g" 0 --frames 3 --open "$g/none.kvd"
expect "$g" "--open of a missing file" "$g/none.kvd" "The file does not exist."

# A save into a read-only folder.
g=$work/save-readonly
make_game "$g"
mkdir "$g/locked"
readonly_folder=0
if [[ $(id -u) -eq 0 ]]; then
    if mount -t tmpfs -o ro,size=64k tmpfs "$g/locked" 2>/dev/null; then
        mounted+=("$g/locked")
        readonly_folder=1
    fi
else
    chmod 555 "$g/locked" && readonly_folder=1
fi
if [[ $readonly_folder -eq 1 ]]; then
    run "$g" 0 --frames 3 --save "$g/locked/game.kvd"
    expect "$g" "a save into a read-only folder" "$g/locked/game.kvd" "The folder to save into is read-only."
    no_leftovers "a save into a read-only folder" "$g/locked"
else
    echo "skipped: a save into a read-only folder (root, and no read-only mount can be made here)"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "outputs that cannot be written: exit 1, the file and the cause named, nothing cut left behind"
