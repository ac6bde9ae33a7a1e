#!/usr/bin/env bash
# The real program on a stand-in installation (offscreen), ended by SIGTERM and
# by SIGINT, each within 5 s and through its close path (windows closed,
# databases detached, exit status 0):
# - once its embedded engine has attached the company: the places of the
#   screen's elements are then written beside the program;
# - with a company server that does not answer: the failed attach told on the
#   kiosk's screen, with the reconnect loop waiting;
# - with the picture folder on a share that stopped answering: its listing
#   never returns (STUCK_SHARE_LIBRARY, loaded before the program, makes it so).
#   kiosk-signals.sh PROGRAM FIXTURE_TOOL WORK_FOLDER [LOST_SERVER_PORT [STUCK_SHARE_LIBRARY]]
set -euo pipefail
program="$1" fixture="$2" work="$3" lost_port="${4:-3139}" stuck_share="${5:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
settings="$work/kiosk/LumbrazetalConfig.ini"
cp "$settings" "$work/attached.ini"
# Nothing listens on that port of the loopback: the server counts as unreachable.
sed "s|^DB=.*|DB=127.0.0.1/$lost_port:$work/TIENDA.fdb|" "$work/attached.ini" >"$work/lost.ini"
# The first picture change lists the folder a millisecond after the start.
mkdir -p "$work/carpeta-colgada"
{ grep -v '^imagenes=' "$work/attached.ini" | sed '/^\[Imagenes\]/,$d'
  printf 'imagenes=%s\r\n[Imagenes]\r\nSegsEntre=1\r\nSegsIniciar=60\r\n' "$work/carpeta-colgada"
} >"$work/stuck.ini"
states="attached lost"
[ -z "$stuck_share" ] || states="$states stuck"

failures=0
placement="$work/kiosk/lumbrazetal.ini"
for state in $states; do
  for signal in TERM INT; do
    what="SIG$signal ($state)"
    cp "$work/$state.ini" "$settings"
    rm -f "$placement"
    rm -f "$work/stuck-mark"
    if [ "$state" = stuck ]; then
      # The sanitizer build's runtime then no longer comes first: let it be.
      LD_PRELOAD="$stuck_share" LZ_STUCK_MARK="$work/stuck-mark" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        launch_kiosk offscreen "$work/kiosk/lumbrazetal"
    else
      launch_kiosk offscreen "$work/kiosk/lumbrazetal"
    fi
    pid=$KIOSK_PID
    if [ "$state" = stuck ]; then
      for _ in $(seq 300); do [ -e "$work/stuck-mark" ] && break; sleep 0.1; done
      [ -e "$work/stuck-mark" ] ||
        { echo "FAIL: the kiosk never listed its picture folder"; kill -KILL "$pid"; exit 1; }
    elif [ "$state" = attached ]; then
      # The engine installs its own handlers when it attaches the company; the
      # start sequence goes on to install the procedures and lay the screen out.
      await_state "kiosk ready" ||
        { echo "FAIL: the kiosk did not attach the company"; kill -KILL "$pid"; exit 1; }
    else
      # The failed attach is told on the screen; the reconnect loop waits.
      await_state "waiting for the server" ||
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
[ "$failures" -eq 0 ] && echo "the kiosk ended cleanly on SIGTERM and SIGINT: attached, waiting for its server${stuck_share:+, listing a share that never answers}"
exit "$failures"
