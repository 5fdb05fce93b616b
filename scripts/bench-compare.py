#!/usr/bin/env python3
"""Reads the JSON runs scripts/bench-compare.sh leaves in a folder
(PROGRAM.base.ROUND.json, PROGRAM.new.ROUND.json) and prints, for every
benchmark, the fastest CPU time of each build over its rounds (real time for
benchmarks that time real time or whose work runs elsewhere), the ratio
new/base, and the rate counters of the same runs (their best, the higher the
better). Benchmarks slower by more than the margin (default 10 %) are marked."""
import json
import pathlib
import sys

MARGIN = 1.10


def load(folder):
    # {(program, benchmark): {"base": [run, ...], "new": [...]}}
    found = {}
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        program, build = path.name.split(".")[:2]
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        for run in data.get("benchmarks", []):
            if run.get("run_type") == "aggregate" or run.get("error_occurred"):
                continue
            found.setdefault((program, run["name"]), {}).setdefault(build, []).append(run)
    return found


def rates(runs):
    # Counters that are rates: whatever is not a fixed field of a run.
    fixed = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
             "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
             "speed", "bytes_per_second", "items_per_second"}
    best = {}
    for run in runs:
        for key, value in run.items():
            if key in fixed or not isinstance(value, (int, float)):
                continue
            best[key] = max(best.get(key, value), value)
    return best


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    found = load(folder)
    print(f"{'benchmark':70} {'base':>12} {'new':>12} {'new/base':>9}")
    slower = []
    for (program, name), builds in sorted(found.items()):
        if "base" not in builds or "new" not in builds:
            print(f"{program + ' ' + name:70} only in {', '.join(builds)}")
            continue
        # The CPU time of the benchmark's thread, unless the benchmark times
        # real time (or its own, manual time) or its work runs elsewhere
        # (another thread or process).
        field = "cpu_time"
        if name.endswith(("/real_time", "/manual_time")) or any(
                run["cpu_time"] < 0.1 * run["real_time"] for run in builds["base"] + builds["new"]):
            field = "real_time"
        base = min(run[field] for run in builds["base"])
        new = min(run[field] for run in builds["new"])
        unit = builds["new"][0].get("time_unit", "ns")
        ratio = new / base if base > 0 else float("nan")
        mark = ("  SLOWER" if ratio > MARGIN else "") + ("  (real time)" if field == "real_time" else "")
        print(f"{program + ' ' + name:70} {base:10.3f}{unit:>2} {new:10.3f}{unit:>2} {ratio:9.3f}{mark}")
        base_rates, new_rates = rates(builds["base"]), rates(builds["new"])
        for key in sorted(new_rates):
            if key in base_rates and base_rates[key] > 0:
                print(f"{'    ' + key:70} {base_rates[key]:12.2f} {new_rates[key]:12.2f} "
                      f"{new_rates[key] / base_rates[key]:9.3f}")
        if ratio > MARGIN:
            slower.append(f"{program} {name} {ratio:.3f}")
    print(f"{len(found)} benchmarks; more than {round((MARGIN - 1) * 100)} % slower: {len(slower)}")
    for line in slower:
        print("  " + line)


if __name__ == "__main__":
    main()
