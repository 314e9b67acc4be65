#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads Google Benchmark JSON output and prints each Kestrova/Pixman pair with its time ratios.

Uses the median aggregate when the run had repetitions, otherwise the single run."""
import json
import sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate":
        if b.get("aggregate_name") != "median":
            continue
        runs[b["run_name"]] = b
    else:
        runs.setdefault(b["name"], b)

print("| Operation | Size | Kestrova wall / CPU (µs) | pixman wall / CPU (µs) | ratio wall | ratio CPU |")
print("|---|---|---|---|---|---|")
for name, ours in runs.items():
    if not name.startswith("Kestrova_"):
        continue
    peer = runs.get("Pixman_" + name[len("Kestrova_"):])
    if not peer:
        continue
    op, size = name[len("Kestrova_"):].rsplit("_", 1)
    print(f"| {op} | {size} | {ours['real_time']:.1f} / {ours['cpu_time']:.1f} | "
          f"{peer['real_time']:.1f} / {peer['cpu_time']:.1f} | "
          f"{ours['real_time'] / peer['real_time']:.2f} | {ours['cpu_time'] / peer['cpu_time']:.2f} |")
print()
for name, run in runs.items():
    if name.startswith("Memcpy_"):
        print(f"- {name}: {run['real_time']:.1f} µs wall, {run['cpu_time']:.1f} µs CPU, "
              f"{run['bytes_per_second'] / 1e9:.1f} GB/s (copy bytes per CPU second)")
