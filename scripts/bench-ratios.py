#!/usr/bin/env python3
"""Prints, for each benchmark pair of Google Benchmark JSON results, both times and their ratio.

In every benchmark program each benchmark of ours is registered right before its reference; a
benchmark with arguments ("BM_X/1024") pairs with the reference run of the same arguments. The
ratio is our time over the reference's (below 1: faster than the reference); speed is its
inverse. Real (wall or manual) time is compared, which is what every pair here measures. Runs
with repetitions (--benchmark_repetitions) are compared by their medians.
"""
import json
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def runs_of(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    order = []
    medians = set()
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        # With repetitions the median stands for a benchmark; without them its one run does.
        median = b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"
        if b.get("run_type", "iteration") != "iteration" and not median:
            continue
        name = b.get("run_name", b["name"]) if median else b["name"]
        base, _, args = name.partition("/")
        # "/manual_time" or "/real_time" says how a run was timed, not what it ran: a benchmark
        # timed by hand pairs with a reference timed by the clock.
        args = "/".join(a for a in args.split("/") if a and a not in ("manual_time", "real_time"))
        if base not in runs:
            runs[base] = {}
            order.append(base)
        if (base, args) in medians and not median:
            continue
        if median:
            medians.add((base, args))
        runs[base][args] = b["real_time"] * UNITS[b.get("time_unit", "ns")]
    return order, runs


def show(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


def main(paths):
    failed = False
    for path in paths:
        program = path.rsplit("/", 1)[-1].removesuffix(".json")
        try:
            order, runs = runs_of(path + ("" if path.endswith(".json") else ".json"))
        except (OSError, ValueError) as e:
            print(f"{program}: no results ({e})")
            failed = True
            continue
        print(f"{program}")
        for i in range(0, len(order) - 1, 2):
            ours, ref = order[i], order[i + 1]
            for args, t in runs[ours].items():
                r = runs[ref].get(args)
                label = ours + (f"/{args}" if args else "")
                if r is None or r == 0:
                    print(f"  {label}: {show(t)}, no reference run {ref}/{args}")
                    continue
                print(f"  {label} {show(t)} vs {ref} {show(r)}: ratio {t / r:.2f} (speed {r / t:.2f})")
        if len(order) % 2:
            print(f"  {order[-1]}: no reference after it")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
