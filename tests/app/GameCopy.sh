# Private copies of an installed game for runs of the built program, and the
# damages put into them. Sourced; needs $game_dir (the built program's
# folder, with the install data beside it).

# fail TEXT...: a failed expectation of a run, said and counted in $failures.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# make_game DIR: a private copy of the installed game in DIR.
make_game() {
    local dir=$1
    mkdir -p "$dir/run" "$dir/config"
    chmod 700 "$dir/run"
    ln "$game_dir/kelvoria" "$dir/kelvoria" 2>/dev/null || cp "$game_dir/kelvoria" "$dir/kelvoria"
    local entry
    for entry in "$game_dir"/*; do
        case $(basename "$entry") in
        kelvoria | User | Kelvoria.ini) ;;
        *) cp -as "$(realpath "$entry")" "$dir/$(basename "$entry")" ;;
        esac
    done
    cp -r "$game_dir/User" "$dir/"
}

# damage DIR PATH KIND: puts a damaged entry at the install path.
damage() {
    local target=$1/$2 kind=$3
    local size=0
    [[ -f $target ]] && size=$(stat -L -c %s "$target")
    # What the file held, for the damages that keep part of it.
    local before=$target.before
    [[ $kind == half && -f $target ]] && head -c $((size / 2)) "$target" >"$before"
    rm -rf "$target"
    case $kind in
    removed) ;;
    empty) : >"$target" ;;
    half) mv "$before" "$target" ;;
    random) head -c "$size" /dev/urandom >"$target" ;;
    folder) mkdir "$target" ;;
    fifo) mkfifo "$target" ;;
    esac
}
