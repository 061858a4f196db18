#!/usr/bin/env python3
"""The cost of a whole class from bench_range_cost's measurements: per sample range its cost per
pair, window sieve (both paths) and the scan's pass over the window; between consecutive sample
ranges the estimated pairs of the span (BM_span_pairs). Each span costs its pairs times the mean
of its two ends' cost per pair, plus its ranges times the mean of their per-range cost; the spans
are summed by range decade, before (with sieve_window, the trial-division sieve) and after (with
the fast path's sieve_window_fast).
It also prints the cost model a * pairs + b of search/range_cost.cpp: a per span between sample
ranges, b the median per-range cost.
  bench/class_cost.py SPANS.json COST.json...      (bench_range_cost --benchmark_format=json)"""
import json
import statistics
import sys

YEAR = 365.25 * 86400


def runs(path):
    with open(path) as f:  # the list loader's console line comes out among the JSON
        text = "".join(line for line in f if not line.startswith("Values of iqs"))
    return [b for b in json.loads(text)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def main():
    spans = {}
    for b in runs(sys.argv[1]):
        first, nxt = (int(x) for x in b["name"].split("/")[1:3])
        spans[first] = (nxt, b["span_pairs"])
    samples = {}
    for path in sys.argv[2:]:
        for b in runs(path):
            samples[int(b["name"].split("/")[1])] = b
            b.setdefault("sieve_plain_ms", 0.0)
    order = sorted(samples)
    last = order[-1]

    def decade(a):
        return 0 if a == 0 else len(str(a))

    table = {}  # decade -> [ranges, pairs, scan s, sieve before s, sieve after s]
    def add(d, ranges, pairs, scan, before, after):
        row = table.setdefault(d, [0, 0.0, 0.0, 0.0, 0.0])
        for i, v in enumerate((ranges, pairs, scan, before, after)):
            row[i] += v

    for i, a in enumerate(order):
        s = samples[a]
        if a == last:  # the last range alone
            add(decade(a), 1, s["pairs"], s["ns_pair"] * 1e-9 * s["pairs"] + s["pass_ms"] * 1e-3,
                s["sieve_plain_ms"] * 1e-3, s["sieve_fast_ms"] * 1e-3)
            continue
        nxt, pairs = spans[a]
        assert nxt == order[i + 1], (a, nxt)
        t = samples[nxt]
        ranges = nxt - a
        ns = (s["ns_pair"] + t["ns_pair"]) / 2
        pass_s = (s["pass_ms"] + t["pass_ms"]) / 2e3
        add(decade(a), ranges, pairs, ns * 1e-9 * pairs + pass_s * ranges,
            ranges * (s["sieve_plain_ms"] + t["sieve_plain_ms"]) / 2e3,
            ranges * (s["sieve_fast_ms"] + t["sieve_fast_ms"]) / 2e3)

    tot = [sum(r[i] for r in table.values()) for i in range(5)]
    before_total = tot[2] + tot[3]
    after_total = tot[2] + tot[4]
    print("| ranges | count | pairs | scan (years) | sieve before | sieve after | before (years) | after (years) | share after |")
    print("|---|---|---|---|---|---|---|---|---|")
    names = {0: "0"}
    for d in sorted(table):
        r = table[d]
        name = names.get(d, f"{10**(d-1):,} – {min(10**d - 1, last):,}")
        print(f"| {name} | {r[0]:,} | {r[1]:.4g} | {r[2]/YEAR:.3f} | {r[3]/YEAR:.3f} | {r[4]/YEAR:.4f} | "
              f"{(r[2]+r[3])/YEAR:.3f} | {(r[2]+r[4])/YEAR:.3f} | {100*(r[2]+r[4])/after_total:.1f} % |")
    print(f"| class | {tot[0]:,} | {tot[1]:.4g} | {tot[2]/YEAR:.3f} | {tot[3]/YEAR:.3f} | {tot[4]/YEAR:.4f} | "
          f"{before_total/YEAR:.3f} | {after_total/YEAR:.3f} | 100 % |")
    print(f"before / after: {before_total/after_total:.3f}")

    # The model: a per span between sample ranges (the mean of its ends' cost per pair, as in the
    # integral), b the median per-range cost (window sieve and the scan's pass).
    b = statistics.median(samples[a]["sieve_fast_ms"] / 1e3 + samples[a]["pass_ms"] / 1e3 for a in order)
    pieces = []
    model_total = b * tot[0]
    for i, a in enumerate(order):
        if a == last:
            ns = samples[a]["ns_pair"]
            model_total += ns * 1e-9 * samples[a]["pairs"]
        else:
            ns = (samples[a]["ns_pair"] + samples[order[i + 1]]["ns_pair"]) / 2
            model_total += ns * 1e-9 * spans[a][1]
        pieces.append(f"{{{a}, {ns * 1e-9:.3e}}}")
    print(f"model: b = {b*1e3:.2f} ms; class {model_total/YEAR:.3f} years (integral {after_total/YEAR:.3f})")
    print("constexpr CostPiece pieces[] = {  // fifteen_digit_pieces, sixteen_digit_pieces, ...")
    for i in range(0, len(pieces), 4):
        print("    " + ", ".join(pieces[i:i + 4]) + ",")
    print("};")
    print(f"seconds_per_range = {b:.4f}")
    print("| range | pairs | ns per pair | sieve plain (ms) | sieve fast (ms) | pass (ms) | range, fast path (s) |")
    print("|---|---|---|---|---|---|---|")
    for a in order:
        s = samples[a]
        print(f"| {a:,} | {s['pairs']:,.0f} | {s['ns_pair']:.0f} | {s['sieve_plain_ms']:.0f} | {s['sieve_fast_ms']:.1f} | "
              f"{s['pass_ms']:.2f} | {s['range_s']:.4g} |")


main()
