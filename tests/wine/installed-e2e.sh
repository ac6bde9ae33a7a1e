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

# read_until WINDOW PICTURE WORD PSM [CONVERT_OPTION...]: takes the picture of
# the window until OCR reads WORD in it (the program paints in its own time),
# 20 times at most; the options cut the picture first (-resize 150% unless given).
read_until() {
  local window="$1" picture="$work/$2.png" word="$3" psm="$4"
  shift 4
  [ $# -gt 0 ] || set -- -resize 150%
  for _ in $(seq 20); do
    import -window "$window" "$picture"
    grep -qF "$word" <<<"$(picture_text "$picture" ocr "$psm" "$@")" && return 0
    sleep 0.1
  done
  return 1
}

# any_window: the id of a visible window of the prefix's programs.
any_window() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | head -1 | grep .
}

# --- no client: the message, then a non-zero exit.
copy_wine_prefix "$base" "$work/no-client" no
launch_windows_kiosk LANG=es_MX.UTF-8
box="$(await "$KIOSK_PID" "the missing-client message" any_window)" || box=""
if [ -n "$box" ]; then
  read_until "$box" missing-client "«Cliente" 6 ||
    fail "the missing-client message does not point to the installer's «Cliente de Firebird»; it reads: $(picture_text "$work/missing-client.png" ocr 6 -resize 150% | tr '\n' ' ')"
  # Qt's own texts (the box's button) in Spanish: the installed translation was found.
  grep -F "traducción de Qt" "$KIOSK_LOG" && fail "the program found no Qt translation in $WIN_KIOSK_DIR"
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  rc=0
  for _ in $(seq 300); do kill -0 "$KIOSK_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$KIOSK_PID" 2>/dev/null; then
    fail "the program did not end once the missing-client message was answered"
    stop_pid "$KIOSK_PID"
  else
    wait "$KIOSK_PID" || rc=$?
    [ "$rc" -ne 0 ] || fail "the program ended with exit code 0 without a Firebird client"
  fi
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
# A first run has no settings: their empty user replaces the one the launcher
# bar names (CAJERO) and their default connection "Local" is none of the
# registry's, so no connection is chosen and the user box is empty.
dialog_text() {
  import -window "$dialog" "$work/$1.png"
  picture_text "$work/$1.png" ocr 4 -resize 150%
}
text="$(dialog_text setup-dialog)"
for want in "usuario:" "Contraseña:" "Precio a mostrar:" "Cliente eventual:"; do
  grep -qF "$want" <<<"$text" || fail "the setup dialog does not show \"$want\"; it reads: $(echo $text)"
done
for unwanted in CAJERO Bodega Tienda; do
  ! grep -qF "$unwanted" <<<"$text" || fail "the first run's setup dialog shows \"$unwanted\" chosen"
done
# The connection box lists both connections in the registry's order. OCR
# cannot read an entry inside the dotted frame of the focus: the arrow key
# first chooses the first entry, read in the closed box from inside that frame
# alone (the box's place in the dialog is fixed); opened, the box then marks
# that one and shows the second one plainly.
press Tab Down
read_until "$dialog" setup-first-connection Bodega 7 -crop 200x17+139+171 +repage -resize 300% || fail "the connection box's first entry is not Bodega"
press alt+Down
# The editable box (a connection may be typed) opens its list in a smaller face.
read_until root setup-connections Tienda 11 -resize 300% || fail "the opened connection box does not list Tienda after Bodega"

finish "pictures: $work/*.png" \
  "the installed program showed the missing-client message, its version and the registry's connections; pictures: $work/*.png"
