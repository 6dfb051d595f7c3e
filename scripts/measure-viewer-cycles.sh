#!/usr/bin/env bash
# Measures what opening and closing viewers costs the optimized program's memory:
#   scripts/measure-viewer-cycles.sh [cycles, 100] [warm-up cycles, 10] [program, build-release/Client/halvane]
# One program, with a fresh home on an Xvfb of its own with openbox, opens a VNC computer on
# Xvnc (no security, 1024x768) by a URL handed to it as a later start would, waits for its viewer
# to show the server's screen, and closes it with Ctrl+W, again and again. After the warm-up
# cycles and after the last it prints the program's resident memory (VmRSS), its descriptors and
# threads and, where gdb is installed, the bytes its allocator holds in use (malloc_stats, called
# in the program through gdb: resident memory moves by whole pages as the allocator keeps or
# gives back free memory, so it says little of tens of kB), and then the growth per measured
# cycle in kB of both. HALVANE_MEASURE_WRAPPER's words come
# before the program's path (heaptrack, for where the growth lies); HALVANE_MEASURE_IDLE=SECONDS
# prints the figures once more after the program stood idle that long (caches that the program or
# its toolkit empties in time); HALVANE_MEASURE_KEEP=1 keeps the work folder with the program's log.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cycles="${1:-100}"
warmup="${2:-10}"
program="${3:-$top/build-release/Client/halvane}"
python=/usr/bin/python3
for tool in Xvfb openbox Xvnc xdotool xprop dbus-run-session "$python"; do
  command -v "$tool" >/dev/null || { echo "measure-viewer-cycles: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "measure-viewer-cycles: no $program" >&2; exit 2; }
[ "$cycles" -gt "$warmup" ] || { echo "measure-viewer-cycles: more cycles than warm-up ones, please" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/halvane-cycles-XXXXXX")"
measure_name=measure-viewer-cycles
# shellcheck source=scripts/measure-support.sh
source "$top/scripts/measure-support.sh"
no_viewer() { ! DISPLAY="$viewer_display" xdotool search --onlyvisible --name '\(VNC\)' >/dev/null 2>&1; }
status_of() {
  local pid="$1"
  printf 'rss %s kB, %s descriptors, %s threads' "$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")" \
    "$(ls "/proc/$pid/fd" | wc -l)" "$(awk '/^Threads/ {print $2}' "/proc/$pid/status")"
}
rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# The bytes in use of all the allocator's arenas, from malloc_stats's last total in the log, in
# kB; 0 without gdb.
heap_of() {
  command -v gdb >/dev/null || { echo 0; return; }
  timeout 60 gdb -p "$1" -batch -ex 'call (void) malloc_stats()' >/dev/null 2>&1 || true
  awk '/^Total \(incl. mmap\):/ {total = 1; next} total && /in use bytes/ {used = $NF; total = 0} END {print int(used / 1024)}' "$log"
}

home="$work/home"
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
  QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION

# The update check's feeds on a closed loopback port, so that nothing looks up the download server.
mkdir -p "$XDG_CONFIG_HOME/Halvane"
"$python" -c 'import plistlib, sys; plistlib.dump({"downloadServer": sys.argv[2]}, open(sys.argv[1], "wb"), fmt=plistlib.FMT_BINARY)' \
  "$XDG_CONFIG_HOME/Halvane/settings.plist" "https://127.0.0.1:$(free_port)"

vnc_port="$(free_port)"
start_x xvnc Xvnc -rfbport "$vnc_port" -SecurityTypes None -geometry 1024x768 -depth 24
start_x xvfb Xvfb -screen 0 1280x1024x24 -nolisten tcp
viewer_display="$started_display"
export DISPLAY="$viewer_display"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
wait_until 30 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" || fail "openbox did not start"

log="$work/program.log"
url="vnc://127.0.0.1:$vnc_port"
# shellcheck disable=SC2086
dbus-run-session -- ${HALVANE_MEASURE_WRAPPER:-} "$program" --yloglevel=debug >"$log" 2>&1 &
session_pid="$!"
pids+=("$session_pid")
wait_until 60 has_lines "$log" "applicationDidFinishLaunching." 1 || fail "the program did not start: $(tail -5 "$log")"
# The launcher becomes the window program, a child of the session bus's runner (or of the wrapper).
program_pid="$(pgrep -n -x halvane-desktop -P "$session_pid" || pgrep -n -x halvane-desktop -P "$(pgrep -n -P "$session_pid")")" ||
  fail "no window program running"

for cycle in $(seq "$cycles"); do
  "$program" "$url" >>"$work/later.log" 2>&1 || fail "cycle $cycle: the later start failed: $(tail -3 "$work/later.log")"
  # A URL from outside is asked about once before anything is sent: Connect, the button before
  # the default Cancel.
  question="$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --name '^Connect to 127.0.0.1' 2>/dev/null)" ||
    fail "cycle $cycle: no question before connecting"
  timeout 30 xdotool windowactivate --sync "$question" >/dev/null 2>&1 || true
  xdotool key --delay 40 shift+Tab space
  wait_until 60 has_lines "$log" "activating viewer, fb 1024x768." "$cycle" || fail "cycle $cycle: no viewer"
  viewer="$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --name '\(VNC\)' 2>/dev/null)" || fail "cycle $cycle: no viewer window"
  # Ctrl+W once the viewer has the keyboard; typed again while it stays (a key taken before the
  # window was ready to take it).
  for _ in $(seq 10); do
    timeout 30 xdotool windowactivate --sync "$viewer" >/dev/null 2>&1 || true
    wait_until 10 sh -c "[ \"\$(xdotool getwindowfocus 2>/dev/null)\" = $viewer ]" || true
    xdotool key ctrl+w
    wait_until 5 no_viewer && break
  done
  wait_until 30 no_viewer || fail "cycle $cycle: the viewer did not close"
  # Closed for good: its session is gone before the next cycle, as a user would wait.
  wait_until 30 has_lines "$log" "\[Dispatcher *\] .* viewer window closed\." "$cycle" ||
    fail "cycle $cycle: the viewer's closing did not reach the dispatcher"
  if [ "$cycle" -eq "$warmup" ]; then
    before="$(rss_of "$program_pid")"
    heap_before="$(heap_of "$program_pid")"
    echo "after $cycle cycles: $(status_of "$program_pid"), heap in use $heap_before kB"
  fi
done
after="$(rss_of "$program_pid")"
heap_after="$(heap_of "$program_pid")"
echo "after $cycles cycles: $(status_of "$program_pid"), heap in use $heap_after kB"
"$python" -c "import sys; n = int(sys.argv[5]); print('growth a cycle over %d cycles: rss %.1f kB, heap in use %.1f kB' % (n, (int(sys.argv[2]) - int(sys.argv[1])) / n, (int(sys.argv[4]) - int(sys.argv[3])) / n))" \
  "$before" "$after" "$heap_before" "$heap_after" "$((cycles - warmup))"
idle="${HALVANE_MEASURE_IDLE:-0}"
if [ "$idle" -gt 0 ]; then
  sleep "$idle"
  echo "after $idle s idle: $(status_of "$program_pid"), heap in use $(heap_of "$program_pid") kB"
fi
