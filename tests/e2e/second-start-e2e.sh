#!/usr/bin/env bash
# One kiosk per session: with the real program running on a stand-in
# installation (offscreen), a second start of the same program (autostart and
# a double-click) asks the running kiosk to come forward and ends at once,
# having written nothing; the first kiosk runs on. A start while the kiosk is
# closing (its end waits a while for the scan journal, whose thread is stuck
# listing the data folder as on a share that stopped answering) waits for it
# and then runs.
#   second-start-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER [STUCK_SHARE_LIBRARY]
set -euo pipefail
program="$1" fixture="$2" work="$3" stuck_share="${4:-}"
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
done_what="a second start brought the running kiosk forward and ended, writing nothing"

if [ -n "$stuck_share" ]; then
  rm -f "$work/stuck-mark"
  # The earlier kiosk's "kiosk ready" must not be read before the new one
  # truncates its log.
  : >"$work/kiosk/stderr.log"
  # The sanitizer build's runtime then no longer comes first: let it be.
  LD_PRELOAD="$stuck_share" LZ_STUCK_FOLDER="$work/kiosk" LZ_STUCK_MARK="$work/stuck-mark" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    launch_kiosk offscreen "$work/kiosk/lumbrazetal"
  first=$KIOSK_PID
  first_log=$KIOSK_LOG
  await_state "kiosk ready" || { echo "FAIL: the kiosk with a stuck journal did not start"; exit 1; }
  for _ in $(seq 100); do [ -e "$work/stuck-mark" ] && break; sleep 0.1; done
  [ -e "$work/stuck-mark" ] || fail "the journal never listed the data folder"
  log="$work/kiosk/lumbrazetal.log"
  ends="$(grep -c 'Fin del programa' "$log" || true)"
  kill -TERM "$first"
  # The end line follows the kiosk's word that it is closing; its end then
  # waits 2 s for the journal.
  for _ in $(seq 200); do
    [ "$(grep -c 'Fin del programa' "$log" || true)" -gt "$ends" ] && break
    sleep 0.05
  done
  kill -0 "$first" 2>/dev/null || fail "the kiosk had already ended: nothing was left to wait for"
  QT_QPA_PLATFORM=offscreen QT_MESSAGE_PATTERN='%{if-category}%{category}: %{endif}%{message}' \
    QT_LOGGING_RULES="lz.state.debug=true" "$work/kiosk/lumbrazetal" 2>"$work/third.log" &
  third=$!
  trap 'kill -KILL "$first" "$third" 2>/dev/null || true' EXIT
  KIOSK_PID=$third KIOSK_LOG="$work/third.log"
  await_state "kiosk ready" || fail "a start while the kiosk was closing did not run"
  ended_within_5s "$first" || fail "the closing kiosk did not end"
  grep -q "brought to front" "$first_log" && fail "the closing kiosk was asked to come forward"
  kill -TERM "$third"
  ended_within_5s "$third" || fail "the new kiosk did not end on SIGTERM"
  done_what="$done_what; a start while the kiosk was closing waited for it and ran"
fi
finish "log: $KIOSK_LOG" "$done_what"
