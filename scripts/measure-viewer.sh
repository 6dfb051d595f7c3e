#!/usr/bin/env bash
# Measures what the optimized program's viewer shows of a busy 1920x1080 session:
#   scripts/measure-viewer.sh [seconds per mode, 30] [frames a second, 60] [modes, "terminal moving"]
#                             [protocol, vnc or rdp]
# The session's screen runs the frame counter (Tests/Support/FrameCounter), first as a scrolling
# terminal, then as the whole screen moving: over VNC on Xvnc (depth 24, no security), over RDP
# on the tests' xrdp session server (xrdp with Xorg and xorgxrdp, logged in by the link, its
# certificate accepted; the debug tree's XrdpSessionHost holds it, root needed). The program,
# opened with a fresh home, shows the session one to one on an Xvfb of its own with openbox.
# For each mode the counter's reader takes the counter off the viewer's screen back to back for
# the given seconds and the script prints the frames the counter completed meanwhile, the frames
# the session received (the program's debug log has a line for each), the distinct frames the
# viewer showed, their ratios to both, the program's processor time over that time in
# cores, its peak memory (VmHWM) after the mode, and the session server's cores (its drawing and
# encoding bound the frames the counter completes); then the program's busiest threads and where
# its memory lies. Over VNC a bare reader (bench/tools/RFBBareReader: one request outstanding,
# ZRLE, each update only read) reads the same server and screen for half the seconds right before
# the viewer's and half right after (so that a load that changes meanwhile weighs on both alike),
# the program held meanwhile (SIGSTOP) so that the server serves the reader alone: its updates a
# second and the session's over them ("of bare") say how much of what the server can give one
# client the session takes; its format is the session's 16 bits, and with
# HALVANE_MEASURE_READER_BITS="16 0" the server's own (0) as well, which spares the server its
# translation. One session goes through all modes, so the last peak is the session's. A
# counter that cannot be read fails the measurement (status 1). Other environment variables
# reach the program (for example LP_NUM_THREADS, the software renderer's threads);
# HALVANE_MEASURE_WRAPPER's words come before the program's path (a profiler, heaptrack).
# HALVANE_MEASURE_CPUS (a taskset core list, e.g. 6,7) runs the program and the bare reader on
# those cores, HALVANE_MEASURE_SERVER_CPUS the session's server and the counter on its own.
# HALVANE_MEASURE_NO_BUILD=1 takes the programs as they are built; HALVANE_MEASURE_KEEP=1 keeps
# the logs, the counter's samples, the program's smaps_rollup and a picture of the viewer's
# screen at the end of each mode in the work folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
rate="${2:-60}"
modes="${3:-terminal moving}"
protocol="${4:-vnc}"
python=/usr/bin/python3
counter_dir="$top/Tests/Support/FrameCounter"
program="$top/build-release/Client/halvane"
host_program="$top/build/Tests/Support/XrdpSessionHost"
reader_program="$top/build-release/bench/RFBBareReader"
reader_bits="${HALVANE_MEASURE_READER_BITS:-16}"
client_cpus=()
[ -z "${HALVANE_MEASURE_CPUS:-}" ] || client_cpus=(taskset -c "$HALVANE_MEASURE_CPUS")
server_cpus=()
[ -z "${HALVANE_MEASURE_SERVER_CPUS:-}" ] || server_cpus=(taskset -c "$HALVANE_MEASURE_SERVER_CPUS")
# At most this many unreadable samples in a hundred: more means the counter is not what shows.
unreadable_percent_limit=10

tools=(Xvfb openbox xprop xdotool xwd "$python")
# The session's log line for each frame it received, whole.
case "$protocol" in
  vnc) tools+=(Xvnc); received_line="fbUpdate: done"; built=(halvane RFBBareReader) ;;
  rdp) tools+=(xrdp xdpyinfo openssl); received_line="paint end"; built=(halvane) ;;
  *) echo "measure-viewer: no protocol $protocol (vnc or rdp)" >&2; exit 2 ;;
esac
if [ "${HALVANE_MEASURE_NO_BUILD:-0}" != 1 ]; then
  "$top/scripts/build.sh" release "${built[@]}" >&2
  [ "$protocol" != rdp ] || "$top/scripts/build.sh" debug XrdpSessionHost >&2
fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "measure-viewer: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "measure-viewer: no $program" >&2; exit 2; }
[ "$protocol" != vnc ] || [ -x "$reader_program" ] || { echo "measure-viewer: no $reader_program" >&2; exit 2; }
[ -n "$reader_bits" ] || { echo "measure-viewer: HALVANE_MEASURE_READER_BITS lists no format" >&2; exit 2; }
for bits in $reader_bits; do
  [ "$bits" = 16 ] || [ "$bits" = 0 ] || { echo "measure-viewer: no reader format $bits (16 or 0)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/halvane-measure-XXXXXX")"
chmod 755 "$work"
measure_name=measure-viewer
# shellcheck source=scripts/measure-support.sh
source "$top/scripts/measure-support.sh"
pids=()
host_pid=""
# In place of the shared one: the session host is stopped through its input, never killed.
stop_all() {
  local pid
  # A program held for the bare reader takes no signal but SIGKILL until it goes on.
  [ -z "${program_pid:-}" ] || kill -CONT "$program_pid" 2>/dev/null || true
  # The session host stops its server, with the namespace and everything in it, when its input
  # ends (or on SIGTERM); it is never killed, which would leave the namespace running.
  if [ -n "$host_pid" ]; then
    kill -TERM "$host_input_pid" 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
    kill -TERM "$host_pid" 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  # Last started first: the program before the displays it draws on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[$i]}"
    [ "$pid" != "$host_pid" ] || continue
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
wm_running() { xprop -display "$viewer_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
# The first window of the viewer's display whose title matches, in found_window. xdotool gives up
# when a window it looks at goes away meanwhile, as the connection dialog does: the search is
# repeated.
find_window() {
  found_window="$(DISPLAY="$viewer_display" timeout 20 xdotool search --sync --limit 1 --name "$1" 2>/dev/null)"
}

# --- The session's side: the server, the counter on its screen.

# VNC: Xvnc is the session's X server; the counter runs here.
start_vnc_server() {
  vnc_port="$(free_port)"
  start_x xvnc "${server_cpus[@]}" Xvnc -geometry 1920x1080 -depth 24 -rfbport "$vnc_port" -localhost -nolisten tcp \
    -SecurityTypes None -AlwaysShared -noreset
  server_display="$started_display"
  server_pids="${pids[-1]}"
  session_env=()
  url="halvane://127.0.0.1:$vnc_port/?type=vnc"
  viewer_title='\(VNC\)'
}
start_vnc_counter() {
  counter_log="$work/counter-$1.log"
  "${server_cpus[@]}" "$python" "$counter_dir/frame_counter.py" --display "$server_display" --mode "$1" --rate "$rate" \
    --log "$counter_log" 2>"$work/counter-$1.err" &
  counter_pid="$!"
  pids+=("$counter_pid")
}
stop_vnc_counter() { kill -TERM "$counter_pid"; }

# RDP: the session's start script runs the counter as the session's account when asked by a
# file in its home ("run-MODE", then "stop"), so that it draws on the session's screen at the
# size the viewer gave it.
start_rdp_server() {
  [ -x "$host_program" ] || fail "no $host_program (scripts/build.sh debug XrdpSessionHost)"
  mkdir "$work/pki"
  sh "$top/RDP/core/TestData/mint-tls.sh" "$work/pki" >"$work/pki.log" 2>&1 || fail "no certificate: $(cat "$work/pki.log")"
  chmod 755 "$work/pki"
  chmod 644 "$work/pki/"*
  cat >"$work/session.sh" <<EOF
cd "\$HOME"
while :; do
  for mode in terminal moving; do
    if [ -e "run-\$mode" ]; then
      rm -f "run-\$mode"
      $python '$counter_dir/frame_counter.py' --mode \$mode --rate $rate --log "\$HOME/counter-\$mode.log" \
        2>"\$HOME/counter-\$mode.err" &
      echo \$! >counter.pid
    fi
  done
  if [ -e stop ]; then rm -f stop; kill "\$(cat counter.pid)"; fi
  sleep 0.05
done
EOF
  # The host's input is a pipe that only a sleeping process holds open, not one of the script's
  # descriptors, which every later process would inherit and so keep open.
  mkfifo "$work/host.in"
  "$host_program" "$work/pki/server.pem" "$work/pki/server.key" "$work/session.sh" <"$work/host.in" \
    >"$work/host.out" 2>"$work/host.err" &
  host_pid="$!"
  pids+=("$host_pid")
  sleep infinity >"$work/host.in" &
  host_input_pid="$!"
  pids+=("$host_input_pid")
  wait_until 90 has_line "$work/host.out" "^log " || fail "no xrdp session server: $(cat "$work/host.err")"
  rdp_port="$(awk '$1 == "port" {print $2}' "$work/host.out")"
  session_home="$(awk '$1 == "home" {print $2}' "$work/host.out")"
  session_log="$(awk '$1 == "log" {print $2}' "$work/host.out")"
  "$python" - "$home/.local/share/Halvane Zull" "$rdp_port" <<'EOF'
import os, plistlib, sys
data, port = sys.argv[1:3]
entry = {"serverUid": "R1", "name": "Win", "connectionType": "connectionTypeRDP", "address": "127.0.0.1",
         "rdp.port": int(port), "isViewResizeable": True}
os.makedirs(os.path.join(data, "servers"), exist_ok=True)
with open(os.path.join(data, "servers", "R1.hvserver"), "wb") as f:
    plistlib.dump(entry, f, fmt=plistlib.FMT_BINARY)
EOF
  url="halvane://stored/?byName=Win&rdpUsername=rdptest&rdpPassword=Sesame-42-not-secret"
  viewer_title='Win \(RDP\)'
}
# The session's display once its start script has said it, in server_display.
session_display_known() {
  server_display="$(sed -n 's/^display \(:[0-9]*\).*/\1/p' "$session_log" | head -1)"
  [ -n "$server_display" ]
}
rdp_session_size() {
  env XAUTHORITY="$session_home/.Xauthority" xdpyinfo -display "$server_display" 2>/dev/null |
    awk '/dimensions:/ {print $2}'
}
rdp_session_is_full_size() { [ "$(rdp_session_size)" = 1920x1080 ]; }
# After the viewer's size: the session's X server and xrdp, whose work bounds the frames.
rdp_server_ready() {
  wait_until 60 session_display_known || fail "the session did not say its display: $(cat "$session_log")"
  session_env=(XAUTHORITY="$session_home/.Xauthority")
  wait_until 60 rdp_session_is_full_size || fail "the session is $(rdp_session_size), not 1920x1080"
  local folder
  folder="$(dirname "$session_home")"
  server_pids="$(pgrep -d, -f "^/usr/lib/xorg/Xorg $server_display( |\$)" || true)"
  server_pids+=",$(pgrep -d, -f "^xrdp --nodaemon --config $folder/xrdp.ini" || true)"
}
start_rdp_counter() {
  counter_log="$session_home/counter-$1.log"
  touch "$session_home/run-$1"
}
stop_rdp_counter() { touch "$session_home/stop"; }

# --- The viewer's side.

start_x xvfb Xvfb -screen 0 2560x1600x24 -nolisten tcp -noreset
viewer_display="$started_display"
DISPLAY="$viewer_display" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
wait_until 30 wm_running || fail "openbox did not start: $(tail -5 "$work/openbox.log")"

# The program's own home, as the tests give it: nothing stored but the computer, updates looked
# for on a closed loopback port.
home="$work/home"
mkdir -p "$home/.config/Halvane" "$home/.local/share" "$home/.cache" "$home/.local/state" "$home/tmp" "$home/runtime"
chmod 700 "$home/runtime"
"$python" -c 'import plistlib, sys; plistlib.dump({"downloadServer": sys.argv[2]}, open(sys.argv[1], "wb"), fmt=plistlib.FMT_BINARY)' \
  "$home/.config/Halvane/settings.plist" "https://127.0.0.1:$(free_port)"
"start_${protocol}_server"

program_log="$work/program.log"
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$viewer_display" QT_QPA_PLATFORM=xcb \
  "${client_cpus[@]}" ${HALVANE_MEASURE_WRAPPER:-} "$program" --yloglevel=debug "$url" >"$program_log" 2>&1 &
program_pid="$!"
pids+=("$program_pid")
# Under a wrapper (HALVANE_MEASURE_WRAPPER, for example "heaptrack -o FILE") the program is one of
# its descendants: the one running the program's file.
program_below() {
  local queue=("$1") pid child
  while [ "${#queue[@]}" -gt 0 ]; do
    pid="${queue[0]}" queue=("${queue[@]:1}")
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ]; then program_pid="$pid"; return 0; fi
    for child in $(pgrep -P "$pid" || true); do queue+=("$child"); done
  done
  return 1
}
if [ -n "${HALVANE_MEASURE_WRAPPER:-}" ]; then
  wait_until 30 program_below "$program_pid" || fail "the program did not start under $HALVANE_MEASURE_WRAPPER"
fi
if [ "$protocol" = rdp ]; then
  # xrdp's certificate is its own: accepted in the window that asks.
  accept_certificate() {
    find_window "RDP Certificate" &&
      DISPLAY="$viewer_display" xdotool windowactivate --sync "$found_window" key space 2>/dev/null
  }
  wait_until 60 accept_certificate || fail "no certificate window: $(tail -20 "$program_log")"
fi
wait_until 90 has_line "$program_log" "fetched framebuffer." || fail "the viewer did not connect: $(tail -20 "$program_log")"
wait_until 60 find_window "$viewer_title" || fail "no viewer window"
viewer_window="$found_window"
# The window opens at 1024 wide, a VNC session scaled down to fit; grown to the session's size
# (its height follows the session's aspect) it shows the session one to one. An RDP session
# follows the window's view, which the toolbar and the window's edges leave smaller than the
# window: the height is corrected by what the view lacked. A size asked while the window is
# still being mapped may be lost: asked again until it holds.
window_height=$([ "$protocol" = rdp ] && echo 1112 || echo 1400)
one_to_one() {
  DISPLAY="$viewer_display" xdotool windowmove "$viewer_window" 0 0 windowsize "$viewer_window" 1920 "$window_height" 2>/dev/null
  wait_until 5 has_line "$program_log" "optimal scale: view 1920.0 x 1080.0" && return 0
  local view
  view="$(sed -n 's/.*optimal scale: view 1920.0 x \([0-9]*\).0,.*/\1/p' "$program_log" | tail -1)"
  [ -z "$view" ] || window_height=$((window_height + 1080 - view))
  return 1
}
wait_until 60 one_to_one ||
  fail "the viewer window did not take the session's size: $(grep 'optimal scale' "$program_log" | tail -3)"
[ "$protocol" != rdp ] || rdp_server_ready
idle_hwm="$(awk '/^VmHWM/ {print $2}' "/proc/$program_pid/status")"
echo "measure-viewer: connected; program $program_pid, idle peak $((idle_hwm / 1024)) MB" >&2

# With HALVANE_MEASURE_KEEP=1, what the viewer's display shows, as a picture in the work folder.
keep_picture() {
  [ "${HALVANE_MEASURE_KEEP:-0}" = 1 ] || return 0
  import -display "$viewer_display" -window root "$work/viewer-$1.png" 2>/dev/null || true
}
# The bare reader in each format asked for, for half the seconds, on the mode's screen, the
# program held meanwhile; what each read in bare-MODE-BITS-PART.json (PART before or after).
read_bare() {
  local bits half
  half="$(awk -v s="$seconds" 'BEGIN {print s / 2}')"
  kill -STOP "$program_pid"
  for bits in $reader_bits; do
    "${client_cpus[@]}" "$reader_program" "$vnc_port" "$half" "$bits" >"$work/bare-$1-$bits-$2.json" \
      2>"$work/bare-$1-$bits-$2.err" ||
      { kill -CONT "$program_pid"; fail "the bare reader failed on the $1 screen: $(cat "$work/bare-$1-$bits-$2.err")"; }
  done
  kill -CONT "$program_pid"
}
report=()
bare_report=()
threads=()
started_at=$SECONDS
# The software renderer takes every core it can get: the machine's load bounds what it shows.
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $modes; do
  "start_${protocol}_counter" "$mode"
  wait_until 30 has_line "$counter_log" "^frame " || fail "the $mode counter drew nothing: $(cat "${counter_log%.log}.err")"
  # The counter itself reads back from the session's own screen, so that a failure below is the
  # viewer's.
  env "${session_env[@]}" "$python" "$counter_dir/counter_reader.py" --display "$server_display" --seconds 1 --find-seconds 10 \
    >"$work/server-$mode.json" || fail "the $mode counter cannot be read on the session's screen: $(cat "$work/server-$mode.json")"
  [ "$protocol" != vnc ] || read_bare "$mode" before
  "$python" "$counter_dir/counter_reader.py" --display "$viewer_display" --seconds "$seconds" --find-seconds 60 \
    --pid "$program_pid" --server-pid "$server_pids" --samples "$work/samples-$mode.txt" >"$work/viewer-$mode.json" ||
    { keep_picture "$mode"; fail "the viewer shows no readable $mode counter: $(cat "$work/viewer-$mode.json")"; }
  keep_picture "$mode"
  [ "$protocol" != vnc ] || read_bare "$mode" after
  "stop_${protocol}_counter"
  wait_until 10 has_line "$counter_log" "^ended " || fail "the $mode counter did not end"
  cp "/proc/$program_pid/smaps_rollup" "$work/smaps_rollup-$mode.txt" 2>/dev/null || true
  cp "$counter_log" "$work/" 2>/dev/null || true
  line="$("$python" - "$work/viewer-$mode.json" "$counter_log" "$mode" "$unreadable_percent_limit" "$program_log" \
    "$received_line" "$work/received-$mode.rate" <<'EOF'
import datetime, json, sys, time
result = json.load(open(sys.argv[1]))
begin, end = result["begin"], result["end"]
completed = 0
for entry in open(sys.argv[2]):
    words = entry.split()
    if words[0] == "frame" and begin <= float(words[2]) <= end:
        completed += 1
# The frames the session received meanwhile: its log's line for each one, stamped with the time
# of day (the reader's times are the monotonic clock's).
def time_of_day(stamp):
    moment = datetime.datetime.fromtimestamp(stamp + time.time() - time.monotonic())
    return moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6
first, last = time_of_day(begin), time_of_day(end)
received = 0
for entry in open(sys.argv[5], errors="replace"):
    if sys.argv[6] not in entry:
        continue
    try:
        hours, minutes, seconds = entry.split()[0].split(":")
        stamp = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
    except ValueError:
        continue
    if first <= stamp <= last:
        received += 1
unreadable = 100.0 * result["unreadable"] / max(1, result["samples"])
with open(sys.argv[7], "w") as rate:
    rate.write("%.6f\n" % (received / (end - begin) if end > begin else 0.0))
ratio = result["distinct"] / completed if completed else 0.0
shown_of_received = result["distinct"] / received if received else 0.0
print("%-9s %9d %8d %6d %6.3f %6.3f %6.2f %8d %9d %6.1f%% %5.2f %7.2f" % (
    sys.argv[3], completed, received, result["distinct"], ratio, shown_of_received, result["cores"],
    result["vm_hwm_kb"] // 1024, result["samples"], unreadable, result["cell"] / 10.0, result["server_cores"]))
sys.exit(1 if completed == 0 or received == 0 or unreadable > float(sys.argv[4]) else 0)
EOF
)" || fail "the $mode measurement cannot be trusted: $line"
  report+=("$line")
  for bits in $reader_bits; do
    [ "$protocol" = vnc ] || break
    bare_report+=("$("$python" - "$mode" "$work/bare-$mode-$bits-before.json" "$work/bare-$mode-$bits-after.json" \
      "$work/received-$mode.rate" "$counter_log" <<'EOF'
import json, sys
mode, before, after, received, counter = sys.argv[1:6]
parts = [json.load(open(before)), json.load(open(after))]
frames = [float(entry.split()[2]) for entry in open(counter) if entry.startswith("frame ")]
updates = sum(part["updates"] for part in parts)
seconds = max(sum(part["end"] - part["begin"] for part in parts), 1e-9)
completed = sum(1 for part in parts for stamp in frames if part["begin"] <= stamp <= part["end"])
bare_rate = updates / seconds
received_rate = float(open(received).read())
print("%-9s %5d %8.2f %8.2f %8.3f %10.2f %9.1f" % (
    mode, parts[0]["bits_per_pixel"], bare_rate, received_rate, received_rate / bare_rate if bare_rate else 0.0,
    completed / seconds, sum(part["bytes"] for part in parts) / seconds / 1e6))
EOF
)")
  done
  threads+=("$mode: $("$python" -c 'import json, sys; print(", ".join("%s %.2f" % tuple(t) for t in json.load(open(sys.argv[1]))["thread_cores"]))' "$work/viewer-$mode.json")")
done
memory="$("$python" "$counter_dir/memory_map.py" "$program_pid")"

echo "frames a second $rate, $seconds s a mode, viewer 1920x1080 over $protocol, program $program"
echo "idle peak memory: $((idle_hwm / 1024)) MB; the machine's load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, $(nproc) cores"
printf '%-9s %9s %8s %6s %6s %6s %6s %8s %9s %7s %5s %7s\n' mode completed received shown ratio "of rcv" cores "peak MB" \
  samples unread scale "server"
printf '%s\n' "${report[@]}"
if [ "${#bare_report[@]}" -gt 0 ]; then
  echo "the bare reader on the same server and screen, half as long right before and half right after, the program held; updates a second:"
  printf '%-9s %5s %8s %8s %8s %10s %9s\n' mode bits bare session "of bare" "counter/s" "bare MB/s"
  printf '%s\n' "${bare_report[@]}"
fi
echo "the program's busiest threads, in cores:"
printf '  %s\n' "${threads[@]}"
echo "the program's resident memory at the end, by mapping:"
printf '%s\n' "$memory" | sed 's/^/  /'
echo "measured in $((SECONDS - started_at)) s"
