#!/usr/bin/env bash
# A start whose DISPLAY names no X server (a stale variable from a closed
# session) falls back to a headless game and ends cleanly: exit 0, which in
# the sanitizer build also means no leak was reported at exit. The display
# libraries keep a block of their own when the connection fails; that is the
# system's, not the game's.
set -uo pipefail
game_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=GameCopy.sh
source "$(dirname "$0")/GameCopy.sh"
make_game "$work/game"

# A display number that no server on this machine holds.
display=
for n in $(seq 91 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
[[ -n $display ]] || { echo "no free display number"; exit 1; }

dir=$work/game
DISPLAY=$display SDL_VIDEODRIVER= XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config HOME=$dir \
    KELVORIA_PRODUCTS=$dir/no-products.ini timeout -s KILL 300 "$dir/kelvoria" --frames 3 >"$work/out.log" 2>&1
code=$?
cat "$work/out.log"
grep -qF "no display here; running headless" "$work/out.log" || { echo "FAIL: the run did not fall back to headless"; exit 1; }
[[ $code -eq 0 ]] || { echo "FAIL: the run ended with $code"; exit 1; }
echo "passed: a stale DISPLAY ($display) ran headless and ended with 0"
