#!/usr/bin/env bash
# One kiosk per session: with the real program running on a stand-in
# installation (offscreen), a second start of the same program (autostart and
# a double-click) asks the running kiosk to come forward and ends at once,
# having written nothing; the first kiosk runs on.
#   second-start-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
launch_kiosk offscreen "$work/kiosk/lumbrazetal"
first=$KIOSK_PID
trap 'kill -KILL "$first" 2>/dev/null || true' EXIT
await_state "kiosk ready" || { echo "FAIL: the first kiosk did not start"; exit 1; }

# What lies beside the program, where the kiosk writes (its log is elsewhere).
snapshot() {
  find "$work/kiosk" -path "$work/kiosk/stderr.log" -prune -o -type f -printf '%P %s %T@\n' | sort
}
before="$(snapshot)"
mark="$(state_mark)"

failures=0
status=0
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="lz.state.debug=true" \
  timeout 20 "$work/kiosk/lumbrazetal" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status (124: it did not end)"
[ -s "$work/second.log" ] && fail "the second start said: $(cat "$work/second.log")"
await_state "brought to front" "$mark" || fail "the running kiosk was not asked to come forward"
[ "$(snapshot)" = "$before" ] || fail "the second start changed the program's folder:
$(diff <(echo "$before") <(snapshot))"
kill -0 "$first" 2>/dev/null || fail "the first kiosk is no longer running"

kill -TERM "$first"
ended_within_5s "$first" || fail "the first kiosk did not end on SIGTERM"
finish "log: $KIOSK_LOG" "a second start brought the running kiosk forward and ended, writing nothing"
