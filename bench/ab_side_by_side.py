#!/usr/bin/env python3
"""Builds side by side on one range: every round starts each binary at once, single-threaded, on a
core of its own (the cores rotate from round to round, so no build keeps the better core), each in
a scratch directory beside DIR's iq list; prints each build's "Range took" per round, the medians,
each build's speed over the first's, and whether every run wrote the same cycles file. Run at once,
the builds share the machine's state, which on a shared VM moves by a fifth within minutes
(bench/ab_range_took.sh runs them one after the other on one core instead).
  bench/ab_side_by_side.py DIR DIGITS RANGE ROUNDS CORES NAME=BIN[:ARGS] ...
  bench/ab_side_by_side.py /data/d17 17 975189000 7 5,6 base=old/valdrin new=build/release/valdrin
  bench/ab_side_by_side.py /data/d15 15 9751890 5 2,3 base=old/valdrin avx2="build/release/valdrin:--kernels avx2"
"""
# the medians of "Range took" and each binary's ratio to the first.
import os, re, subprocess, sys, statistics, tempfile, shutil
d, digits, a, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cores = sys.argv[5].split(",")
bins = [x.split("=", 1) for x in sys.argv[6:]]
times = {n: [] for n, _ in bins}
lists = [f for f in os.listdir(d) if f.startswith("iqs_selk")]
outs = []
for r in range(rounds):
    procs = []
    for i, (n, command) in enumerate(bins):
        b, *extra = command.split(":")
        w = tempfile.mkdtemp(dir=d, prefix="ab_")
        for f in lists: os.symlink(os.path.join(os.path.abspath(d), f), os.path.join(w, f))
        core = cores[(i + r) % len(cores)]
        cmd = ["taskset", "-c", core, b, "--threads", "1", "--quiet"] + (extra[0].split() if extra else []) + (["--digits", digits] if digits != "15" else []) + [a, a]
        procs.append((n, w, subprocess.Popen(cmd, cwd=w, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)))
    for n, w, p in procs:
        out = p.communicate()[0]
        log = [f for f in os.listdir(w) if f.startswith("workdone")]
        t = float(re.search(r"Range took ([0-9.]+)", open(os.path.join(w, log[0])).read()).group(1))
        times[n].append(t)
        outs.append((n, r, open(os.path.join(w, [f for f in os.listdir(w) if f.startswith("output")][0])).read()))
        shutil.rmtree(w)
base = statistics.median(times[bins[0][0]])
same = len({o for _, _, o in outs}) == 1
for n, _ in bins:
    m = statistics.median(times[n])
    print(f"{a} {n}: runs {', '.join(f'{t:.2f}' for t in times[n])}; median {m:.3f} s; {base / m:.3f}x the first")
print(f"cycles files identical: {same}; load {os.getloadavg()[0]:.1f}")
