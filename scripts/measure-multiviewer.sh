#!/usr/bin/env bash
# Measures the optimized program's multi-viewer wall over N busy computers:
#   scripts/measure-multiviewer.sh [computers, 16] [seconds, 30]
# N Xvnc servers at 1280x800 (depth 24, no security), each running `top` in an xterm over a root
# window whose colour changes every 0.2 s between two colours of its own (the whole screen but
# the terminal; the computers' changes spread evenly over that period), are stored in a fresh
# home as computers and shown together on one wall: the script selects them in the computer list
# and clicks MultiView, as a user does, on an Xvfb of its own with openbox, and sizes the wall's
# window to 1600x1000 with every tile on one page. Once
# every tile shows its computer it watches the wall for the given seconds and prints the
# program's processor time over that time in cores (all its threads, and the main thread alone),
# its busiest threads, its peak memory (VmHWM), and for every tile how often its picture changed
# colour (a tile is live when it changed at least once every three seconds); then it grows the
# window to 2000x1250 and prints how long the program took to show every tile at its new size
# (the colours' pixels of every tile 1.2 times as many as before). Status 1 when a tile is not
# live or the resize is not answered within 30 s.
# The program runs under the processor set it is started in (for example `taskset -c 4,5`); the
# servers, the window manager and the script's own readers are put on HALVANE_MEASURE_PEERS_CPUS
# (default: every core the script may use). Other environment variables reach the program
# (LP_NUM_THREADS, the software renderer's threads); HALVANE_MEASURE_WRAPPER's words come before
# the program's path (a profiler). HALVANE_MEASURE_NO_BUILD=1 takes the program as it is built;
# HALVANE_MEASURE_KEEP=1 keeps the logs and a picture of the wall in the work folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
computers="${1:-16}"
seconds="${2:-30}"
python=/usr/bin/python3
program="$top/build-release/Client/halvane"
counter_dir="$top/Tests/Support/FrameCounter"
program_cpus="$(taskset -pc $$ | sed 's/.*: //')"
peer_cpus="${HALVANE_MEASURE_PEERS_CPUS:-$program_cpus}"
# The wall's window, then the size it grows to for the resize.
wall_width=1600 wall_height=1000
grown_width=2000 grown_height=1250

# A wall shows two computers or more (one is shown as a single computer's row).
[ "$computers" -ge 2 ] && [ "$computers" -le 24 ] || { echo "measure-multiviewer: 2 to 24 computers" >&2; exit 2; }
if [ "${HALVANE_MEASURE_NO_BUILD:-0}" != 1 ]; then
  "$top/scripts/build.sh" release halvane >&2
fi
for tool in Xvfb Xvnc openbox xterm top xprop xdotool xwininfo "$python"; do
  command -v "$tool" >/dev/null || { echo "measure-multiviewer: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "measure-multiviewer: no $program" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/halvane-measure-wall-XXXXXX")"
measure_name=measure-multiviewer
# shellcheck source=scripts/measure-support.sh
source "$top/scripts/measure-support.sh"
# The peers' processor set, as a command prefix that execs (so that $! is the peer itself).
peer=(taskset -c "$peer_cpus")

# An X server started with -displayfd 3; its display, once it is up, in started_display.
start_x() {
  local name="$1"; shift
  "${peer[@]}" "$@" -displayfd 3 3>"$work/$name.display" >"$work/$name.log" 2>&1 &
  pids+=("$!")
  wait_until 30 test -s "$work/$name.display" || fail "$name did not start: $(tail -5 "$work/$name.log")"
  started_display=":$(head -1 "$work/$name.display")"
}

# Two colours of each computer's own (no two computers share one; none near white, black or a
# grey the wall draws), as RRGGBB, one computer a line: "first second".
"$python" - "$computers" >"$work/colours.txt" <<'EOF'
import itertools, sys
levels = (0x00, 0x55, 0xAA, 0xFF)
colours = [c for c in itertools.product(levels, repeat=3) if len(set(c)) > 1]
count = int(sys.argv[1])
for i in range(count):
    print("%02x%02x%02x %02x%02x%02x" % (colours[2 * i] + colours[2 * i + 1]))
EOF

# The computers: Xvnc, its changing root window, `top` in a terminal.
ports=()
server_displays=()
for ((i = 0; i < computers; i++)); do
  port="$(free_port)"
  start_x "xvnc$i" Xvnc -geometry 1280x800 -depth 24 -rfbport "$port" -localhost -nolisten tcp \
    -SecurityTypes None -AlwaysShared -noreset
  ports+=("$port")
  server_displays+=("$started_display")
  DISPLAY="$started_display" "${peer[@]}" xterm -geometry 100x30+40+40 -e top -d 1 >"$work/xterm$i.log" 2>&1 &
  pids+=("$!")
