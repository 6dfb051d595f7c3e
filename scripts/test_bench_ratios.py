"""bench-ratios.py: which benchmark each one is compared with, and the lines it prints."""
import importlib.util
import io
import json
import os
import tempfile
import unittest
from contextlib import redirect_stdout

_spec = importlib.util.spec_from_file_location(
    "bench_ratios", os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench-ratios.py"))
bench_ratios = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench_ratios)


class PairsTest(unittest.TestCase):
    def test_pairs_by_order_and_by_reference_names(self):
        cases = [
            ("alternating, no names say reference",
             ["A", "ARaw", "B", "BPlain"], [("A", "ARaw"), ("B", "BPlain")], []),
            ("two of ours against one memcpy",
             ["WriteData", "Reassemble", "Memcpy_Reference"],
             [("WriteData", "Memcpy_Reference"), ("Reassemble", "Memcpy_Reference")], []),
            ("two of ours against the decoder alone, then a pair by order",
             ["Frames", "FramesEncrypted", "DecoderAlone", "Sound", "SoundRaw"],
             [("Frames", "DecoderAlone"), ("FramesEncrypted", "DecoderAlone"), ("Sound", "SoundRaw")], []),
            ("one of ours against two references",
             ["LoadPLY", "StrtodOverText", "LoadY3D", "MemcpyBytes", "MemcpyBytesIntoNewMemory"],
             [("LoadPLY", "StrtodOverText"), ("LoadY3D", "MemcpyBytes"),
              ("LoadY3D", "MemcpyBytesIntoNewMemory")], []),
            ("a reference by name between pairs by order",
             ["Submit", "ReferenceApply", "Read", "ReadNoneQueued", "Multiply", "GLMProduct"],
             [("Submit", "ReferenceApply"), ("Read", "ReadNoneQueued"), ("Multiply", "GLMProduct")], []),
            ("one alone", ["PeakMemory"], [], ["PeakMemory"]),
            ("an odd one at the end", ["A", "B", "C"], [("A", "B")], ["C"]),
        ]
        for what, order, want, alone in cases:
            with self.subTest(what):
                self.assertEqual(bench_ratios.pairs(order), (want, alone))


def run(name, real_time, **extra):
    return dict({"name": name, "run_type": "iteration", "real_time": real_time, "cpu_time": real_time,
                 "time_unit": "ns", "iterations": 10}, **extra)


