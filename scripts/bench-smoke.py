#!/usr/bin/env python3
"""Runs every benchmark once, to see that each runs, not how fast: scripts/bench-smoke.py
[--jobs N] [--timeout SECONDS] [--out FOLDER] [--filter REGEX] [PROGRAM...].

The programs are Google Benchmark programs, by default the sanitized tree's one program of all
benchmarks (build/bench/HalvaneBenchmarks, which the test command builds), whose sanitizers see
more than a timing does. Each benchmark (all the runs of one registered name, "BM_Copy/64" and
"BM_Copy/4096" together) runs in a process of its own, in a folder of its own that is its
temporary folder (TMPDIR) too, JOBS side by side (default: the processors this process may use),
with HALVANE_BENCH_SMOKE=1, which makes the benchmarks that fix their own iterations or time, or
take a large size, run once and small, and with the least time the benchmark library allows, which
is one iteration for every other.

A benchmark fails when it reports an error (SkipWithError), when its process crashes, exits
non-zero (a sanitizer's report, a leak at exit) or outlives the timeout (default 300 s), or when it
leaves no results. Each failure is named, the end of its log shown; the last line names them all
and the exit status is 1. Each benchmark's log and results are kept in the output folder (default
bench-smoke/ beside the first program), under its program's name, with the seconds each took in
seconds.txt, longest first.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# What the tests' programs run with (HALVANE_TEST_SANITIZER_ENVIRONMENT in cmake/Halvane.cmake):
# a leak at exit fails (but for what the libraries keep to the end: BenchLeakSuppressions.txt),
# and so does undefined behaviour.
SANITIZER_ENVIRONMENT = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:detect_odr_violation=2:check_initialization_order=1:"
                    "intercept_tls_get_addr=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    "LSAN_OPTIONS": "suppressions=" + os.path.join(TOP, "bench/main/BenchLeakSuppressions.txt"),
}
LOG_LINES = 20
# The process groups of the benchmarks running now, so that a run stopped from outside ends them.
running = set()
running_lock = threading.Lock()


def environment():
    env = dict(os.environ, HALVANE_BENCH_SMOKE="1")
    for name, value in SANITIZER_ENVIRONMENT.items():
        env.setdefault(name, value)
    return env


def families(names):
    """The registered names of the listed runs ("BM_Copy" of "BM_Copy/64"), in their order."""
    return list(dict.fromkeys(name.partition("/")[0] for name in names if name.strip()))


def listed(program, env):
    """The program's benchmarks, or the reason it gave none."""
    try:
        done = subprocess.run([program, "--benchmark_list_tests=true"], env=env, capture_output=True,
                              text=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, f"cannot list its benchmarks ({e})"
    if done.returncode != 0:
        return None, f"cannot list its benchmarks (exit {done.returncode}): {done.stderr.strip()[-300:]}"
    found = families(done.stdout.splitlines())
    return (found, None) if found else (None, "lists no benchmarks")


def ended(returncode):
    if returncode < 0:
        try:
            return f"killed by {signal.Signals(-returncode).name}"
        except ValueError:
            return f"killed by signal {-returncode}"
    return f"exit {returncode}"


def results(path):
    """The runs in a benchmark's results, or None when there are none to read."""
    try:
        with open(path) as f:
            return json.load(f).get("benchmarks")
    except (OSError, ValueError, AttributeError):
        return None


def judge(program, family, returncode, timed_out, timeout, runs):
    """The failures of one benchmark's process: (name, why) each, named as "Program/BM_Name"."""
    label = f"{program}/{family}"
    failures = [(f"{program}/{run.get('name', family)}", run.get("error_message") or "error")
                for run in runs or [] if run.get("error_occurred")]
    if timed_out:
        failures.append((label, f"still running after {timeout:g} s"))
    elif returncode != 0:
        failures.append((label, ended(returncode)))
    elif not runs:
        failures.append((label, "no results"))
    return failures


def run_one(program, family, out, env, timeout):
    """Runs one benchmark's process; answers (label, seconds, failures, log path)."""
    name = os.path.basename(program)
    base = os.path.join(out, name, family)
    # Its own folder, to work in and as its temporary folder: some benchmarks make their input under
    # a fixed name there (the H.264 stream, the download's and the file stream's files), which two
    # side by side would write over each other.
    folder = base + ".d"
    os.makedirs(folder, exist_ok=True)
    json_path, log_path = base + ".json", base + ".log"
    if os.path.exists(json_path):
        os.remove(json_path)
    command = [program, f"--benchmark_filter=^{re.escape(family)}(/|$)", "--benchmark_min_time=0",
               "--benchmark_repetitions=1", f"--benchmark_out={json_path}", "--benchmark_out_format=json"]
    began = time.monotonic()
    timed_out = False
    with open(log_path, "w") as log:
        # A group of its own, so that a time-out ends the peers it started too; in this session, so
        # that the kernel shares the processors with the rest of the run as its nice level says.
        with running_lock:
            child = subprocess.Popen(command, cwd=folder, env=dict(env, TMPDIR=folder),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                     process_group=0)
            running.add(child.pid)
        try:
            child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        with running_lock:
            running.discard(child.pid)
    seconds = time.monotonic() - began
    failures = judge(name, family, child.returncode, timed_out, timeout, results(json_path))
    # What a benchmark that ran left there (a 1080p stream, say) is kept only when it failed.
    if not failures:
        shutil.rmtree(folder, ignore_errors=True)
    return f"{name}/{family}", seconds, failures, log_path


def stop(signum, _frame):
    """Ends the benchmarks running now with their peers, then this run."""
    with running_lock:
        for pid in running:
            try:
                os.killpg(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        os._exit(128 + signum)


def log_end(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()[-LOG_LINES:]
    except OSError:
        return []


def main(argv):
    parser = argparse.ArgumentParser(description="Runs every benchmark once.")
    parser.add_argument("programs", nargs="*", default=[os.path.join(TOP, "build/bench/HalvaneBenchmarks")])
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--out")
    parser.add_argument("--filter", default="",
                        help="only the benchmarks whose names this regular expression finds")
    args = parser.parse_args(argv)
    programs = [os.path.abspath(p) for p in args.programs]
    out = os.path.abspath(args.out or os.path.join(os.path.dirname(programs[0]), "bench-smoke"))
    os.makedirs(out, exist_ok=True)
    env = environment()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, stop)
    began = time.monotonic()
    failures, work = [], []
    for program in programs:
        found, why = listed(program, env)
        if why:
            failures.append((os.path.basename(program), why))
            print(f"bench-smoke: {os.path.basename(program)}: FAILED: {why}")
            continue
        work += [(program, family) for family in found if re.search(args.filter, family)]
    timings = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        pending = [pool.submit(run_one, program, family, out, env, args.timeout) for program, family in work]
        for future in concurrent.futures.as_completed(pending):
            label, seconds, failed, log_path = future.result()
            timings.append((seconds, label))
            for name, why in failed:
                print(f"bench-smoke: {name}: FAILED: {why}")
            said = log_end(log_path) if failed else []
            if said:
                print(f"  the end of its log ({log_path}):")
                for line in said:
                    print(f"    {line}")
            sys.stdout.flush()
            failures += failed
    with open(os.path.join(out, "seconds.txt"), "w") as f:
        for seconds, label in sorted(timings, reverse=True):
            f.write(f"{seconds:8.1f} {label}\n")
    print(f"bench-smoke: {len(work)} benchmarks ran once in {time.monotonic() - began:.0f} s, "
          f"{max(1, args.jobs)} side by side; {len(failures)} failed"
          + (": " + ", ".join(name for name, _ in failures) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
