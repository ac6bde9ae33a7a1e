#!/usr/bin/env bash
# How long a frozen kiosk stays frozen under systemd's watchdog: from the
# moment its UI thread stops (gdb holds it in a sleep, the other threads
# running) to a scan priced again by the kiosk started anew. This script plays
# the service manager as the kiosk unit sets it up: NOTIFY_SOCKET and
# WATCHDOG_USEC for the kiosk, the end of a kiosk that sent no WATCHDOG=1 for
# WatchdogSec= (SIGABRT, as systemd's WatchdogSignal=), its ExecStopPost= with
# SERVICE_RESULT=watchdog, RestartSec=2, and the new start. The real program
# runs under Xvfb on the embedded demo database; it idles for two ping
# intervals first, so the pings' spacing shows.
#   bench/watchdog-recovery.sh [BUILD_FOLDER [WATCHDOG_SECONDS]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build}")" watchdog_s="${2:-30}" restart_s=2
source "$here/../scripts/xvfb-kiosk.sh"
work="$(mktemp -d)"
configured_installation "$build/app/lumbrazetal" "$build/fixture/microsip-fixture" "$work" TIENDA >/dev/null
notices="$work/notify.log" socket="lz-recovery-$$"
python3 "$here/../tests/e2e/notify-manager.py" "$socket" "$notices" &
manager=$!
gdb_pid=""
trap 'stop_kiosk_and_xvfb; [ -z "$gdb_pid" ] || kill -KILL "$gdb_pid" 2>/dev/null; kill "$manager" 2>/dev/null; rm -rf "$work"' EXIT
until [ -s "$notices" ]; do sleep 0.05; done
ulimit -c 0
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_xvfb
unit_start() {
  NOTIFY_SOCKET="@$socket" WATCHDOG_USEC=$((watchdog_s * 1000000)) start_kiosk "$work/kiosk/lumbrazetal"
}
now() { date +%s.%N; }
last_ping() { awk '$2 ~ /WATCHDOG=1/ { t = $1 } END { print t }' "$notices"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

unit_start
scan 7501000000005
sleep $((watchdog_s / 3 + 1))
# From gdb's attach on, the kiosk's threads are stopped, then its UI thread sleeps.
held="$(now)"
gdb -p "$KIOSK_PID" -batch -nx -q -iex 'set auto-solib-add off' -ex 'sharedlibrary libc\.so' -ex "shell date +%s.%N >'$work/held-from'" -ex 'thread 1' \
  -ex 'call (unsigned int)sleep(3600)' >/dev/null 2>&1 &
gdb_pid=$!
until [ -s "$work/held-from" ]; do sleep 0.05; done
# The service manager's watchdog: no ping for the interval ends the kiosk.
while awk -v last="$(last_ping)" -v now="$(now)" -v w="$watchdog_s" 'BEGIN { exit !(now - last < w) }'; do
  sleep 0.1
done
killed="$(now)"
kill -KILL "$gdb_pid"
wait "$gdb_pid" 2>/dev/null || true
gdb_pid=""
kill -ABRT "$KIOSK_PID"
wait "$KIOSK_PID" 2>/dev/null || true
SERVICE_RESULT=watchdog "$work/kiosk/lumbrazetal" --servicio-detenido >/dev/null
sleep "$restart_s"
started="$(now)"
unit_start
ready="$(now)"
scan 7501000000005
priced="$(now)"
echo "watchdog: WatchdogSec=$watchdog_s, pings every $(awk -v held="$held" '$2 ~ /WATCHDOG=1/ && $1 < held { if (p) { d = $1 - p; if (d > m) m = d } p = $1 } END { printf "%.1f", m }' "$notices") s at most before the hang, RestartSec=$restart_s"
echo "  UI thread held to the kiosk ended:   $(elapsed "$held" "$killed") s"
echo "  new start to kiosk ready:            $(elapsed "$started" "$ready") s"
echo "  kiosk ready to the scan priced:      $(elapsed "$ready" "$priced") s"
echo "  hang to a priced scan again:         $(elapsed "$held" "$priced") s"
echo "  the new start's log: $(grep -o 'El kiosco anterior.*' "$work/kiosk/lumbrazetal.log" | tail -1)"
