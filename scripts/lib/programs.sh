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
