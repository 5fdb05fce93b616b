#!/usr/bin/env bash
# A headless run of the program sent SIGTERM closes in order: exit 0, which
# in the sanitizer build also means no leak was found at exit. The run uses a
# game folder of its own (the program beside links to the install data) and a
# runtime folder of its own, so it neither litters the build tree nor meets
# another running copy.
set -euo pipefail
game_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$work/config
export KELVORIA_PRODUCTS=$work/no-products.ini
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/game"
cp "$game_dir/kelvoria" "$work/game/"
# The program finds its capture library beside itself.
ln -s "$game_dir/libkvcapture.so" "$work/game/libkvcapture.so"
for d in Data Font Graphics Train; do ln -s "$game_dir/$d" "$work/game/$d"; done
cp -r "$game_dir/User" "$work/game/"
# What the run keeps is judged by the picture it writes: one an earlier run
# left in the install tree's user folder is not this run's.
rm -f "$work/game/User/Photo/headless.bmp"

"$work/game/kelvoria" --headless --frames 100000000 >"$work/out.log" 2>&1 &
pid=$!
# The signal is sent once the program has taken it (its handler is set at
# the start of main; a loaded machine can take seconds to get there), and
# two seconds later, while the world is being built.
caught() {
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((0x$mask >> 14) & 1))
}
for _ in $(seq 600); do
    caught && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
caught || { cat "$work/out.log"; echo "the program never took SIGTERM"; exit 1; }
sleep 2
kill -TERM "$pid"

# A signal that arrives while the world is still being built is kept until
# the title is up; the close must come within the bound all the same.
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    cat "$work/out.log"
    echo "the program did not close within 60 s of SIGTERM"
    exit 1
fi
set +e
wait "$pid"
code=$?
set -e
cat "$work/out.log"
if [[ $code -ne 0 ]]; then
    echo "the program ended with $code after SIGTERM"
    exit 1
fi
grep -q "close signal" "$work/out.log" || { echo "the signal was not taken as a close request"; exit 1; }
# Closed while the world was built, the run keeps no picture of the loading
# screen; closed once the world stood, it keeps the frame it showed last.
shot=$work/game/User/Photo/headless.bmp
if grep -q "closing while the world is built" "$work/out.log"; then
    [[ ! -e $shot ]] || { echo "closed while loading, yet the loading screen was kept"; exit 1; }
    grep -q "closed while the world was built; no picture was kept" "$work/out.log" ||
        { echo "closed while loading without saying that no picture was kept"; exit 1; }
else
    [[ -s $shot ]] || { echo "closed after loading, yet no picture was kept"; exit 1; }
fi
echo "closed in order after SIGTERM"
