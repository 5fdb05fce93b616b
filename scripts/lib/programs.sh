# Sourced by the scripts that run several builds of the program side by side.
# TakePrograms ARGS...: the programs to run (the release build's when none is
# given), each checked to be a program; sets `programs` and `game_dir` (the
# install tree beside the first, which must hold the shipped new games).
TakePrograms() {
    local tree
    tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    programs=("$@")
    [ ${#programs[@]} -eq 0 ] && programs=("$tree/build/release/game/kelvoria")
    local p
    for p in "${programs[@]}"; do
        [ -x "$p" ] || { echo "not a program: $p" >&2; exit 2; }
    done
    game_dir=$(cd "$(dirname "${programs[0]}")" && pwd)
    [ -d "$game_dir/Data/NEWGAME" ] || { echo "no installed game beside ${programs[0]}" >&2; exit 2; }
}

# CopyPrograms DIR: a private copy of the installed game in DIR (the data
# linked, the user folder copied; tests/app/GameCopy.sh), with each program
# beside it as kelvoria-INDEX, so that no run writes into a build tree.
CopyPrograms() {
    local tree
    tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    source "$tree/tests/app/GameCopy.sh"
    make_game "$1"
    local i
    # A kelvoria-INDEX already beside the first program is linked into the
    # copy like any other entry: it is replaced, not written through.
    for i in "${!programs[@]}"; do cp --remove-destination "${programs[$i]}" "$1/kelvoria-$i"; done
}

# StartXvfb SIZE FILE: a private X server of SIZE (e.g. 1280x1024x24), which
# names its display in FILE once it takes connections; sets `xvfb_pid` and
# `display`. Returns 1, with no server left, when it does not start within
# 10 s.
StartXvfb() {
    rm -f "$2"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$2" >/dev/null 2>&1 &
    xvfb_pid=$!
    local waited
    for ((waited = 0; waited < 100; waited++)); do
        [ -s "$2" ] && break
        sleep 0.1
    done
    if [ ! -s "$2" ]; then
        kill "$xvfb_pid" 2>/dev/null
        xvfb_pid=
        return 1
    fi
    display=:$(head -n 1 "$2")
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
