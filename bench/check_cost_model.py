#!/usr/bin/env python3
"""The class cost model against whole ranges: each check range of the class (BM_whole_range of
bench_range_cost) searched whole on one thread, as a single-thread run searches it, its processor
seconds beside the model's estimate. Each range is a process of its own, JOBS at a time, REPS runs
each, one round of all the ranges after another (the least is taken: on a shared machine other
processes only ever add time). Run in a directory that holds the class's full list:
  bench/check_cost_model.py build/release D [JOBS [REPS]]
Prints a Markdown table and the largest error; exits 1 when some range is off by more than 15 %."""
import json
import os
import statistics
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

build, digits = sys.argv[1], int(sys.argv[2])
jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 1
bench = os.path.join(build, "bench", "bench_range_cost")
name = "BM_whole_range" + ("" if digits == 15 else f"_d{digits}")


def runs(args):
    out = subprocess.run([bench, "--benchmark_format=json", *args], capture_output=True, text=True, check=True).stdout
    text = "".join(line for line in out.splitlines(True) if not line.startswith("Values of iqs"))
    return [b for b in json.loads(text)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


listed = subprocess.run([bench, "--benchmark_list_tests", f"--benchmark_filter=^{name}/"], capture_output=True,
                        text=True, check=True).stdout.split()
ranges = [int(t.split("/")[1]) for t in listed]
if not ranges:
    sys.exit(f"no check ranges for {digits} digits")


def check(a):
    r = runs([f"--benchmark_filter=^{name}/{a}/"])[0]
    return a, r["whole_s"], r["wall_s"], r["model_s"], r["pairs"]


# The runs of a range spread over the whole check (every range once, then every range again, ...),
# so that the least of them is not taken in one burst of another process's load.
best = {}
with ThreadPoolExecutor(jobs) as pool:
    for _ in range(reps):
        for a, whole, wall, model, pairs in pool.map(check, ranges):
            old = best.get(a)
            best[a] = (a, min(whole, old[1]), min(wall, old[2]), model, pairs) if old else (a, whole, wall, model, pairs)
rows = [best[a] for a in ranges]
print("| range | pairs | whole range, processor (s) | ns a pair | wall (s) | model (s) | model / whole |")
print("|---|---|---|---|---|---|---|")
worst = 0.0
for a, whole, wall, model, pairs in rows:
    print(f"| {a:,} | {pairs:,.0f} | {whole:.4g} | {1e9 * whole / pairs:.0f} | {wall:.4g} | {model:.4g} | {model / whole:.3f} |")
    worst = max(worst, abs(model / whole - 1))
print(f"largest error {100 * worst:.1f} % over {len(rows)} ranges; load {os.getloadavg()[0]:.1f}")
sys.exit(1 if worst > 0.15 else 0)
