#!/usr/bin/env bash
# The installed Windows program under Wine on Xvfb, read back with OCR:
#  - with no Firebird client anywhere it says which library is missing and
#    where it looked, and ends with a non-zero exit code once answered;
#  - with the client beside it, no settings file and two of Microsip's
#    connections in Wine's registry (32-bit view), the splash shows the version
#    of the program's version resource and the setup dialog lists both.
#   installed-e2e.sh BASE_PREFIX WORK_FOLDER
set -euo pipefail
base="$1" work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

rm -rf "$work"
mkdir -p "$work"
trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0

# any_window: the id of a visible window of the prefix's programs.
any_window() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | head -1 | grep .
}

# --- no client: the message, then a non-zero exit.
copy_wine_prefix "$base" "$work/no-client" no
launch_windows_kiosk LANG=es_MX.UTF-8
box="$(await "$KIOSK_PID" "the missing-client message" any_window)" || box=""
if [ -n "$box" ]; then
  x_settle
  import -window root "$work/missing-client.png"
  text="$(picture_text "$work/missing-client.png" ocr 6 -resize 150%)"
  grep -qiF "fbclient.dll" <<<"$text" ||
    fail "the missing-client message does not name fbclient.dll; it reads: $(echo $text)"
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  rc=0
  for _ in $(seq 300); do kill -0 "$KIOSK_PID" 2>/dev/null || break; sleep 0.1; done
  wait "$KIOSK_PID" || rc=$?
  [ "$rc" -ne 0 ] || fail "the program ended with exit code 0 without a Firebird client"
else
  fail "no message appeared without a Firebird client"
fi
KIOSK_PID=""
wineserver -k 2>/dev/null || true

# --- first run: splash, then the setup dialog listing the registry's connections.
copy_wine_prefix "$base" "$work/first-run"
microsip_connection Bodega "" 0 'C:\Microsip datos\'
microsip_connection Tienda "127.0.0.1/3050" 0 'C:\Microsip datos\' CAJERO
launch_windows_kiosk LANG=es_MX.UTF-8

# The splash closes itself after two seconds: the program is held still while
# its picture is taken, so a slow machine cannot lose it.
splash=""
for _ in $(seq 600); do
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 357x361" && splash="$w"
  done
  [ -n "$splash" ] && break
  kill -0 "$KIOSK_PID" 2>/dev/null || break
  sleep 0.05
done
splash_text=""
while [ -n "$splash" ] && xdotool getwindowname "$splash" >/dev/null 2>&1; do
  pids="$(windows_kiosk_pids)"
  kill -STOP $pids 2>/dev/null || true
  import -window "$splash" "$work/splash.png" 2>/dev/null || true
  kill -CONT $pids 2>/dev/null || true
  splash_text="$(picture_text "$work/splash.png" ocr 6 -resize 150%)"
  grep -qF "Versión 1.0.0.0" <<<"$splash_text" && break
done
[ -n "$splash" ] || fail "no splash window of 357x361 appeared"
grep -qF "Versión 1.0.0.0" <<<"$splash_text" ||
  fail "the splash does not show \"Versión 1.0.0.0\"; it reads: $(echo $splash_text)"

await_state "setup ready" || fail "the setup dialog did not open"
dialog="$(window_of "$KIOSK_PID" "Quelvara Punto de Venta" || any_window)"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
x_settle
import -window root "$work/setup.png"
# The user's launcher bar names the last connection and its user.
text="$(picture_text "$work/setup.png" setup 6)"
for want in CAJERO Tienda; do
  grep -qF "$want" <<<"$text" || fail "the setup dialog does not show \"$want\"; it reads: $(echo $text)"
done
# The connection box, opened, lists both connections in the registry's order.
press Tab alt+Down
x_settle
import -window root "$work/setup-connections.png"
text="$(picture_text "$work/setup-connections.png" list 6)"
grep -qzE "Bodega.*Tienda" <<<"$text" ||
  fail "the opened connection box does not list Bodega and Tienda; it reads: $(echo $text)"

finish "pictures: $work/*.png" \
  "the installed program showed the missing-client message, its version and the registry's connections; pictures: $work/*.png"
