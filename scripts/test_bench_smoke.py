"""bench-smoke.py: every benchmark runs once, and every way a benchmark can fail is named."""
import importlib.util
import io
import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from contextlib import redirect_stdout
from unittest import mock

_spec = importlib.util.spec_from_file_location(
    "bench_smoke", os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench-smoke.py"))
bench_smoke = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench_smoke)

# A stand-in for a Google Benchmark program: it lists the benchmarks of FAKE_PLAN, runs those its
# filter matches as the plan says, notes each name it ran in FAKE_RAN and writes the JSON results.
FAKE = r'''
import json, os, re, signal, subprocess, sys, time
plan = json.loads(os.environ["FAKE_PLAN"])
args = dict(a[2:].split("=", 1) for a in sys.argv[1:])
if "benchmark_list_tests" in args:
    if "unlisted" in plan.values():
        print("no benchmarks here", file=sys.stderr)
        sys.exit(1)
    print("\n".join(plan))
    sys.exit(0)
runs = []
for name, does in plan.items():
    if not re.search(args["benchmark_filter"], name):
        continue
    with open(os.environ["FAKE_RAN"], "a") as ran:
        ran.write(f"{name} {os.environ['TMPDIR']}\n")
    smoke = os.environ.get("HALVANE_BENCH_SMOKE") == "1" and args.get("benchmark_min_time") == "0"
    run = {"name": name, "run_type": "iteration", "iterations": 1, "real_time": 5, "time_unit": "ns"}
    if does == "error" or not smoke:
        why = "the peer did not start" if smoke else "not a smoke run"
        run.update(error_occurred=True, error_message=why)
    elif does == "crash":
        print("AddressSanitizer:DEADLYSIGNAL", flush=True)
        os.kill(os.getpid(), signal.SIGSEGV)
    elif does == "hang":
        helper = subprocess.Popen(["sleep", "60"])
        with open(os.environ["FAKE_HELPER"] + ".new", "w") as f:
            f.write(str(helper.pid))
        os.rename(os.environ["FAKE_HELPER"] + ".new", os.environ["FAKE_HELPER"])
        time.sleep(60)
    runs.append(run)
if "silent" not in plan.values():
    with open(args["benchmark_out"], "w") as f:
        json.dump({"context": {}, "benchmarks": runs}, f)
if "leak" in plan.values():
    print("ERROR: LeakSanitizer: detected memory leaks")
    sys.exit(23)
'''


class SmokeRunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.program = os.path.join(self.folder.name, "FakeBench")
        with open(self.program, "w") as f:
            f.write(f"#!{sys.executable}\n{FAKE}")
        os.chmod(self.program, stat.S_IRWXU)
        self.ran = os.path.join(self.folder.name, "ran")
        self.helper = os.path.join(self.folder.name, "helper")
        self.env = dict(FAKE_RAN=self.ran, FAKE_HELPER=self.helper)

    def smoke(self, plan, *flags):
        """The script's status and lines over a fake program that does what `plan` says."""
        out = io.StringIO()
        with mock.patch.dict(os.environ, self.env, FAKE_PLAN=json.dumps(plan)), redirect_stdout(out):
            status = bench_smoke.main(["--jobs", "3", "--out", os.path.join(self.folder.name, "out"),
                                       *flags, self.program])
        return status, out.getvalue().splitlines()

    def ran_folders(self):
        """The benchmarks that ran and their temporary folders."""
        with open(self.ran) as f:
            return dict(line.split(" ", 1) for line in f.read().splitlines())

    def test_every_benchmark_runs_once_in_smoke_mode(self):
        # BM_CopyRaw begins as BM_Copy's runs do, but is a benchmark of its own.
        plan = {"BM_Copy/64": "ok", "BM_Copy/4096": "ok", "BM_CopyRaw": "ok", "BM_Other": "ok"}
        status, lines = self.smoke(plan)
        self.assertEqual(status, 0, lines)
        ran = self.ran_folders()
        self.assertEqual(sorted(ran), sorted(plan))
        # Each process has a temporary folder of its own, where a fixed name is no clash.
        self.assertEqual(ran["BM_Copy/64"], ran["BM_Copy/4096"])
        self.assertEqual(len({ran["BM_Copy/64"], ran["BM_CopyRaw"], ran["BM_Other"]}), 3)
        self.assertRegex(lines[-1],
                         r"^bench-smoke: 3 benchmarks ran once in \d+ s, 3 side by side; 0 failed$")

    def test_each_failure_is_named_with_the_end_of_its_log(self):
        # Each plan is one program: how its process ends holds for all of its benchmarks.
        cases = [
            ("an error reported by one run of a benchmark",
             {"BM_Copy/64": "ok", "BM_Copy/4096": "error", "BM_Other": "ok"},
             ["bench-smoke: FakeBench/BM_Copy/4096: FAILED: the peer did not start"],
             "FakeBench/BM_Copy/4096", None),
            ("a crash",
             {"BM_Crashes": "crash"},
             ["bench-smoke: FakeBench/BM_Crashes: FAILED: killed by SIGSEGV"],
             "FakeBench/BM_Crashes", "AddressSanitizer:DEADLYSIGNAL"),
            ("a leak reported at exit, after results were written",
             {"BM_Leaks": "leak"},
             ["bench-smoke: FakeBench/BM_Leaks: FAILED: exit 23"],
             "FakeBench/BM_Leaks", "ERROR: LeakSanitizer: detected memory leaks"),
            ("no results written",
             {"BM_Silent": "silent"},
             ["bench-smoke: FakeBench/BM_Silent: FAILED: no results"],
             "FakeBench/BM_Silent", None),
            ("a program that lists nothing",
             {"BM_Any": "unlisted"},
             ["bench-smoke: FakeBench: FAILED: cannot list its benchmarks (exit 1): no benchmarks here"],
             "FakeBench", None),
        ]
        for what, plan, failed, named, logged in cases:
            with self.subTest(what):
                status, lines = self.smoke(plan)
                self.assertEqual(status, 1, lines)
                for line in failed:
                    self.assertIn(line, lines)
                self.assertTrue(lines[-1].endswith(f"; 1 failed: {named}"), lines)
                if logged:
                    self.assertIn(f"    {logged}", lines)

    def test_a_benchmark_past_the_timeout_is_ended_with_what_it_started(self):
        status, lines = self.smoke({"BM_Hangs": "hang", "BM_Fine": "ok"}, "--timeout", "2")
        self.assertEqual(status, 1, lines)
        self.assertIn("bench-smoke: FakeBench/BM_Hangs: FAILED: still running after 2 s", lines)
        self.assertTrue(lines[-1].endswith("; 1 failed: FakeBench/BM_Hangs"), lines)
        with open(self.helper) as f:
            helper = int(f.read())
        self.addCleanup(lambda: ended(helper, 0) or os.kill(helper, 9))
        self.assertTrue(ended(helper, 10), "the benchmark's helper outlived it")

    def test_a_run_stopped_from_outside_ends_its_benchmarks(self):
        env = dict(os.environ, **self.env, FAKE_PLAN=json.dumps({"BM_Hangs": "hang"}))
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench-smoke.py")
        run = subprocess.Popen([sys.executable, script, "--out", os.path.join(self.folder.name, "out"),
                                self.program], env=env, stdout=subprocess.DEVNULL)
        self.addCleanup(lambda: run.poll() is None and run.kill())
        deadline = time.monotonic() + 20
        while not os.path.exists(self.helper) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.helper) as f:
            helper = int(f.read())
        self.addCleanup(lambda: ended(helper, 0) or os.kill(helper, 9))
        run.terminate()
        self.assertEqual(run.wait(timeout=20), 128 + signal.SIGTERM)
        self.assertTrue(ended(helper, 10), "the benchmark's helper outlived the run")


def ended(pid, within):
    """Whether the process has ended within the seconds (a zombie not yet reaped counts)."""
    deadline = time.monotonic() + within
    while True:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except FileNotFoundError:
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
