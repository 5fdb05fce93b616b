#!/usr/bin/env bash
# How long a close signal sent while the world is built takes to end the
# program: headless runs of the built program each get SIGTERM a chosen time
# after they took the close signals, and the seconds from the signal to the
# program's end are printed, with the exit code.
# "when" says whether the signal came while the world was built (loading)
# or after (title: the world stood before the signal).
# Usage: scripts/close-during-loading.sh <folder of the program> [runs] [delays in s...]
#   e.g. scripts/close-during-loading.sh build/release/game 3 0.5 1 2 3
set -uo pipefail
game_dir=$(cd "$1" && pwd)
runs=${2:-3}
shift 2 2>/dev/null || shift $#
delays=("$@")
[[ ${#delays[@]} -gt 0 ]] || delays=(0.5 1 2 3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../tests/app/GameCopy.sh
source "$(dirname "$0")/../tests/app/GameCopy.sh"

# Whether the process has its SIGTERM handler in place.
caught() {
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((0x$mask >> 14) & 1))
}

printf '%-8s %-4s %-10s %-5s %s\n' delay run seconds exit when
for delay in "${delays[@]}"; do
    for run in $(seq "$runs"); do
        g=$work/g-$delay-$run
        make_game "$g"
        XDG_RUNTIME_DIR=$g/run XDG_CONFIG_HOME=$g/config HOME=$g KELVORIA_PRODUCTS=$g/no-products.ini \
            "$g/kelvoria" --headless --frames 100000000 >"$g/out.log" 2>&1 &
        pid=$!
        until caught "$pid"; do sleep 0.01; done
        sleep "$delay"
        sent=$(date +%s.%N)
        kill -TERM "$pid"
        wait "$pid"
        code=$?
        ended=$(date +%s.%N)
        when=title
        grep -q "closing while the world is built" "$g/out.log" && when=loading
        printf '%-8s %-4s %-10.3f %-5s %s\n' "$delay" "$run" "$(echo "$ended - $sent" | bc)" "$code" "$when"
        rm -rf "$g"
    done
done
