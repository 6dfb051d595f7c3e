#!/usr/bin/env bash
# Measures what the optimized program's viewer shows of a busy 1920x1080 VNC session:
#   scripts/measure-viewer.sh [seconds per mode, 30] [frames a second, 60] [modes, "terminal moving"]
# Xvnc (1920x1080, depth 24, no security) runs the frame counter (Tests/Support/FrameCounter),
# first as a scrolling terminal, then as the whole screen moving; the program, opened by URL
# with a fresh home, shows the session on an Xvfb of its own with openbox. For each mode the
# counter's reader takes the counter off the viewer's screen back to back for the given seconds
# and the script prints the frames the counter completed meanwhile, the distinct frames the
# viewer showed, their ratio, the program's processor time over that time in cores, its peak
# memory (VmHWM) after the mode, and Xvnc's cores (its own drawing and encoding bound the frames
# the counter completes); then the program's busiest threads and where its memory lies. One
# session goes through all modes, so the last peak is the session's. A counter that cannot be
# read fails the measurement (status 1). Other environment variables reach the program (for
# example LP_NUM_THREADS, the software renderer's threads).
# HALVANE_MEASURE_NO_BUILD=1 takes build-release/Client/halvane as it is; HALVANE_MEASURE_KEEP=1
# keeps the logs, the counter's samples, the program's smaps_rollup and a picture of the viewer's
# screen at the end of each mode in the work folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
rate="${2:-60}"
modes="${3:-terminal moving}"
python=/usr/bin/python3
counter_dir="$top/Tests/Support/FrameCounter"
program="$top/build-release/Client/halvane"
# At most this many unreadable samples in a hundred: more means the counter is not what shows.
unreadable_percent_limit=10

if [ "${HALVANE_MEASURE_NO_BUILD:-0}" != 1 ]; then
  "$top/scripts/build.sh" release halvane >&2
fi
for tool in Xvfb Xvnc openbox xprop "$python"; do
  command -v "$tool" >/dev/null || { echo "measure-viewer: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "measure-viewer: no $program" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/halvane-measure-XXXXXX")"
pids=()
stop_all() {
  local pid
  # Last started first: the program before the displays it draws on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[$i]}"
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "${HALVANE_MEASURE_KEEP:-0}" = 1 ]; then
    echo "measure-viewer: logs in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap stop_all EXIT
trap 'exit 130' INT TERM

fail() { echo "measure-viewer: $*" >&2; exit 1; }

