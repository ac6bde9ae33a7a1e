#!/usr/bin/env bash
# Layout mode of the real program under Xvfb: a real mouse click on the save
# button, over the full-window picture, saves the arrangement, leaves layout
# mode and starts the program again.
#   layout-mode-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
settings="$work/kiosk/LumbrazetalConfig.ini"
sed -i 's/^\[Lumbrazetal\]$/[Lumbrazetal]\nMoverElementos=S/' "$settings"

new=""
cleanup() {
  [ -n "$new" ] && stop_pid "$new"
  stop_kiosk_and_xvfb
}
trap cleanup EXIT
start_xvfb 1366x768
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_kiosk "$work/kiosk/lumbrazetal"
x_settle

failures=0
old="$KIOSK_PID"
# The save button fills the bottom-right corner, 33 pixels a side.
xdotool mousemove 1349 751 click 1
for _ in $(seq 300); do
  new="$(pgrep -x -f "$work/kiosk/lumbrazetal" | grep -vx "$old" | head -1)" || true
  [ -n "$new" ] && ! kill -0 "$old" 2>/dev/null && break
  new=""
  sleep 0.1
done
[ -n "$new" ] || fail "the click on the save button did not start the program again"
grep -q '^MoverElementos=N' "$settings" || fail "layout mode is still on: $(grep MoverElementos "$settings")"
[ -f "$work/kiosk/lumbrazetal.ini" ] || fail "no placement file was written"
finish "see $work" "a real click on the save button saved the places and restarted the program"
