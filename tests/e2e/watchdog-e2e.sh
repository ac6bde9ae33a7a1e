#!/usr/bin/env bash
# systemd's watchdog as the real program under Xvfb meets it, with this test
# standing in for the service manager (notify-manager.py on NOTIFY_SOCKET,
# WATCHDOG_USEC set): READY=1 once the kiosk is ready, after the pings that
# keep its start going; WATCHDOG=1 at least every third of the interval while
# the slideshow runs, while a result waits for the idle delay and while the
# setup dialog is open; none while gdb holds the UI thread in a sleep (the
# other threads running), and the pings back after it.
#   watchdog-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
mkdir -p "$work/fotos"
sed -i -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nimagenes=$work/fotos|" \
  -e "s|^SegsEntre=.*|SegsEntre=1|" -e "s|^SegsIniciar=.*|SegsIniciar=60|" \
  "$work/kiosk/LumbrazetalConfig.ini"
convert -size 640x480 xc:red "$work/fotos/calida.jpg"
convert -size 640x480 xc:blue "$work/fotos/fria.png"

notices="$work/notify.log" socket="lz-notify-$$-$RANDOM"
python3 "$here/notify-manager.py" "$socket" "$notices" &
manager=$!
trap 'stop_kiosk_and_xvfb; kill "$manager" 2>/dev/null || true' EXIT
until [ -s "$notices" ]; do sleep 0.05; done
# 6 s: a ping a second, at most 2 s apart.
interval_s=6
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_xvfb
# The kiosk's alone: the X server would say READY=1 too.
NOTIFY_SOCKET="@$socket" WATCHDOG_USEC=$((interval_s * 1000000)) start_kiosk "$work/kiosk/lumbrazetal"
failures=0

now() { date +%s.%N; }
# pings_between FROM TO: fails unless WATCHDOG=1 came at most a third of the
# interval apart from FROM to TO; prints the longest gap.
pings_between() {
  awk -v from="$1" -v to="$2" -v most="$interval_s" '
    $2 ~ /(^|\|)WATCHDOG=1/ && $1 > from && $1 < to { if ($1 - last > gap) gap = $1 - last; last = $1 }
    BEGIN { last = from }
    END { if (to - last > gap) gap = to - last; printf "%.2f\n", gap; exit !(gap <= most / 3) }' "$notices"
}
# phase WHAT SECONDS: the pings over the next SECONDS.
phase() {
  local from gap
  from="$(now)"
  sleep "$2"
  gap="$(pings_between "$from" "$(now)")" ||
    fail "while $1 the pings came up to $gap s apart, more than a third of ${interval_s} s"
  echo "while $1: pings at most $gap s apart"
}
# middle: what the middle of the screen shows, as red, blue or white.
middle() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -gravity center -crop 200x200+0+0 +repage -resize 1x1\! \
    -format '%[fx:r > 0.8 && b < 0.3 ? 1 : (b > 0.8 && r < 0.3 ? 2 : 0)]' info: |
    sed 's/^1$/red/; s/^2$/blue/; s/^0$/white/'
}

# READY=1 once, after pings that extended the start.
awk '$2 ~ /^READY=1/ { ready++ } $2 ~ /EXTEND_TIMEOUT_USEC=/ && !ready { extended++ }
     END { exit !(ready == 1 && extended >= 1) }' "$notices" ||
  fail "no READY=1 once after the start's pings: $(cut -d' ' -f2 "$notices" | sort | uniq -c | tr '\n' ' ')"

# The slideshow changes its picture meanwhile: it runs.
first="$(middle)"
phase "the slideshow runs" 3
[ "$first" != white ] && [ "$(middle)" != white ] || fail "the slideshow was not showing pictures"
changed=no
for _ in $(seq 20); do [ "$(middle)" != "$first" ] && { changed=yes; break; }; sleep 0.2; done
[ "$changed" = yes ] || fail "the slideshow did not change its picture"

scan 7501000000005 || fail "no result for a scan"
phase "a result waits for the idle delay" 3

mark="$(state_mark)"
xdotool type --delay 10 conf
xdotool key Return
if await_state "setup ready, signed out" "$mark"; then
  phase "the setup dialog is open" 3
else
  fail "conf did not open the setup dialog"
fi

# Held from outside, as a blocked call would hold it: gdb makes the UI thread
# sleep 4 s. No ping comes meanwhile; the other threads are not stopped.
gdb -p "$KIOSK_PID" -batch -nx -q -iex 'set auto-solib-add off' -ex 'sharedlibrary libc\.so' -ex "shell date +%s.%N >'$work/held-from'" \
  -ex 'thread 1' -ex 'call (unsigned int)sleep(4)' -ex "shell date +%s.%N >'$work/held-to'" \
  >"$work/gdb.log" 2>&1 &
gdb_pid=$!
until [ -s "$work/held-from" ] || ! kill -0 "$gdb_pid" 2>/dev/null; do sleep 0.05; done
sleep 1.5
stopped="$(cat /proc/"$KIOSK_PID"/task/*/stat 2>/dev/null | awk '$3 == "t"' | wc -l)"
threads="$(ls /proc/"$KIOSK_PID"/task | wc -l)"
wait "$gdb_pid" || fail "gdb could not hold the UI thread: $(tail -3 "$work/gdb.log")"
if [ -s "$work/held-to" ]; then
  from="$(cat "$work/held-from")" to="$(cat "$work/held-to")"
  [ "$stopped" -eq 0 ] || fail "$stopped of $threads threads were stopped while the UI thread slept"
  pings="$(awk -v from="$from" -v to="$to" '$2 ~ /WATCHDOG=1/ && $1 > from && $1 < to' "$notices" | wc -l)"
  [ "$pings" -eq 0 ] || fail "$pings pings came while the UI thread was held"
  echo "held $(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.1f", b - a }') s: $pings pings; $threads threads, $stopped stopped"
  phase "the UI thread runs again" 3
else
  fail "gdb did not hold the UI thread: $(tail -3 "$work/gdb.log")"
fi
kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
finish "notices: $notices" "READY=1 after the start; pings from the UI thread's loop, none while it was held"