# Waits until the command succeeds, at most the seconds given.
wait_until() {
  local limit="$1"; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
has_line() { [ -s "$1" ] && grep -q -- "$2" "$1"; }
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# An X server started with -displayfd 3; its display, once it is up, in started_display.
start_x() {
  local name="$1"; shift
  "$@" -displayfd 3 3>"$work/$name.display" >"$work/$name.log" 2>&1 &
  pids+=("$!")
  wait_until 30 test -s "$work/$name.display" || fail "$name did not start: $(tail -5 "$work/$name.log")"
  started_display=":$(head -1 "$work/$name.display")"
}
wm_running() { xprop -display "$viewer_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

vnc_port="$(free_port)"
start_x xvnc Xvnc -geometry 1920x1080 -depth 24 -rfbport "$vnc_port" -localhost -nolisten tcp \
  -SecurityTypes None -AlwaysShared -noreset
server_display="$started_display"
server_pid="${pids[-1]}"
start_x xvfb Xvfb -screen 0 2560x1600x24 -nolisten tcp -noreset
viewer_display="$started_display"
DISPLAY="$viewer_display" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
wait_until 30 wm_running || fail "openbox did not start: $(tail -5 "$work/openbox.log")"

# The program's own home, as the tests give it: nothing stored, updates looked for on a closed
# loopback port.
home="$work/home"
mkdir -p "$home/.config/Halvane" "$home/.local/share" "$home/.cache" "$home/.local/state" "$home/tmp" "$home/runtime"
chmod 700 "$home/runtime"
"$python" -c 'import plistlib, sys; plistlib.dump({"downloadServer": sys.argv[2]}, open(sys.argv[1], "wb"), fmt=plistlib.FMT_BINARY)' \
  "$home/.config/Halvane/settings.plist" "https://127.0.0.1:$(free_port)"
program_log="$work/program.log"
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$viewer_display" QT_QPA_PLATFORM=xcb \
  "$program" --yloglevel=debug "halvane://127.0.0.1:$vnc_port/?type=vnc" >"$program_log" 2>&1 &
program_pid="$!"
pids+=("$program_pid")
wait_until 90 has_line "$program_log" "fetched framebuffer." || fail "the viewer did not connect: $(tail -20 "$program_log")"
# The window opens at 1024 wide, the session scaled down to fit; grown to the session's size
# (its height follows the session's aspect) it shows the session one to one.
# xdotool gives up when a window it looks at goes away meanwhile, as the connection dialog does:
# the search is repeated.
find_viewer() {
  viewer_window="$(DISPLAY="$viewer_display" timeout 20 xdotool search --sync --limit 1 --name '\(VNC\)' 2>/dev/null)"
}
wait_until 60 find_viewer || fail "no viewer window"
# A size asked while the window is still being mapped may be lost: asked again until it holds.
one_to_one() {
  DISPLAY="$viewer_display" xdotool windowmove "$viewer_window" 0 0 windowsize "$viewer_window" 1920 1400 2>/dev/null
  wait_until 5 has_line "$program_log" "optimal scale: view 1920.0 x 1080.0"
}
wait_until 60 one_to_one ||
  fail "the viewer window did not take the session's size: $(grep 'optimal scale' "$program_log" | tail -3)"
idle_hwm="$(awk '/^VmHWM/ {print $2}' "/proc/$program_pid/status")"
echo "measure-viewer: connected; program $program_pid, idle peak $((idle_hwm / 1024)) MB" >&2

report=()
threads=()
started_at=$SECONDS
# The software renderer takes every core it can get: the machine's load bounds what it shows.
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $modes; do
  counter_log="$work/counter-$mode.log"
  "$python" "$counter_dir/frame_counter.py" --display "$server_display" --mode "$mode" --rate "$rate" \
    --log "$counter_log" 2>"$work/counter-$mode.err" &
  counter_pid="$!"
  pids+=("$counter_pid")
  wait_until 30 has_line "$counter_log" "^frame " || fail "the $mode counter drew nothing: $(cat "$work/counter-$mode.err")"
  # The counter itself reads back from the session's own screen, so that a failure below is the
  # viewer's.
  "$python" "$counter_dir/counter_reader.py" --display "$server_display" --seconds 1 --find-seconds 10 \
    >"$work/server-$mode.json" || fail "the $mode counter cannot be read on the session's screen: $(cat "$work/server-$mode.json")"
  "$python" "$counter_dir/counter_reader.py" --display "$viewer_display" --seconds "$seconds" --find-seconds 60 \
    --pid "$program_pid" --server-pid "$server_pid" --samples "$work/samples-$mode.txt" >"$work/viewer-$mode.json" ||
    fail "the viewer shows no readable $mode counter: $(cat "$work/viewer-$mode.json")"
  if [ "${HALVANE_MEASURE_KEEP:-0}" = 1 ]; then
    xwd -display "$viewer_display" -root -silent -out "$work/viewer-$mode.xwd" &&
      convert "xwd:$work/viewer-$mode.xwd" "$work/viewer-$mode.png" && rm -f "$work/viewer-$mode.xwd" || true
  fi
  kill -TERM "$counter_pid"
  wait_until 10 has_line "$counter_log" "^ended " || fail "the $mode counter did not end"
  cp "/proc/$program_pid/smaps_rollup" "$work/smaps_rollup-$mode.txt" 2>/dev/null || true
  line="$("$python" - "$work/viewer-$mode.json" "$counter_log" "$mode" "$unreadable_percent_limit" <<'EOF'
import json, sys
result = json.load(open(sys.argv[1]))
begin, end = result["begin"], result["end"]
completed = 0
for entry in open(sys.argv[2]):
    words = entry.split()
    if words[0] == "frame" and begin <= float(words[2]) <= end:
        completed += 1
unreadable = 100.0 * result["unreadable"] / max(1, result["samples"])
ratio = result["distinct"] / completed if completed else 0.0
print("%-9s %9d %6d %6.3f %6.2f %8d %9d %6.1f%% %5.2f %7.2f" % (
    sys.argv[3], completed, result["distinct"], ratio, result["cores"], result["vm_hwm_kb"] // 1024,
    result["samples"], unreadable, result["cell"] / 10.0, result["server_cores"]))
sys.exit(1 if completed == 0 or unreadable > float(sys.argv[4]) else 0)
EOF
)" || fail "the $mode measurement cannot be trusted: $line"
  report+=("$line")
  threads+=("$mode: $("$python" -c 'import json, sys; print(", ".join("%s %.2f" % tuple(t) for t in json.load(open(sys.argv[1]))["thread_cores"]))' "$work/viewer-$mode.json")")
done
memory="$("$python" "$counter_dir/memory_map.py" "$program_pid")"

echo "frames a second $rate, $seconds s a mode, viewer 1920x1080 over VNC (Xvnc), program $program"
echo "idle peak memory: $((idle_hwm / 1024)) MB; the machine's load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, $(nproc) cores"
printf '%-9s %9s %6s %6s %6s %8s %9s %7s %5s %7s\n' mode completed shown ratio cores "peak MB" samples unread scale "server"
printf '%s\n' "${report[@]}"
echo "the program's busiest threads, in cores:"
printf '  %s\n' "${threads[@]}"
echo "the program's resident memory at the end, by mapping:"
printf '%s\n' "$memory" | sed 's/^/  /'
echo "measured in $((SECONDS - started_at)) s"
