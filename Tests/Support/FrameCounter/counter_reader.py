#!/usr/bin/python3
"""Reads the frame counter off an X display's screen, as often as it can, for a while.

    counter_reader.py --display :N [--seconds 30] [--find-seconds 60] [--pid PID] [--samples FILE]

It first finds the counter anywhere on the root window (a whole picture of the screen, taken
again until the counter shows or --find-seconds pass), then takes only the counter's rows, with
GetImage on the root, back to back for --seconds. The root's picture is what the screen shows,
whatever window draws it and however (OpenGL included).

It prints one JSON object: samples taken, unreadable samples, distinct numbers read, the first
and last number, where the counter stands (x, y, cell width), and the monotonic clock at the
first and last sample. With --pid, also that process's processor time (user and system, all its
threads) between the first and the last sample, over the time between them as "cores", its VmHWM
and VmRSS at the end (kB), and the busiest threads' cores by name. --samples writes "T NUMBER"
per sample ("T -" for an unreadable one). --server-pid adds those processes' cores together
as "server_cores".
Exit status 1 when the counter could not be found or nothing could be read.
"""

import argparse
import json
import os
import sys
import time

import numpy
from Xlib import X, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import counter_code  # noqa: E402


def picture(root, x, y, width, height):
    """Brightness of a rectangle of the root window, rows × columns."""
    reply = root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    pixels = numpy.frombuffer(reply.data, dtype=numpy.uint8).reshape(height, width, 4)
    return counter_code.brightness(pixels[..., 2::-1])


def processor_seconds(pid):
    """User and system time of a process so far, in seconds."""
    return processor_seconds_of("/proc/%d/stat" % pid)


def processor_seconds_of(path):
    """User and system time from a stat file of /proc, in seconds."""
    with open(path) as stat:
        # The fields after the command's name, which may hold spaces and parentheses.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def thread_seconds(pid):
    """Processor seconds of each of a process's threads by name, the numbers of a pool's
    threads ("llvmpipe-3") put together."""
    totals = {}
    folder = "/proc/%d/task" % pid
    for task in os.listdir(folder):
        try:
            with open(os.path.join(folder, task, "comm")) as comm:
                name = comm.read().strip().rstrip("0123456789") or "?"
            seconds = processor_seconds_of(os.path.join(folder, task, "stat"))
        except OSError:
            continue  # A thread that ended meanwhile.
        totals[name] = totals.get(name, 0.0) + seconds
    return totals


def memory_kb(pid):
    """VmHWM and VmRSS of a process, in kB."""
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, rest = line.partition(":")
            if name in ("VmHWM", "VmRSS"):
                values[name] = int(rest.split()[0])
    return values.get("VmHWM"), values.get("VmRSS")


def find(root, width, height, seconds):
    """(row, start column, cell width, number) of the counter on the screen, or None in time."""
    deadline = time.monotonic() + seconds
    while True:
        found = counter_code.find_counter(picture(root, 0, 0, width, height))
        if found is not None:
            number, row, start, cell = found
            return row, start, cell, number
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--display", default=os.environ.get("DISPLAY"))
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--find-seconds", type=float, default=60.0)
    parser.add_argument("--pid", type=int)
    parser.add_argument("--server-pid", default="", help="the session's server processes (PID,PID...), for their cores too")
    parser.add_argument("--samples")
    arguments = parser.parse_args()

    connection = xdisplay.Display(arguments.display)
    screen = connection.screen()
    root = screen.root
    width, height = screen.width_in_pixels, screen.height_in_pixels
    found = find(root, width, height, arguments.find_seconds)
    if found is None:
        print(json.dumps({"error": "no frame counter on the screen of %s" % arguments.display}))
        return 1
    row, start, cell, _ = found
    # The counter's row and two rows above and below it, from a cell before to a cell after.
    left = max(0, int(start - cell))
    right = min(width, int(start + (counter_code.ROW_CELLS + 1) * cell) + 1)
    top = max(0, row - 2)
    bottom = min(height, row + 3)
    samples = []
    cpu_begin = processor_seconds(arguments.pid) if arguments.pid else None
    threads_begin = thread_seconds(arguments.pid) if arguments.pid else None
    servers = [int(pid) for pid in arguments.server_pid.split(",") if pid]
    server_begin = sum(processor_seconds(pid) for pid in servers)
    begin = time.monotonic()
    while time.monotonic() - begin < arguments.seconds:
        light = picture(root, left, top, right - left, bottom - top)
        samples.append((time.monotonic(), counter_code.read_picture(light, row - top, start - left, cell)))
    cpu_end = processor_seconds(arguments.pid) if arguments.pid else None
    threads_end = thread_seconds(arguments.pid) if arguments.pid else None
    server_end = sum(processor_seconds(pid) for pid in servers)
    numbers = [number for _, number in samples if number is not None]
    result = {
        "display": arguments.display,
        "x": int(start), "y": int(row), "cell": round(cell, 3),
        "samples": len(samples),
        "unreadable": len(samples) - len(numbers),
        "distinct": len(set(numbers)),
        "first": numbers[0] if numbers else None,
        "last": numbers[-1] if numbers else None,
        "begin": samples[0][0] if samples else begin,
        "end": samples[-1][0] if samples else begin,
    }
    if arguments.pid:
        result["cpu_seconds"] = round(cpu_end - cpu_begin, 3)
        result["cores"] = round((cpu_end - cpu_begin) / max(1e-6, result["end"] - result["begin"]), 3)
        result["vm_hwm_kb"], result["vm_rss_kb"] = memory_kb(arguments.pid)
        # Threads that started meanwhile count from nothing; the busiest first.
        spent = {name: seconds - threads_begin.get(name, 0.0) for name, seconds in threads_end.items()}
        result["thread_cores"] = [[name, round(seconds / max(1e-6, result["end"] - result["begin"]), 3)]
                                  for name, seconds in sorted(spent.items(), key=lambda item: -item[1])[:8]]
    if servers:
        result["server_cores"] = round((server_end - server_begin) / max(1e-6, result["end"] - result["begin"]), 3)
    if arguments.samples:
        with open(arguments.samples, "w") as out:
            for at, number in samples:
                out.write("%.6f %s\n" % (at, "-" if number is None else number))
    print(json.dumps(result))
    return 0 if numbers else 1


if __name__ == "__main__":
    sys.exit(main())
