#!/usr/bin/env python3
"""Prints, for each benchmark pair of Google Benchmark JSON results, both times and their ratio.

In every benchmark program each benchmark of ours is registered before its reference. Most
programs alternate, one of ours and its reference; where several of ours share one reference
(each against memcpy of the same bytes, say), or one of ours has two, the reference says so by
its name ("Reference", "Alone", "Memcpy" or "Strtod" in it): every benchmark of ours since the
last reference pairs with it, and a reference right after another pairs with the same ones. A
benchmark whose next one is no reference by name has its next one as its reference. A benchmark
with arguments ("BM_X/1024") pairs with the reference run of the same arguments; one without a
reference shows its counters (a peak memory against its target, say). The
ratio is our time over the reference's (below 1: faster than the reference); speed is its
inverse. Real (wall or manual) time is compared, which is what every pair here measures. Runs
with repetitions (--benchmark_repetitions) are compared by their medians, and runs interleaved at
random (--benchmark_enable_random_interleaving, so that a machine whose load drifts weighs on a
benchmark and its reference alike) pair as registered.

A benchmark that reported an error (SkipWithError), a pair that lacks a run of one side, or a
program without results fails the whole report: each is named in a line of its own, and the exit
status is 1, so that no failure drops out of the table unseen.
"""
import json
import re
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# What Google Benchmark puts in every run; the rest of a run's numbers are its own counters.
STANDARD_FIELDS = {"family_index", "per_family_instance_index", "repetitions", "repetition_index",
                   "threads", "iterations", "real_time", "cpu_time"}
REFERENCE_NAME = re.compile(r"Reference|Alone|Memcpy|Strtod")


def pairs(order):
    """The (ours, reference) pairs of benchmark names in their registered order, and the names
    of ours that no reference follows."""
    found, pending, last = [], [], []
    for i, name in enumerate(order):
        named = REFERENCE_NAME.search(name) is not None
        following = order[i + 1] if i + 1 < len(order) else None
        next_named = following is not None and REFERENCE_NAME.search(following) is not None
        if named and (pending or last):
            found += [(ours, name) for ours in (pending or last)]
            last, pending = (pending or last), []
        elif pending and not next_named:
            found += [(ours, name) for ours in pending]
            last, pending = pending, []
        else:
            pending.append(name)
    return found, pending


def runs_of(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    counters = {}
    errors = {}
    order = []
    medians = set()
    # Runs come in the order they ran, which --benchmark_enable_random_interleaving shuffles; the
    # pairs are made in the order the benchmarks were registered.
    listed = data.get("benchmarks", [])
    registered = sorted(listed, key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
    for b in registered if all("family_index" in b for b in listed) else listed:
        if b.get("error_occurred"):
            # Kept in the order, so that the pairs around it stay as registered.
            base = b.get("run_name", b["name"]).partition("/")[0]
            errors.setdefault(base, b.get("error_message") or "error")
            if base not in runs:
                runs[base] = {}
                order.append(base)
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
        counters.setdefault(base, {})[args] = {
            k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in STANDARD_FIELDS}
    return order, runs, counters, errors


def counters_text(ours, reference):
    """A pair's own counters beside the times (a peak memory, say); none for rates and sizes, which
    the times already tell."""
    shown = [f"{k} {v:.3g} vs {reference[k]:.3g}" for k, v in ours.items()
             if k in reference and k.endswith("_MB")]
    return ("; " + ", ".join(shown)) if shown else ""


def show(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


def report(program, order, runs, counters, errors):
    """Prints one program's pairs; answers the names of what failed in it."""
    failures = []
    print(f"{program}")
    found, alone = pairs(order)
    for ours, ref in found:
        erred = [name for name in (ours, ref) if name in errors]
        for name in erred:
            if f"{program}/{name}" not in failures:
                print(f"  {name}: FAILED: {errors[name]}")
                failures.append(f"{program}/{name}")
        if erred:
            continue
        for args, t in runs[ours].items():
            r = runs[ref].get(args)
            label = ours + (f"/{args}" if args else "")
            if r is None or r == 0:
                print(f"  {label}: {show(t)}, FAILED: no reference run {ref}/{args}")
                failures.append(f"{program}/{label}")
                continue
            own = counters_text(counters[ours][args], counters[ref].get(args, {}))
            print(f"  {label} {show(t)} vs {ref} {show(r)}: ratio {t / r:.2f} (speed {r / t:.2f})" + own)
    for name in alone:
        if name in errors:
            print(f"  {name}: FAILED: {errors[name]}")
            failures.append(f"{program}/{name}")
            continue
        for args, t in runs[name].items():
            label = name + (f"/{args}" if args else "")
            own = ", ".join(f"{k} {v:.3g}" for k, v in counters[name][args].items())
            print(f"  {label} {show(t)}, no reference after it" + (f": {own}" if own else ""))
    return failures


def main(paths):
    failures = []
    for path in paths:
        program = path.rsplit("/", 1)[-1].removesuffix(".json")
        try:
            results = runs_of(path + ("" if path.endswith(".json") else ".json"))
        except (OSError, ValueError) as e:
            print(f"{program}: FAILED: no results ({e})")
            failures.append(program)
            continue
        failures += report(program, *results)
    if failures:
        print("bench-ratios: failed: " + ", ".join(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
