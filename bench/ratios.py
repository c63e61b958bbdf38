#!/usr/bin/env python3
"""Prints each benchmark beside its baseline from one run's JSON output, with the target.

    build/bench/cellblock_bench --benchmark_format=json --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true > bench.json
    python3 bench/ratios.py bench.json
"""
import json
import statistics
import sys

PAIRS = [
    ("tick_pass/10000", "virtual_call_baseline/10000", 1.5),
    ("routine_resume/10000", "state_machine_baseline/10000", 2.0),
    ("delayed_calls/10000", "priority_queue_baseline/10000", 1.5),
    ("scene_load/2000", "json_parse/2000", None),
    ("physics_step/500", "bullet_step/500", 1.2),
    ("nav_path/level", "detour_path/level", 1.1),
    ("prefs_commit_disk_full", "prefs_write_baseline", 3.0),
    ("guide_arrows/refresh", "detour_path/level", None),
    ("fighters/tick/50", "empty_frame", None),
    ("vehicles/drive/20", "empty_frame", None),
]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") == "aggregate":
            continue
        name = run["run_name"] if "run_name" in run else run["name"]
        times.setdefault(name.split("/repeats")[0].replace("/min_time", ""), []).append(run["real_time"])
    for name, baseline, target in PAIRS:
        if name not in times or baseline not in times:
            continue
        ratio = statistics.median(times[name]) / statistics.median(times[baseline])
        verdict = "" if target is None else ("  ok" if ratio <= target else "  OVER TARGET") + f" (target {target})"
        print(f"{name:28} / {baseline:30} = {ratio:6.2f}{verdict}")
    shown = set()
    for run in runs:
        if "allocs_per_frame" in run and run.get("run_type") != "aggregate" and run["name"] not in shown:
            shown.add(run["name"])
            print(f"{run['name']:28} allocs_per_frame = {run['allocs_per_frame']:.3f}  (target 0)")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench.json")
