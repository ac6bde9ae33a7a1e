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

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
write_demo_settings "$work/kiosk" "$data" TIENDA

failures=0
placement="$work/kiosk/lumbrazetal.ini"
for signal in TERM INT; do
  rm -f "$placement"
  QT_QPA_PLATFORM=offscreen "$work/kiosk/lumbrazetal" &
  pid=$!
  # The engine installs its own handlers when it attaches the company.
  attached=
  for _ in $(seq 100); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q 'TIENDA.fdb'; then attached=1; break; fi
    sleep 0.1
  done
  [ -n "$attached" ] || { echo "FAIL: the kiosk did not attach the company"; kill -KILL "$pid"; exit 1; }
  sleep 0.5 # the procedure install follows the attach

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
