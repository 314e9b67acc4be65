#!/usr/bin/env python3
"""Reads Google Benchmark JSON output and prints each Kestrova/Pixman pair with the time ratio."""
import json
import sys

runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") != "aggregate"}
print("| Operation | Size | Kestrova (µs) | pixman (µs) | Kestrova / pixman |")
print("|---|---|---|---|---|")
for name, ours in runs.items():
    if not name.startswith("Kestrova_"):
        continue
    peer = runs.get("Pixman_" + name[len("Kestrova_"):])
    if not peer:
        continue
    op, size = name[len("Kestrova_"):].rsplit("_", 1)
    print(f"| {op} | {size} | {ours['real_time']:.1f} | {peer['real_time']:.1f} | {ours['real_time'] / peer['real_time']:.2f} |")
for name, run in runs.items():
    if name.startswith("Memcpy_"):
        print(f"\n{name}: {run['real_time']:.1f} µs, {run['bytes_per_second'] / 1e9:.2f} GB/s")
