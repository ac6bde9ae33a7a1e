#!/usr/bin/env bash
# The real program on a stand-in installation (offscreen), ended by SIGTERM and
# by SIGINT once its embedded engine has attached the company: it must take
# the normal way out (windows closed, databases detached, the places of the
# screen's elements written beside the program) and exit with 0.
#   kiosk-signals.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA

failures=0
placement="$work/kiosk/lumbrazetal.ini"
for signal in TERM INT; do
  rm -f "$placement"
  launch_kiosk offscreen "$work/kiosk/lumbrazetal"
  pid=$KIOSK_PID
  # The engine installs its own handlers when it attaches the company; the
  # start sequence goes on to install the procedures and lay the screen out.
  await_state "kiosk ready" ||
    { echo "FAIL: the kiosk did not attach the company"; kill -KILL "$pid"; exit 1; }

  kill "-$signal" "$pid"
  ended=
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  if [ -z "$ended" ]; then
    echo "FAIL: SIG$signal did not end the kiosk within 5 s"
    kill -KILL "$pid"
    failures=$((failures + 1))
    continue
  fi
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: after SIG$signal the kiosk exited with $status, not through its close path"
    failures=$((failures + 1))
  elif ! grep -q '^\[vArt\]' "$placement" 2>/dev/null; then
    echo "FAIL: after SIG$signal the kiosk did not write its placement file"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "the kiosk ended cleanly on SIGTERM and SIGINT"
exit "$failures"
