#!/usr/bin/env bash
# The install folder runs from wherever it is copied: the program and its
# capture plug-in find their libraries beside themselves, not in the build
# folder they were linked in.
#
#   scripts/moved-install.sh [BUILD_DIR]
#
# BUILD_DIR (default build/release) holds the install folder "game". It is
# copied to a temporary folder (its programs and read-only folders linked,
# Data and User copied: a run writes there), and the copy is run in a mount
# namespace of its own where BUILD_DIR is hidden under an empty file system,
# so that nothing can come from the original place: the copy must start,
# open a shipped new game and save it, and record a movie through its own
# plug-in (the capture flow of tests/flows, whose checker reads the movie).
# Exit 0 when all of that passed, 77 when this machine cannot make a mount
# namespace (the check did not run), 1 otherwise.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/release}" && pwd)
[[ -x "$build/game/kelvoria" ]] || {
    echo "moved-install: no program in $build/game"
    exit 1
}
skipped=77
probe=$(mktemp -d)
if ! unshare -rm --propagation private sh -c 'mount -t tmpfs none "$1"' sh "$probe" 2>/dev/null; then
    rmdir "$probe"
    echo "moved-install: no folder can be hidden here (unshare -rm and a tmpfs mount): the check did not run"
    exit $skipped
fi
rmdir "$probe"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
game=$scratch/game
mkdir -p "$game" "$scratch/home"
chmod 700 "$scratch/home"
for entry in "$build/game"/*; do
    case $(basename "$entry") in
    Data | User) cp -r "$entry" "$game/" ;;
    *) cp -al "$entry" "$game/" 2>/dev/null || cp -r "$entry" "$game/" ;;
    esac
done
flow=$tree/tests/flows/capture_movie_still.txt
shipped=$(find "$game/Data/NEWGAME" -maxdepth 1 -name '*.kvd' | sort | head -n 1)
[[ -n $shipped ]] || {
    echo "moved-install: no shipped new game in $game/Data/NEWGAME"
    exit 1
}

# Runs the copied program with BUILD_DIR hidden; its output goes to LOG.
# run LOG SWITCHES...
run() {
    local log=$1
    shift
    (cd "$game" && HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/home XDG_CONFIG_HOME=$scratch/home/cfg \
        KELVORIA_PRODUCTS=$scratch/home/no-products.ini \
        unshare -rm --propagation private sh -c 'mount -t tmpfs none "$1" && shift && exec "$@"' \
        sh "$build" ./kelvoria "$@") >"$log" 2>&1
}

failed=0
if ! run "$scratch/open.log" --headless --open "$shipped" --frames 30 --save "$scratch/moved.kvd" ||
    ! grep -q "^kelvoria: opened " "$scratch/open.log" || [[ ! -s "$scratch/moved.kvd" ]]; then
    cat "$scratch/open.log"
    echo "moved-install: the moved program did not open and save $(basename "$shipped")"
    failed=1
fi
if ! run "$scratch/movie.log" --headless --script "$flow" ||
    ! PYTHONDONTWRITEBYTECODE=1 python3 "$tree/tests/flows/capture_movie_still.check.py" "$game"; then
    cat "$scratch/movie.log"
    echo "moved-install: the moved program did not record a movie with its own plug-in"
    failed=1
fi
if ((failed == 0)); then echo "moved-install: the copy of $build/game ran with $build hidden"; fi
exit $failed