done
# One process changes every computer's colour, each every 0.2 s.
"${peer[@]}" "$python" - "$work/colours.txt" "${server_displays[@]}" >"$work/changer.log" 2>&1 <<'EOF' &
import ctypes, sys, time
# Through libX11 itself: python-xlib cannot keep several displays open in one process.
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
xlib.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XFlush.argtypes = [ctypes.c_void_p]
pairs = [line.split() for line in open(sys.argv[1])]
screens = []
for name, pair in zip(sys.argv[2:], pairs):
    d = xlib.XOpenDisplay(name.encode())
    if not d:
        sys.exit("cannot open %s" % name)
    # Depth 24 true colour: the pixel is the colour.
    screens.append((d, xlib.XDefaultRootWindow(d), [int(c, 16) for c in pair]))
print("changing", flush=True)
# Each computer on its own beat: computer i changes at i / N of the period, as computers that
# do not know of each other would.
step = 0
start = time.monotonic()
while True:
    d, root, colours = screens[step % len(screens)]
    xlib.XSetWindowBackground(d, root, colours[step // len(screens) % 2])
    xlib.XClearWindow(d, root)
    xlib.XFlush(d)
    step += 1
    time.sleep(max(0.0, start + step * 0.2 / len(screens) - time.monotonic()))
EOF
pids+=("$!")
wait_until 30 has_line "$work/changer.log" "^changing" || fail "the colours do not change: $(cat "$work/changer.log")"

# The wall's display.
start_x xvfb Xvfb -screen 0 2560x1600x24 -nolisten tcp -noreset
viewer_display="$started_display"
DISPLAY="$viewer_display" "${peer[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
wm_running() { xprop -display "$viewer_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until 30 wm_running || fail "openbox did not start: $(tail -5 "$work/openbox.log")"
find_window() {
  found_window="$(DISPLAY="$viewer_display" timeout 20 xdotool search --sync --limit 1 --name "$1" 2>/dev/null)"
}
xdo() { DISPLAY="$viewer_display" xdotool "$@"; }

# The program's own home: the computers stored, the main window's size known, every tile of the
# wall on one page (the item size slider at its left end), updates looked for on a closed port.
home="$work/home"
data="$home/.local/share/Halvane Zull"
mkdir -p "$home/.config/Halvane" "$data" "$home/.cache" "$home/.local/state" "$home/tmp" "$home/runtime"
chmod 700 "$home/runtime"
"$python" - "$data" "$home/.config/Halvane/settings.plist" "https://127.0.0.1:$(free_port)" "${ports[@]}" <<'EOF'
import os, plistlib, sys
data, settings, download = sys.argv[1:4]
os.makedirs(os.path.join(data, "servers"), exist_ok=True)
for n, port in enumerate(sys.argv[4:], 1):
    entry = dict(serverUid="W%02d" % n, name="Wall %02d" % n, connectionType="connectionTypeVNC",
                 address="127.0.0.1", port=int(port))
    with open(os.path.join(data, "servers", "W%02d.hvserver" % n), "wb") as f:
        plistlib.dump(entry, f, fmt=plistlib.FMT_BINARY)
values = {"downloadServer": download, "mac.mainWindowWidth": 1200, "mac.mainWindowHeight": 600,
          "multiViewerGridItemWidth": 0.0}
with open(settings, "wb") as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY)
EOF

program_log="$work/program.log"
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$viewer_display" QT_QPA_PLATFORM=xcb \
  taskset -c "$program_cpus" ${HALVANE_MEASURE_WRAPPER:-} "$program" --yloglevel=debug >"$program_log" 2>&1 &
program_pid="$!"
pids+=("$program_pid")
# The program runs as its window program (halvane starts halvane-desktop in its place) and under
# taskset and a wrapper: the process running the window program's file.
program_below() {
  local queue=("$1") pid child exe
  while [ "${#queue[@]}" -gt 0 ]; do
    pid="${queue[0]}" queue=("${queue[@]:1}")
    exe="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
    if [ "$exe" = "$program-desktop" ]; then program_pid="$pid"; return 0; fi
    for child in $(pgrep -P "$pid" || true); do queue+=("$child"); done
  done
  return 1
}
wait_until 30 program_below "$program_pid" || fail "the program did not start"

# The list: the first row clicked, the last one shift-clicked, then the actions pane's first
# action for a selection of several computers, MultiView (the list's layout as the program
# tests know it: sidebar 200 wide, rows of 17 under a 72-point header, actions from x 1000).
wait_until 60 has_line "$program_log" "tableView laid out, updating columns." || fail "no computer list: $(tail -20 "$program_log")"
find_window "^Computer List$" || fail "no computer list window"
list="$found_window"
row_y() { echo $((72 + $1 * 17 + 8)); }
open_wall() {
  xdo windowactivate --sync "$list" 2>/dev/null || return 1
  xdo mousemove --window "$list" 500 "$(row_y 0)" click 1 2>/dev/null || return 1
  sleep 0.5
  xdo mousemove --window "$list" 500 "$(row_y $((computers - 1)))" keydown shift click 1 keyup shift 2>/dev/null || return 1
  sleep 0.5
  xdo mousemove --window "$list" 1070 116 click 1 2>/dev/null || return 1
  wait_until 10 has_line "$program_log" "multi-view of $computers computer(s)."
}
wait_until 60 open_wall || fail "MultiView did not open: $(grep -- 'multi-view of' "$program_log" | tail -2)"
find_window "Observing \\($computers\\)" || fail "no wall window"
wall="$found_window"
xdo windowmove "$wall" 0 0 windowsize "$wall" "$wall_width" "$wall_height"
wait_until 120 has_lines "$program_log" "CALLBACK: fb validated." "$computers" ||
  fail "only $(line_count "$program_log" "CALLBACK: fb validated.") of $computers tiles connected: $(tail -20 "$program_log")"
echo "measure-multiviewer: $computers tiles connected; program $program_pid on cores $program_cpus" >&2

# The wall's reader: pictures of the wall's window taken back to back, each tile found by its
# colours (every fourth pixel of every fourth row); the program's processor time and memory.
cat >"$work/wall_reader.py" <<'EOF'
import ctypes, json, os, sys, time
import numpy
from Xlib import X, display as xdisplay
sys.path.insert(0, sys.argv[1])
import counter_reader
mode, window_id, colours_file, pid = sys.argv[2], int(sys.argv[3], 0), sys.argv[4], int(sys.argv[5])
pairs = [[tuple(int(c[k:k + 2], 16) for k in (0, 2, 4)) for c in line.split()] for line in open(colours_file)]
d = xdisplay.Display()
window = d.create_resource_object("window", window_id)
# Pictures through libX11 itself: python-xlib takes a fifth of a second for a picture of the wall.
xlib = ctypes.CDLL("libX11.so.6")
class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
native = xlib.XOpenDisplay(None)

def picture():
    geometry = window.get_geometry()
    image = xlib.XGetImage(native, window_id, 0, 0, geometry.width, geometry.height, 0xFFFFFFFF, 2)
    if not image:
        return geometry.width, geometry.height, numpy.zeros((1, 1, 3), dtype=numpy.int16)
    row = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, row * geometry.height)
    xlib.XDestroyImage(image)
    pixels = numpy.frombuffer(data, dtype=numpy.uint8).reshape(geometry.height, row // 4, 4)[:, :geometry.width]
    return geometry.width, geometry.height, pixels[::4, ::4, 2::-1].astype(numpy.int16)

def counts(pixels):
    """Per tile: pixels near its first colour, near its second."""
    found = []
    for pair in pairs:
        found.append([int(numpy.count_nonzero(numpy.all(numpy.abs(pixels - numpy.array(c, dtype=numpy.int16)) <= 40, axis=2)))
                      for c in pair])
    return found

if mode == "watch":
    seconds = float(sys.argv[6])
    main_stat = "/proc/%d/task/%d/stat" % (pid, pid)
    begin = time.monotonic()
    cpu0, main0 = counter_reader.processor_seconds(pid), counter_reader.processor_seconds_of(main_stat)
    threads0 = counter_reader.thread_seconds(pid)
    changes = [0] * len(pairs)
    last = [None] * len(pairs)
    samples = 0
    peak = [0] * len(pairs)
    while time.monotonic() - begin < seconds:
        _, _, pixels = picture()
        samples += 1
        for i, (first, second) in enumerate(counts(pixels)):
            peak[i] = max(peak[i], first + second)
            shown = 0 if first > second else 1
            if first + second > 20:
                if last[i] is not None and shown != last[i]:
                    changes[i] += 1
                last[i] = shown
    end = time.monotonic()
    cpu1, main1 = counter_reader.processor_seconds(pid), counter_reader.processor_seconds_of(main_stat)
    threads1 = counter_reader.thread_seconds(pid)
    spent = {name: value - threads0.get(name, 0.0) for name, value in threads1.items()}
    busiest = sorted(spent.items(), key=lambda item: -item[1])[:8]
    status = counter_reader.memory_kb(pid)
    print(json.dumps({"seconds": end - begin, "samples": samples, "cores": (cpu1 - cpu0) / (end - begin),
                      "main_cores": (main1 - main0) / (end - begin), "changes": changes, "peak": peak,
                      "vm_hwm_kb": status[0], "threads": [[n, round(v / (end - begin), 3)] for n, v in busiest]}))
else:
    # resize: the tiles' sizes before (the largest count of each over a second), then the time from
    # the resize until every tile shows 1.2 times as many pixels of its colours.
    width, height = int(sys.argv[6]), int(sys.argv[7])
    before = [0] * len(pairs)
    start = time.monotonic()
    while time.monotonic() - start < 1.0:
        _, _, pixels = picture()
        before = [max(b, sum(c)) for b, c in zip(before, counts(pixels))]
    asked = time.monotonic()
    os.system("xdotool windowsize %d %d %d" % (window_id, width, height))
    answered = None
    grown = [False] * len(pairs)
    while time.monotonic() - asked < 30:
        w, h, pixels = picture()
        if (w, h) != (width, height):
            continue
        grown = [g or sum(c) >= 1.2 * b for g, c, b in zip(grown, counts(pixels), before)]
        if all(grown):
            answered = time.monotonic() - asked
            break
    print(json.dumps({"answered": answered, "before": before, "grown": grown}))
EOF
# The tiles first show their computers: every tile's colours on the wall.
tiles_shown() {
  DISPLAY="$viewer_display" "${peer[@]}" "$python" "$work/wall_reader.py" "$counter_dir" watch "$wall" "$work/colours.txt" \
    "$program_pid" 2 >"$work/first.json" &&
    "$python" -c 'import json, sys; sys.exit(0 if min(json.load(open(sys.argv[1]))["peak"]) > 50 else 1)' "$work/first.json"
}
wait_until 120 tiles_shown || fail "not every tile shows its computer: $(cat "$work/first.json")"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
DISPLAY="$viewer_display" "${peer[@]}" "$python" "$work/wall_reader.py" "$counter_dir" watch "$wall" "$work/colours.txt" \
  "$program_pid" "$seconds" >"$work/watch.json" || fail "the wall could not be watched: $(cat "$work/watch.json")"
[ "${HALVANE_MEASURE_KEEP:-0}" != 1 ] || import -display "$viewer_display" -window "$wall" "$work/wall.png" 2>/dev/null || true
DISPLAY="$viewer_display" "${peer[@]}" "$python" "$work/wall_reader.py" "$counter_dir" resize "$wall" "$work/colours.txt" \
  "$program_pid" "$grown_width" "$grown_height" >"$work/resize.json" || fail "the resize could not be watched: $(cat "$work/resize.json")"
[ "${HALVANE_MEASURE_KEEP:-0}" != 1 ] || import -display "$viewer_display" -window "$wall" "$work/wall-grown.png" 2>/dev/null || true
hwm="$(awk '/^VmHWM/ {print $2}' "/proc/$program_pid/status")"
memory="$("$python" "$counter_dir/memory_map.py" "$program_pid")"
status=0

"$python" - "$work/watch.json" "$work/resize.json" "$computers" "$seconds" "$hwm" "$program_cpus" "$load_before" \
  "$(cut -d' ' -f1-3 /proc/loadavg)" <<'EOF' || status=$?
import json, sys
watch, resize = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
computers, seconds, hwm, cpus = int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
# Live: a change of colour seen at least once every three seconds.
least = watch["seconds"] / 3.0
live = sum(1 for c in watch["changes"] if c >= least)
print("%d computers at 1280x800, wall %s for %.0f s, program on cores %s; load %s before, %s after"
      % (computers, "1600x1000", watch["seconds"], cpus, sys.argv[7], sys.argv[8]))
print("program cores %.2f, main thread %.2f; peak memory %d MB (after the resize %d MB)"
      % (watch["cores"], watch["main_cores"], watch["vm_hwm_kb"] // 1024, hwm // 1024))
print("tiles live %d of %d; colour changes seen per tile (%d pictures, %d changes made): %s"
      % (live, computers, watch["samples"], int(watch["seconds"] * 5), " ".join(str(c) for c in watch["changes"])))
answered = resize["answered"]
print("resize to 2000x1250 answered in %s" % ("%.3f s" % answered if answered is not None else
      "no time: tiles %s did not grow" % [i + 1 for i, g in enumerate(resize["grown"]) if not g]))
print("busiest threads, in cores: " + ", ".join("%s %.2f" % tuple(t) for t in watch["threads"]))
sys.exit(0 if live == computers and answered is not None else 1)
EOF
echo "the program's resident memory at the end, by mapping:"
printf '%s\n' "$memory" | sed 's/^/  /'
exit "$status"
