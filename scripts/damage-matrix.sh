#!/usr/bin/env bash
# The damaged-file matrix: start-up files of the install (one of each kind the
# game reads, or a list of its own), each removed, emptied, cut to half,
# replaced by random bytes, by a folder and by a pipe; one bounded run of the
# built program each. A settings file as an earlier run leaves it is put in
# place first, so that it can be damaged too.
#
#   scripts/damage-matrix.sh GAME_DIR [JOBS] [FRAMES]
#
# GAME_DIR is the built program's folder with the install data beside it
# (build/release/game). Prints the counts per damage (runs, ended within the
# bound, exit codes, file named in the log) and leaves every run's row in
# GAME_DIR/../damage-matrix.txt: file|damage|exit code|named|seconds. A row
# whose file is not named lists in GAME_DIR/../damage-unnamed.txt.
set -uo pipefail
game_dir=$(realpath "$1")
jobs=${2:-4}
frames=${3:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(dirname "$game_dir")/damage-matrix.txt
unnamed=$(dirname "$game_dir")/damage-unnamed.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export game_dir frames work
source "$here/tests/app/GameCopy.sh"
export -f make_game damage

# One start-up file of each kind the game reads (each loader), unless a list
# of install paths is given in $MATRIX_FILES (one a line).
if [[ -n ${MATRIX_FILES:-} ]]; then
    cp "$MATRIX_FILES" "$work/files"
else
    cat >"$work/files" <<'LIST'
Data/COASTLINE.DAT
Data/Sound.Dat
Data/skinmesh.bin
Data/guidedata.dat
Data/itemdata.dat
Data/gtjpn.dll
Data/gtjpn.dat
Data/NEWGAME/NEWGAME01.kvd
Font/Arial.tga
Graphics/nowload/load01a.tga
Graphics/land/cloud01a.tga
Graphics/land/T0000.tga
Graphics/palette/p00s0w0t00.tga
Graphics/vehicle/tr_h01_p01.tga
Graphics/Structure/building/bl_h01_p03.tga
Model/ufo/ufo.x
Model/crane/crane.tkx
Model/santa/star.tga
Train/TrainData.dat
Train/TrainDataJ.ini
Train/TrainDataE.ini
Train/User/MyTrain/TrainForm.dat
Train/share/frame.x
Train/V033/body.x
Kelvoria.ini
LIST
fi
echo "$(wc -l <"$work/files") start-up files x 6 damages, $jobs runs at a time, $frames frames each"

one_run() {
    local path=$1 kind=$2
    local g
    g=$(mktemp -d "$work/run.XXXXXX")
    make_game "$g"
    printf '[WINDOW]\nPosX=0\nPosY=0\n' >"$g/Kelvoria.ini"
    damage "$g" "$path" "$kind"
    local start end code named=no
    start=$(date +%s.%N)
    XDG_RUNTIME_DIR=$g/run XDG_CONFIG_HOME=$g/config HOME=$g KELVORIA_PRODUCTS=$g/no-products.ini \
        timeout -s KILL 300 "$g/kelvoria" --headless --frames "$frames" >"$g/out.log" 2>&1
    code=$?
    end=$(date +%s.%N)
    grep -qiF -- "$(basename "$path")" "$g/out.log" && named=yes
    printf '%s|%s|%s|%s|%.1f\n' "$path" "$kind" "$code" "$named" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
    rm -rf "$g"
}
export -f one_run

for kind in removed empty half random folder fifo; do
    while read -r path; do printf '%s\0%s\0' "$path" "$kind"; done <"$work/files"
done | xargs -0 -n 2 -P "$jobs" bash -c 'one_run "$0" "$1"' >"$out"

awk -F'|' '$4 == "no"' "$out" | sort >"$unnamed"
echo "damage   runs  hung  exit0  exit1  other  named  unnamed"
for kind in removed empty half random folder fifo; do
    awk -F'|' -v k="$kind" '$2 == k {
        runs++; if ($3 == 137) hung++; else if ($3 == 0) e0++; else if ($3 == 1) e1++; else other++;
        if ($4 == "yes") named++; else un++ }
        END { printf "%-8s %5d %5d %6d %6d %6d %6d %8d\n", k, runs, hung, e0, e1, other, named, un }' "$out"
done
echo "rows: $out; unnamed: $unnamed"
