# Shared by the measuring scripts, sourced after they set measure_name (their name in messages),
# python and work (their work folder): the processes they start (pids, ended last first at exit,
# the work folder kept with HALVANE_MEASURE_KEEP=1), bounded waits and lines of logs.
# shellcheck shell=bash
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
    echo "$measure_name: logs in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap stop_all EXIT
trap 'exit 130' INT TERM

fail() { echo "$measure_name: $*" >&2; exit 1; }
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
line_count() { grep -c -- "$2" "$1" 2>/dev/null || true; }
has_lines() { [ "$(line_count "$1" "$2")" -ge "$3" ]; }
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# An X server started with -displayfd 3; its display, once it is up, in started_display.
start_x() {
  local name="$1"; shift
  "$@" -displayfd 3 3>"$work/$name.display" >"$work/$name.log" 2>&1 &
  pids+=("$!")
  wait_until 30 test -s "$work/$name.display" || fail "$name did not start: $(tail -5 "$work/$name.log")"
  started_display=":$(head -1 "$work/$name.display")"
}
