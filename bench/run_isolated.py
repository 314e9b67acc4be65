#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every benchmark of a Google Benchmark binary in a process of its own and prints the pairs.

A benchmark that runs after another in the same process may pay for what that one left behind
(CPU state, caches, page mappings), so each one here starts clean. The two sides of a pair run back
to back, in both orders over the rounds, and each figure is the median CPU time over all rounds and
repetitions. Usage:

    bench/run_isolated.py BINARY [--rounds N] [--repetitions R] [--min-time S] [--filter REGEX]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys


def run_one(binary, name, repetitions, min_time):
    out = subprocess.run(
        [binary, f"--benchmark_filter=^{re.escape(name)}$", f"--benchmark_repetitions={repetitions}",
         f"--benchmark_min_time={min_time}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, timeout=600).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if any(b.get("error_occurred") for b in runs):
        return []
    return [(b["cpu_time"], b["real_time"]) for b in runs]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--min-time", default="0.2")
    parser.add_argument("--filter", default=".")
    args = parser.parse_args()

    names = subprocess.run([args.binary, "--benchmark_list_tests"], check=True, capture_output=True,
                           text=True).stdout.split()
    names = [n for n in names if re.search(args.filter, n)]
    # Pairs: Kestrova_X with Pixman_X, PixmanOverAfter_avx2 with PixmanOverAfter_sse2, Wayland_X with
    # X11Shm_X, and SkinLoad_X with SkinDecode_X.
    groups = []
    seen = set()
    for n in names:
        if n in seen:
            continue
        partner = None
        if n.startswith("Kestrova_"):
            partner = "Pixman_" + n[len("Kestrova_"):]
        elif n.startswith("PixmanOverAfter_avx2"):
            partner = n.replace("_avx2", "_sse2")
        elif n.startswith("Wayland_"):
            partner = "X11Shm_" + n[len("Wayland_"):]
        elif n.startswith("SkinLoad_"):
            partner = "SkinDecode_" + n[len("SkinLoad_"):]
        group = [n] + ([partner] if partner in names else [])
        seen.update(group)
        groups.append(group)

    load_before = os.getloadavg()
    samples = {n: [] for g in groups for n in g}
    for r in range(args.rounds):
        for group in groups:
            order = group if r % 2 == 0 else list(reversed(group))
            for n in order:
                samples[n].extend(run_one(args.binary, n, args.repetitions, args.min_time))
    load_after = os.getloadavg()

    def cpu(n):
        return statistics.median(s[0] for s in samples[n]) if samples.get(n) else float("nan")

    def wall(n):
        return statistics.median(s[1] for s in samples[n]) if samples.get(n) else float("nan")

    print(f"load average before {load_before[0]:.1f}, after {load_after[0]:.1f}; "
          f"{args.rounds} rounds x {args.repetitions} repetitions, min time {args.min_time} s, each in its own process")
    print()
    print("| Operation | Size | Kestrova CPU (µs) | pixman CPU (µs) | ratio CPU | ratio wall |")
    print("|---|---|---|---|---|---|")
    for group in groups:
        if not group[0].startswith("Kestrova_") or len(group) < 2:
            continue
        op, size = group[0][len("Kestrova_"):].rsplit("_", 1)
        print(f"| {op} | {size} | {cpu(group[0]):.1f} | {cpu(group[1]):.1f} | "
              f"{cpu(group[0]) / cpu(group[1]):.2f} | {wall(group[0]) / wall(group[1]):.2f} |")
    print()
    for n in sorted(samples):
        if n.startswith("Memcpy"):
            print(f"- {n}: {cpu(n):.1f} µs CPU")
    for n in sorted(samples):
        if n.startswith("PixmanOverAfter_avx2"):
            sse2 = n.replace("_avx2", "_sse2")
            print(f"- pixman OVER after an AVX2 row / after an SSE2 row ({n.rsplit('_', 1)[1]}): "
                  f"{cpu(n):.1f} / {cpu(sse2):.1f} µs CPU, ratio {cpu(n) / cpu(sse2):.3f}")
    for n in sorted(samples):
        if n.startswith("Wayland_") and "X11Shm_" + n[len("Wayland_"):] in samples:
            x11 = "X11Shm_" + n[len("Wayland_"):]
            print(f"- {n[len('Wayland_'):]}: Wayland / X11 MIT-SHM {cpu(n) / 1000:.2f} / {cpu(x11) / 1000:.2f} ms CPU "
                  f"(ratio {cpu(n) / cpu(x11):.2f}), {wall(n) / 1000:.2f} / {wall(x11) / 1000:.2f} ms wall")
    for n in sorted(samples):
        if n.startswith("SkinLoad_") and "SkinDecode_" + n[len("SkinLoad_"):] in samples:
            decode = "SkinDecode_" + n[len("SkinLoad_"):]
            print(f"- skin {n[len('SkinLoad_'):]}: load / decode of its pictures {cpu(n):.1f} / {cpu(decode):.1f} µs CPU "
                  f"(ratio {cpu(n) / cpu(decode):.2f}), {wall(n):.1f} / {wall(decode):.1f} µs wall")
    for size in sorted({n.rsplit("_", 1)[1] for n in samples}):
        blend = f"Kestrova_StretchDrawPNG1to1_{size}"
        limit = f"MemcpyBlend_{size}"
        if blend in samples and limit in samples:
            print(f"- 1:1 blend / memcpy of the same traffic ({size}): {cpu(blend) / cpu(limit):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
