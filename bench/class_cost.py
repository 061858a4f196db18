#!/usr/bin/env python3
"""The cost of a whole class from bench_range_cost's measurements: per sample range its cost per
pair, window sieve (both paths) and the scan's pass over the window; between consecutive sample
ranges the estimated pairs of the span (BM_span_pairs); the pairs of the smallest iq are priced one
by one (BM_iq_cost), the samples and spans count the other iq's; the own iq's factor
(OwnIqFactor) is their share of each sample scanned with the full list over their cost alone.
Each span costs its pairs times the mean of its two ends' cost per pair, plus its ranges times
the mean of their per-range cost; the spans are summed by range decade, before (with sieve_window, the trial-division sieve) and after (with
the fast path's sieve_window_fast).
It also prints the cost model a * pairs + b of search/range_cost.cpp: a per span between sample
ranges, b the median per-range cost.
A sample measured in several of the files (the same benchmarks run again) counts with its least
cost.
  bench/class_cost.py SPANS.json COST.json...      (bench_range_cost --benchmark_format=json)"""
import json
import statistics
import sys

YEAR = 365.25 * 86400


def print_array(head, cells, per_line=4):
    """A C++ array of the given cells, per_line to a line, as search/range_cost.cpp holds it."""
    print(head)
    for i in range(0, len(cells), per_line):
        print("    " + ", ".join(cells[i:i + per_line]) + ",")
    print("};")


