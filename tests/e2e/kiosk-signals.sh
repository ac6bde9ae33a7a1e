#!/usr/bin/env bash
# The real program on a stand-in installation (offscreen), ended by SIGTERM and
# by SIGINT, each within 5 s and through its close path (windows closed,
# databases detached, exit status 0):
# - once its embedded engine has attached the company: the places of the
#   screen's elements are then written beside the program;
# - with a company server that does not answer: inside the box that tells the
#   failed attach, with the reconnect loop behind it.
#   kiosk-signals.sh PROGRAM FIXTURE_TOOL WORK_FOLDER [LOST_SERVER_PORT]
set -euo pipefail
program="$1" fixture="$2" work="$3" lost_port="${4:-3139}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
settings="$work/kiosk/LumbrazetalConfig.ini"
cp "$settings" "$work/attached.ini"
# Nothing listens on that port of the loopback: the server counts as unreachable.
sed "s|^DB=.*|DB=127.0.0.1/$lost_port:$work/TIENDA.fdb|" "$work/attached.ini" >"$work/lost.ini"

failures=0
placement="$work/kiosk/lumbrazetal.ini"
for state in attached lost; do
  for signal in TERM INT; do
    what="SIG$signal ($state)"
    cp "$work/$state.ini" "$settings"
    rm -f "$placement"
    launch_kiosk offscreen "$work/kiosk/lumbrazetal"
    pid=$KIOSK_PID
    if [ "$state" = attached ]; then
      # The engine installs its own handlers when it attaches the company; the
      # start sequence goes on to install the procedures and lay the screen out.
      await_state "kiosk ready" ||
        { echo "FAIL: the kiosk did not attach the company"; kill -KILL "$pid"; exit 1; }
    else
      # The failed attach is told in a box first; the reconnect loop then waits.
      await_state "message box shown" ||
        { echo "FAIL: the kiosk did not tell the failed attach"; kill -KILL "$pid"; exit 1; }
    fi

    kill "-$signal" "$pid"
    if ! ended_within_5s "$pid"; then
      echo "FAIL: $what did not end the kiosk within 5 s"
      kill -KILL "$pid"
      failures=$((failures + 1))
      continue
    fi
    status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "FAIL: after $what the kiosk exited with $status, not through its close path"
      failures=$((failures + 1))
    elif [ "$state" = attached ] && ! grep -q '^\[vArt\]' "$placement" 2>/dev/null; then
      echo "FAIL: after $what the kiosk did not write its placement file"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "the kiosk ended cleanly on SIGTERM and SIGINT, attached and waiting for its server"
exit "$failures"
