#!/usr/bin/env bash
# Damaged install files met by the built program, run as a player would:
#  - a pipe where the game reads a file (--open, Sound.Dat, an ini file) is
#    refused at once and named in the log, and the run goes on or ends;
#  - a close signal ends a run at once, whatever pipes lie in the install;
#  - a start that fails (the vehicle catalogue is a pipe) ends with exit
#    code 1 and says why in one line, and nothing is saved;
#  - one table over files and damages: each damaged file is named in the log.
# Each run has a game folder of its own (the program, a tree of links to the
# install data with the damaged entry put in place of its link, a copy of the
# user folder) and a runtime folder of its own. The runs go side by side,
# each bounded, so a hang is a failure, not a stuck test.
set -uo pipefail
game_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
bound=300
# shellcheck source=GameCopy.sh
source "$(dirname "$0")/GameCopy.sh"

# start DIR ARGS...: starts the program in DIR in the background with a
# bound; its exit code goes to DIR/code, its log to DIR/out.log.
start() {
    local dir=$1
    shift
    (
        XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir KELVORIA_PRODUCTS=$dir/no-products.ini \
            timeout -s KILL "$bound" "$dir/kelvoria" --headless "$@" >"$dir/out.log" 2>&1
        echo $? >"$dir/code"
    ) &
}

# finished DIR: sets code to the exit code of the run in DIR (137: it did not
# end in time, a failure). Not in a subshell, so that the failure counts.
finished() {
    code=$(cat "$1/code")
    [[ $code -ne 137 ]] || fail "$1: the run did not end within ${bound} s"
}

# expect_named DIR TEXT WHAT: the log of the run in DIR holds TEXT.
expect_named() {
    grep -qF -- "$2" "$1/out.log" || {
        fail "$3: no log line names $2"
        sed 's/^/    /' "$1/out.log" | head -40
    }
}

fifo_paths=(Data/Sound.Dat Train/TrainDataE.ini Kelvoria.ini)
kinds=(removed empty half random folder fifo)
# Each row: the install path, then the damages whose log line names it.
table=(
    "Graphics/nowload/load01a.tga removed empty half random folder fifo"
    "Graphics/land/cloud01a.tga removed empty half random folder fifo"
    "Graphics/vehicle/tr_h01_p01.tga removed empty half random folder fifo"
    "Data/skinmesh.bin removed empty half random folder fifo"
    # The play list is read by the sound engine, which the runs that remove
    # the sound bank or put a folder or a pipe in its place never start.
    "Data/playlist.dat empty half random"
    "Train/User/MyTrain/TrainForm.dat removed empty half random folder fifo"
    "Train/TrainDataE.ini removed empty half folder fifo"
    "Model/santa/star.tga removed empty half random folder fifo"
    "Model/ufo/ufo.x removed empty half random folder fifo"
    "Model/crane/crane.tkx removed folder"
    "Train/V033/body.x removed folder"
    "Data/COASTLINE.DAT half"
    "Data/guidedata.dat half"
    "Data/itemdata.dat half"
    "Data/NEWGAME/NEWGAME01.kvd removed empty half random folder fifo"
    # The new-game list reads the folder's files: a folder of that name is
    # not one of them.
    "Data/NEWGAME/NEWGAME05.kvd empty half random fifo"
    "Data/Sound.Dat removed folder fifo"
    "Kelvoria.ini empty folder fifo"
)

# play_list FILE: a play list as an earlier run leaves it: its header and
# one record, a track switched on and playing.
play_list() {
    python3 - "$1" <<'PY'
import struct, sys
def name_area(title):
    text = title.encode("utf-16-le") + b"\0\0"
    return text + b"\0" * (-len(text) % 4)
title = "Kelvoria Play List Data File.".encode("utf-16-le")
header = struct.pack("<I", 212) + title + b"\0" * (64 - len(title)) + struct.pack("<IIII", 1, 1, 1, 0)
header += b"\0" * (212 - len(header))
name = name_area("Track")
record = struct.pack("<IIIIII", 56, 1, 1, 1, 1, len(name)) + b"\0" * 32 + name
open(sys.argv[1], "wb").write(header + record)
PY
}

# --- the runs, side by side ------------------------------------------------
g=$work/open-fifo
make_game "$g"
mkfifo "$g/pipe.kvd"
start "$g" --frames 5 --open "$g/pipe.kvd"

g=$work/fifos
make_game "$g"
for path in "${fifo_paths[@]}"; do damage "$g" "$path" fifo; done
start "$g" --frames 5

g=$work/catalogue-fifo
make_game "$g"
damage "$g" Train/TrainData.dat fifo
start "$g" --frames 5 --save "$g/game.kvd"

for kind in "${kinds[@]}"; do
    g=$work/table-$kind
    make_game "$g"
    # A settings file as an earlier run leaves it.
    printf '[WINDOW]\nPosX=0\nPosY=0\n' >"$g/Kelvoria.ini"
    play_list "$g/Data/playlist.dat"
    for row in "${table[@]}"; do
        read -r path damages <<<"$row"
        [[ " $damages " == *" $kind "* ]] && damage "$g" "$path" "$kind"
    done
    start "$g" --frames 30
done

# A close signal while pipes lie where files are read.
g=$work/sigterm
make_game "$g"
for path in "${fifo_paths[@]}"; do damage "$g" "$path" fifo; done
XDG_RUNTIME_DIR=$g/run XDG_CONFIG_HOME=$g/config HOME=$g KELVORIA_PRODUCTS=$g/no-products.ini \
    "$g/kelvoria" --headless --frames 100000000 >"$g/out.log" 2>&1 &
pid=$!
# The signal goes once the program has taken the close signals (its first
# log lines come after that).
for _ in $(seq $((bound * 10))); do
    [[ -s $g/out.log ]] && break
    sleep 0.1
done
kill -TERM "$pid"
for _ in $(seq $((bound * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "SIGTERM: the run did not end within ${bound} s"
fi
wait "$pid"
code=$?
[[ $code -eq 0 ]] || fail "SIGTERM: exit $code, not 0"
grep -q "close signal" "$g/out.log" || fail "SIGTERM: the signal was not taken as a close request"
wait

# --- what each run said ----------------------------------------------------
g=$work/open-fifo
finished "$g"
[[ $code -eq 1 ]] || fail "--open of a pipe: exit $code, not 1"
expect_named "$g" "pipe.kvd" "--open of a pipe"

g=$work/fifos
finished "$g"
[[ $code -eq 0 ]] || fail "pipes at ${fifo_paths[*]}: exit $code, not 0"
for path in "${fifo_paths[@]}"; do expect_named "$g" "$(basename "$path")" "a pipe at $path"; done

g=$work/catalogue-fifo
finished "$g"
[[ $code -eq 1 ]] || fail "TrainData.dat a pipe: exit $code, not 1"
[[ $(grep -c "the start failed" "$g/out.log") -eq 1 ]] || fail "TrainData.dat a pipe: no one line says why"
expect_named "$g" "TrainData.dat" "TrainData.dat a pipe"
[[ ! -e $g/game.kvd ]] || fail "TrainData.dat a pipe: a game was saved"

for kind in "${kinds[@]}"; do
    g=$work/table-$kind
    finished "$g"
    [[ $code -eq 0 ]] || fail "table $kind: exit $code, not 0"
    for row in "${table[@]}"; do
        read -r path damages <<<"$row"
        [[ " $damages " == *" $kind "* ]] || continue
        expect_named "$g" "$(basename "$path")" "$path $kind"
    done
done

if [[ $failures -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "damaged install files: refused at once, named, and a failed start ends with exit 1"
