#!/usr/bin/env bash
# A kiosk set up against the loopback server, tried as a customer would: "conf"
# opens a sign-in and nothing more, a wrong password signs nowhere in, Esc and
# a sign-in left alone both give the kiosk back to pricing; the close corner
# keeps the kiosk through a wrong password and Esc, and ends it on the right one.
#   operator-gate-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER SERVER_FOLDER PORT
set -euo pipefail
program="$1" fixture="$2" work="$3" server="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
password="$(cat "$server/password")"
typed="127.0.0.1/$port:${data%/}"
write_demo_settings "$work/kiosk" "$typed/" TIENDA
settings="$work/kiosk/LumbrazetalConfig.ini"
sed -i -e "s|^passw=.*|passw=$(printf '%s' "$password" | base64 -w0)|" \
  -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nConexion=$typed|" "$settings"
# Nowhere holds Microsip's connections: the dialog shows the one saved.
mkdir -p "$work/xdg/etc" "$work/xdg/data"
export XDG_CONFIG_DIRS="$work/xdg/etc" XDG_DATA_HOME="$work/xdg/data"

trap stop_kiosk_and_xvfb EXIT
start_xvfb 1280x800
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
start_kiosk "$work/kiosk/lumbrazetal"
failures=0
log="$work/kiosk/lumbrazetal.log"

# priced WHAT: a scan on the kiosk window is priced.
priced() {
  xdotool windowfocus --sync "$(kiosk_window)" 2>/dev/null || true
  scan 7501000000005 || { fail "after $1 the kiosk did not price a scan"; return; }
  grep -qx "lz.state: result shown" <(tail -n 5 "$KIOSK_LOG") || fail "after $1 no result was shown"
}

# open_setup: "conf" as a scanner types it; the dialog opens signed out.
open_setup() {
  local mark
  mark="$(state_mark)"
  xdotool type --delay 10 conf
  xdotool key Return
  await_state "setup ready, signed out" "$mark" || { fail "\"conf\" did not open the sign-in"; return 1; }
  dialog="$(await "$KIOSK_PID" "the setup dialog" window_of "$KIOSK_PID" "Quelvara Punto de Venta")"
  xdotool windowfocus --sync "$dialog"
}

# A wrong password, typed and connected, is the server's to refuse: each box
# that says so is answered, and the companies never come.
open_setup
import -window "$dialog" "$work/setup-signed-out.png"
mark="$(state_mark)"
type_text "equivocada"
press Return space
for _ in 1 2 3; do
  await_state "message box shown" "$mark" || break
  mark="$(state_mark)"
  press Return
done
sleep 1
grep -q "lz.state: setup connected" "$KIOSK_LOG" && fail "a wrong password signed in"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
press Escape
await "$KIOSK_PID" "the dialog's end" bash -c "! xdotool search --onlyvisible --name 'Quelvara Punto de Venta' >/dev/null" ||
  fail "Esc did not close the sign-in"
priced "Esc at the sign-in"

# "conf" and nobody there: the sign-in closes by itself after a minute.
open_setup
started=$SECONDS
until grep -q "quedó sin usar" "$log" 2>/dev/null; do
  [ $((SECONDS - started)) -lt 90 ] || { fail "the sign-in left alone did not close within 90 s"; break; }
  kill -0 "$KIOSK_PID" 2>/dev/null || { fail "the kiosk ended while its sign-in was left alone"; break; }
  sleep 1
done
echo "the sign-in left alone closed after $((SECONDS - started)) s"
priced "a sign-in left alone"

# The close corner: its prompt answered wrong, then with Esc, then rightly.
corner() {
  local mark
  mark="$(state_mark)"
  xdotool mousemove 1270 10 click 1
  await_state "secret asked" "$mark" || { fail "the close corner asked for no password"; return 1; }
  xdotool windowfocus --sync "$(window_of "$KIOSK_PID" Salir)" 2>/dev/null || true
}
corner && { type_text "equivocada"; press Return; }
sleep 1
kill -0 "$KIOSK_PID" 2>/dev/null || fail "a wrong password ended the kiosk"
priced "a wrong password at the close corner"
corner && press Escape
sleep 1
kill -0 "$KIOSK_PID" 2>/dev/null || fail "Esc at the close corner ended the kiosk"
priced "Esc at the close corner"
corner && { import -window root "$work/exit-prompt.png"; type_text "$password"; press Return; }
for _ in $(seq 100); do kill -0 "$KIOSK_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$KIOSK_PID" 2>/dev/null && fail "the right password did not end the kiosk"
grep -q "contraseña equivocada" "$log" || fail "the log does not tell of the wrong password at the corner"
finish "pictures: $work/*.png" "the operator's sign-in and way out held; pictures: $work/*.png"