def print_pieces(head, pieces):
    """Pieces (first range, cell text) as a C++ array; a piece like the one before adds nothing."""
    kept = []
    for a, cell in pieces:
        if not kept or kept[-1][1] != cell:
            kept.append((a, cell))
    print_array(head, [f"{{{a}, {cell}}}" for a, cell in kept])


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
    own = {}  # iq -> its own cost per pair (ns), from BM_iq_cost
    fixed = []  # BM_range_fixed: the fixed cost of a range as a run pays it
    digits = 15
    for path in sys.argv[2:]:
        for b in runs(path):
            name = b["name"].split("/")
            # The same sample in several files (runs at different times): the least, since on a
            # shared machine other processes only ever add time.
            if name[0].startswith("BM_range_fixed"):
                fixed.append(b)
                continue
            if name[0].startswith("BM_iq_cost"):
                iq = int(name[1])
                halves = (b["low_half_ns"], b["high_half_ns"])
                if iq not in own or sum(halves) < sum(own[iq]):
                    own[iq] = halves
                continue
            if "_d" in name[0]:
                digits = int(name[0].rsplit("_d", 1)[1])
            b.setdefault("sieve_plain_ms", 0.0)
            a = int(name[1])
            if a in samples:
                old = samples[a]
                keys = ["ns_pair", "sieve_plain_ms", "sieve_fast_ms", "pass_ms"] + (["all_ns_pair"] if "all_ns_pair" in b and "all_ns_pair" in old else [])
                b = dict(b, **{k: min(b[k], old[k]) for k in keys})
                b["range_s"] = b["sieve_fast_ms"] / 1e3 + b["pass_ms"] / 1e3 + b["ns_pair"] * 1e-9 * b["pairs"]
            samples[a] = b
    order = sorted(samples)
    last = order[-1]
    n_floor, n_ceiling = 10 ** (digits - 1), 10 ** digits
    density = 1.0
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53):
        density *= 1 - 1 / p

    def own_pairs(iq, lo, hi):
        """The estimated pairs of iq in ranges lo ... hi, as estimated_iq_pairs counts them."""
        q0, q1 = max(1, lo * 10**6), hi * 10**6 + 10**6 - 1
        return max(0, min(q1, n_ceiling // iq) - max(q0, n_floor // iq + 1) + 1) * density

    def own_seconds(lo, hi):
        """As own_iq_seconds does: each own iq's pairs at its cost at their middle q."""
        total = 0.0
        for iq, (first, second) in own.items():
            lowest, highest = n_floor // iq + 1, n_ceiling // iq
            q0, q1 = max(max(1, lo * 10**6), lowest), min(hi * 10**6 + 10**6 - 1, highest)
            if q1 < q0:
                continue
            at = ((q0 + q1) / 2 - lowest) / (highest - lowest)
            total += max(0.0, first + (second - first) * (at - 0.25) / 0.5) * 1e-9 * own_pairs(iq, lo, hi)
        return total

    def piece_ns(s, t):
        """A span's cost per pair: the mean of its ends', but an end without pairs of the other iq
        (past the last range they meet) measures nothing, and the other end's holds."""
        if s["pairs"] == 0 or t["pairs"] == 0:
            return t["ns_pair"] if s["pairs"] == 0 else s["ns_pair"]
        return (s["ns_pair"] + t["ns_pair"]) / 2

    # The own iq's factor at each sample: their share of the sample scanned with the full list
    # (all_ns_pair) over their cost alone, where they are a quarter of it or more (below, their
    # share is the difference of two scans of about the same cost, and noise).
    def sample_factor(a):
        t = samples[a]
        if "all_ns_pair" not in t:
            return None
        together = t["all_ns_pair"] * 1e-9 * t["all_pairs"]
        alone = own_seconds(a, a)
        if together <= 0 or alone < 0.25 * together:
            return None
        return max(0.0, together - t["ns_pair"] * 1e-9 * t["pairs"]) / alone

    measured = {a: sample_factor(a) for a in order}

    def span_factor(i):
        """The factor from sample order[i] to the next: the mean of its ends' where both measured
        one, the one end's where one did, else the nearest sample's that did (1 without any)."""
        ends = [measured[order[j]] for j in (i, i + 1) if j < len(order) and measured[order[j]] is not None]
        if ends:
            return sum(ends) / len(ends)
        known = [j for j in range(len(order)) if measured[order[j]] is not None]
        return measured[order[min(known, key=lambda j: abs(j - i))]] if known else 1.0

    factors = [(order[i], span_factor(i)) for i in range(len(order))]

    def own_seconds_f(lo, hi):
        """own_seconds with the factor of each span between samples, as estimated_seconds prices them."""
        total = 0.0
        for i, (a, f) in enumerate(factors):
            top = factors[i + 1][0] - 1 if i + 1 < len(factors) else last
            l, h = max(lo, a), min(hi, top)
            if l <= h:
                total += f * own_seconds(l, h)
        return total

    def own_pair_count(lo, hi):
        return sum(own_pairs(iq, lo, hi) for iq in own)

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
        ns = piece_ns(s, t)
        pass_s = (s["pass_ms"] + t["pass_ms"]) / 2e3
        add(decade(a), ranges, pairs, ns * 1e-9 * pairs + pass_s * ranges,
            ranges * (s["sieve_plain_ms"] + t["sieve_plain_ms"]) / 2e3,
            ranges * (s["sieve_fast_ms"] + t["sieve_fast_ms"]) / 2e3)

    # The own iq, priced one by one, by decade of ranges.
    for d in list(table):
        lo = 0 if d == 0 else 10 ** (d - 1)
        hi = 0 if d == 0 else min(10**d - 1, last)
        table[d][1] += own_pair_count(lo, hi)
        table[d][2] += own_seconds_f(lo, hi)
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
    if fixed:  # a run's own fixed cost a range, less the pairs of its last ranges' own iq (the least run)
        f = min(fixed, key=lambda x: x["range_s"])
        a0 = int(f["first_range"])
        b = f["range_s"] - own_seconds_f(a0, a0 + 19) / 20
    pieces = []
    model_total = b * tot[0] + own_seconds_f(0, last)
    for i, a in enumerate(order):
        if a == last:
            ns = samples[a]["ns_pair"]
            model_total += ns * 1e-9 * samples[a]["pairs"]
        else:
            ns = piece_ns(samples[a], samples[order[i + 1]])
            model_total += ns * 1e-9 * spans[a][1]
        pieces.append((a, f"{ns * 1e-9:.3e}"))
    print(f"model: b = {b*1e3:.2f} ms; class {model_total/YEAR:.3f} years (integral {after_total/YEAR:.3f})")
    print_pieces("constexpr CostPiece pieces[] = {  // fifteen_digit_pieces, sixteen_digit_pieces, ...", pieces)
    # The same spans with every iq's pairs together, the own iq's at their cost: what a class
    # without a model of its own moves (app/work_estimate).
    whole = []
    for i, a in enumerate(order):
        hi = last if a == last else order[i + 1] - 1
        others = samples[a]["pairs"] if a == last else spans[a][1]
        ns = samples[a]["ns_pair"] if a == last else piece_ns(samples[a], samples[order[i + 1]])
        pairs = others + own_pair_count(a, hi)
        whole.append((a, f"{(ns * 1e-9 * others + own_seconds_f(a, hi)) / pairs if pairs else 0:.3e}"))
    print_pieces("constexpr CostPiece all_iq_pieces[] = {", whole)
    print(f"seconds_per_range = {b:.4f}")
    print_pieces("constexpr OwnIqFactor own_iq_factors[] = {", [(a, f"{f:.3f}") for a, f in factors])
    print("| sample | own iq alone (s) | own iq among the others (s) | factor |")
    print("|---|---|---|---|")
    for a in order:
        if measured[a] is not None:
            print(f"| {a:,} | {own_seconds(a, a):.4g} | {measured[a] * own_seconds(a, a):.4g} | {measured[a]:.3f} |")
    print_array("constexpr IqCost own_iqs[] = {",
                [f"{{{iq}, {a * 1e-9:.3e}, {b * 1e-9:.3e}}}" for iq, (a, b) in sorted(own.items())], 3)
    print("| range | pairs | ns per pair | sieve plain (ms) | sieve fast (ms) | pass (ms) | range, fast path (s) |")
    print("|---|---|---|---|---|---|---|")
    for a in order:
        s = samples[a]
        print(f"| {a:,} | {s['pairs']:,.0f} | {s['ns_pair']:.0f} | {s['sieve_plain_ms']:.0f} | {s['sieve_fast_ms']:.1f} | "
              f"{s['pass_ms']:.2f} | {s['range_s'] + own_seconds_f(a, a):.4g} |")


main()
