#!/usr/bin/env bash
# The sign-in of a kiosk set up, tried as a visitor would with a Firebird
# server of their own (its own password, its own Microsip installation): after
# "conf" neither that server nor its password signs in, nor does anything else
# open, while the kiosk's own password does; signed in, the operator may then
# sign in on a connection typed in. Then a kiosk that starts while its server
# is away: "conf" with «Cancelar», and with Esc, keep it running, and it
# prices once the server is back. With "wine BASE_PREFIX" the same on the
# Windows program installed in a copy of that Wine prefix.
#   operator-sign-in-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER SERVER_FOLDER PORT [wine BASE_PREFIX]
set -euo pipefail
program="$1" fixture="$2" work="$3" server="$4" port="$5" mode="${6:-linux}" base="${7:-}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ "$mode" = wine ]; then
  source "$here/../wine/wine-e2e.sh"
else
  source "$here/../../scripts/xvfb-kiosk.sh"
fi
fbserver="$here/../../scripts/firebird-server"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
password="$(cat "$server/password")"
own="127.0.0.1/$port:${data%/}"
if [ "$mode" = wine ]; then
  copy_wine_prefix "$base" "$work/prefix"
  settings_folder="$WIN_DATA_DIR"
else
  settings_folder="$work/kiosk"
  # Nowhere holds Microsip's connections (a Wine prefix of the tests holds none).
  mkdir -p "$work/xdg/etc" "$work/xdg/data"
  export XDG_CONFIG_DIRS="$work/xdg/etc" XDG_DATA_HOME="$work/xdg/data"
fi
technician_log="$settings_folder/lumbrazetal.log"

# kiosk_settings BASE COMPANY PASSWORD: the kiosk's settings on that server, its
# connection saved as typed (in no list), as each system writes them.
kiosk_settings() {
  local file="$settings_folder/LumbrazetalConfig.ini"
  write_demo_settings "$settings_folder" "$1/" "$2"
  sed -i -e "s|^passw=.*|passw=$(printf '%s' "$3" | base64 -w0)|" \
    -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nConexion=$1|" "$file"
  if [ "$mode" = wine ]; then
    iconv -f UTF-8 -t CP1252 "$file" | sed 's/$/\r/' >"$file.new"
    mv "$file.new" "$file"
  fi
}

# the_kiosk [STATE]: starts the kiosk and waits for STATE ("kiosk ready" unless given).
the_kiosk() {
  if [ "$mode" = wine ]; then
    launch_windows_kiosk LANG=es_MX.UTF-8
    wait_kiosk 0 "${1:-kiosk ready}"
  else
    start_kiosk "$work/kiosk/lumbrazetal" "${1:-kiosk ready}"
  fi
}
end_kiosk() {
  if [ "$mode" = wine ]; then stop_windows_kiosk; else stop_pid "$KIOSK_PID"; fi
}

kiosk_settings "$own" TIENDA "$password"

# The visitor's own server, on a port of its own, with its own password.
other_port=$((port + 1000))
other_server="$work/other-server"
other_data="$("$fixture" install "$work/otros-datos" OTRA)"
"$fbserver" start "$other_server" "$other_port" >/dev/null
other_password="$(cat "$other_server/password")"
other="127.0.0.1/$other_port:${other_data%/}"

cleanup() {
  if [ "$mode" = wine ]; then stop_wine_and_xvfb; else stop_kiosk_and_xvfb; fi
  "$fbserver" stop "$other_server" >/dev/null 2>&1 || true
}
trap cleanup EXIT
start_xvfb 1280x800
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
the_kiosk
failures=0

# open_setup: "conf" as a scanner types it; the dialog opens signed out.
open_setup() {
  local mark
  mark="$(state_mark)"
  xdotool windowfocus --sync "$(kiosk_window)" 2>/dev/null || true
  xdotool type --delay 10 conf
  xdotool key Return
  await_state "setup ready, signed out" "$mark" || { fail "\"conf\" did not open the sign-in"; return 1; }
  dialog="$(await "$KIOSK_PID" "the setup dialog" window_of "$KIOSK_PID" "Quelvara Punto de Venta")"
  xdotool windowfocus --sync "$dialog"
}

# Where a touch would go on the dialog: half way across, at a box's row.
touch() {
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + 250)) $((Y + $1)) click 1
}
touch_connection_box() { touch 185; }
touch_password_box() { touch 215; }

# new_box MARK: a message box came after the log's first MARK lines, within 5 s.
new_box() {
  for _ in $(seq 50); do
    tail -n "+$(($1 + 1))" "$KIOSK_LOG" | grep -qx "lz.state: message box shown" && return 0
    sleep 0.1
  done
  return 1
}

# connect_with PASSWORD: types it in the password box and presses "&Conectar";
# every box that follows is answered.
connect_with() {
  local mark
  touch_password_box
  press ctrl+a
  type_text "$1"
  mark="$(state_mark)"
  press Return space
  while new_box "$mark"; do
    mark="$(state_mark)"
    press Return
  done
}

open_setup
mark="$(state_mark)"
# The visitor touches «Conexión», types their server, then its password.
touch_connection_box
press ctrl+a
type_text "$other"
connect_with "$other_password"
import -window "$dialog" "$work/visitor-refused.png"
if tail -n "+$((mark + 1))" "$KIOSK_LOG" | grep -q "lz.state: setup \(connected\|signed in\)"; then
  fail "another server and its password signed in"
fi
grep -qF "$other_data" "$technician_log" 2>/dev/null &&
  fail "the kiosk's log names the visitor's server: it was asked"

# The kiosk's own password signs in.
mark="$(state_mark)"
connect_with "$password"
await_state "setup connected" "$mark" || fail "the kiosk's own password did not sign in"
import -window "$dialog" "$work/signed-in.png"

# Signed in, a connection typed in is the operator's to try.
mark="$(state_mark)"
touch_connection_box
press ctrl+a
type_text "$other"
connect_with "$other_password"
await_state "setup connected" "$mark" || fail "signed in, a typed connection did not connect"
press Escape
await "$KIOSK_PID" "the dialog's end" bash -c "! xdotool search --onlyvisible --name 'Quelvara Punto de Venta' >/dev/null" ||
  fail "Esc did not close the dialog"
xdotool windowfocus --sync "$(kiosk_window)" 2>/dev/null || true
scan 7501000000005 || fail "after the sign-in the kiosk did not price on its own server"
end_kiosk

# A kiosk whose server is away when it starts, on the visitor's server now.
kiosk_settings "$other" OTRA "$other_password"
"$fbserver" stop "$other_server" >/dev/null
the_kiosk "waiting for the server"
for leave in alt+n Escape; do
  open_setup || continue
  press "$leave"
  await "$KIOSK_PID" "the dialog's end" bash -c "! xdotool search --onlyvisible --name 'Quelvara Punto de Venta' >/dev/null" ||
    fail "$leave did not close the sign-in"
  sleep 1
  kill -0 "$KIOSK_PID" 2>/dev/null || { fail "$leave at the sign-in ended a kiosk waiting for its server"; break; }
done
mark="$(state_mark)"
"$fbserver" start "$other_server" "$other_port" >/dev/null
await_state "kiosk ready" "$mark" || fail "the kiosk did not start once its server was back"
xdotool windowfocus --sync "$(kiosk_window)" 2>/dev/null || true
scan 7501000000005 || fail "the kiosk did not price once its server was back"
finish "pictures: $work/*.png" \
  "only the kiosk's own server signed in, and a kiosk waiting for its server stayed; pictures: $work/*.png"