class OutputTest(unittest.TestCase):
    def lines(self, benchmarks, status=0):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "SomeBench.json")
            with open(path, "w") as f:
                json.dump({"benchmarks": benchmarks}, f)
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(bench_ratios.main([path[:-5]]), status)
            return out.getvalue().splitlines()

    def test_a_failed_benchmark_or_a_missing_side_fails_the_report_naming_it(self):
        def failed(name):
            return dict(run(name, 0), error_occurred=True, error_message="not every tile was uploaded")
        cases = [
            ("ours reported an error: its pair is not shown, the next pair is",
             [failed("BM_Tiles"), run("BM_TilesReference", 100), run("BM_Small", 40), run("BM_SmallRaw", 20)],
             ["SomeBench", "  BM_Tiles: FAILED: not every tile was uploaded",
              "  BM_Small 40.0 ns vs BM_SmallRaw 20.0 ns: ratio 2.00 (speed 0.50)",
              "bench-ratios: failed: SomeBench/BM_Tiles"]),
            ("the reference reported an error",
             [run("BM_Copy", 100), failed("BM_Copy_Memcpy")],
             ["SomeBench", "  BM_Copy_Memcpy: FAILED: not every tile was uploaded",
              "bench-ratios: failed: SomeBench/BM_Copy_Memcpy"]),
            ("a reference without the run of the same arguments",
             [run("BM_Write/64", 200), run("BM_Write/4096", 900), run("BM_Memcpy_Reference/64", 50)],
             ["SomeBench", "  BM_Write/64 200.0 ns vs BM_Memcpy_Reference 50.0 ns: ratio 4.00 (speed 0.25)",
              "  BM_Write/4096: 900.0 ns, FAILED: no reference run BM_Memcpy_Reference/4096",
              "bench-ratios: failed: SomeBench/BM_Write/4096"]),
            ("one alone reported an error", [failed("BM_PeakMemory")],
             ["SomeBench", "  BM_PeakMemory: FAILED: not every tile was uploaded",
              "bench-ratios: failed: SomeBench/BM_PeakMemory"]),
        ]
        for what, benchmarks, want in cases:
            with self.subTest(what):
                self.assertEqual(self.lines(benchmarks, status=1), want)

    def test_a_program_without_results_fails_the_report(self):
        with tempfile.TemporaryDirectory() as folder:
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(bench_ratios.main([os.path.join(folder, "CrashedBench")]), 1)
            lines = out.getvalue().splitlines()
        self.assertTrue(lines[0].startswith("CrashedBench: FAILED: no results"), lines)
        self.assertEqual(lines[-1], "bench-ratios: failed: CrashedBench")

    def test_shared_reference_with_arguments(self):
        lines = self.lines([run("BM_Write/64", 200), run("BM_Write/4096", 900),
                            run("BM_Read/64", 100), run("BM_Read/4096", 400),
                            run("BM_Memcpy_Reference/64", 50), run("BM_Memcpy_Reference/4096", 300)])
        self.assertEqual(lines, [
            "SomeBench",
            "  BM_Write/64 200.0 ns vs BM_Memcpy_Reference 50.0 ns: ratio 4.00 (speed 0.25)",
            "  BM_Write/4096 900.0 ns vs BM_Memcpy_Reference 300.0 ns: ratio 3.00 (speed 0.33)",
            "  BM_Read/64 100.0 ns vs BM_Memcpy_Reference 50.0 ns: ratio 2.00 (speed 0.50)",
            "  BM_Read/4096 400.0 ns vs BM_Memcpy_Reference 300.0 ns: ratio 1.33 (speed 0.75)",
        ])

    def test_interleaved_repetitions_pair_as_registered_by_their_medians(self):
        def median(name, real_time, family, instance):
            return run(name, real_time, run_type="aggregate", aggregate_name="median", run_name=name,
                       family_index=family, per_family_instance_index=instance)
        # As --benchmark_enable_random_interleaving writes them: the references' runs first.
        lines = self.lines([median("BM_Copy_Memcpy/64", 50, 1, 0), median("BM_Small", 400, 2, 0),
                            median("BM_Copy/64", 60, 0, 0), median("BM_SmallRaw", 100, 3, 0),
                            median("BM_Copy/0", 45, 0, 1), median("BM_Copy_Memcpy/0", 45, 1, 1)])
        self.assertEqual(lines, [
            "SomeBench",
            "  BM_Copy/64 60.0 ns vs BM_Copy_Memcpy 50.0 ns: ratio 1.20 (speed 0.83)",
            "  BM_Copy/0 45.0 ns vs BM_Copy_Memcpy 45.0 ns: ratio 1.00 (speed 1.00)",
            "  BM_Small 400.0 ns vs BM_SmallRaw 100.0 ns: ratio 4.00 (speed 0.25)",
        ])

    def test_a_pair_shows_its_memory_counters_beside_the_times(self):
        lines = self.lines([run("BM_Write", 2e6, over_screen_MB=2.16, bytes=5e6),
                            run("BM_WholeFileReference", 1e6, over_screen_MB=36.7, bytes=5e6)])
        self.assertEqual(lines, [
            "SomeBench",
            "  BM_Write 2.000 ms vs BM_WholeFileReference 1.000 ms: ratio 2.00 (speed 0.50); "
            "over_screen_MB 2.16 vs 36.7",
        ])

    def test_a_benchmark_alone_shows_its_counters(self):
        lines = self.lines([run("BM_PeakMemory", 2e9, peak_MB=300.5, peak_over_surface=1.12)])
        self.assertEqual(lines, ["SomeBench",
                                 "  BM_PeakMemory 2.000 s, no reference after it: peak_MB 300, "
                                 "peak_over_surface 1.12"])


if __name__ == "__main__":
    unittest.main()
