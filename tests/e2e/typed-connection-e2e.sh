#!/usr/bin/env bash
# The first run of the real program under Xvfb on a PC without Microsip: no
# connection is listed, the operator types the data folder in the connection
# box (without its closing "/"), and the dialog, filled with the keyboard
# alone, saves it as a listed connection would be; the restarted kiosk prices.
#   typed-connection-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
# Nowhere holds Microsip's connections.
mkdir -p "$work/xdg/etc" "$work/xdg/data"
export XDG_CONFIG_DIRS="$work/xdg/etc" XDG_DATA_HOME="$work/xdg/data"
typed="${data%/}"

trap stop_kiosk_and_xvfb EXIT
start_xvfb
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
start_kiosk "$work/kiosk/lumbrazetal" "setup ready"
first_run_setup "$work/kiosk/lumbrazetal" "$work/dialog.png" SYSDBA masterkey "$typed"

failures=0
settings="$work/kiosk/LumbrazetalConfig.ini"
for line in "Conexion=$typed" "DB=${typed}/TIENDA.fdb" "DBM=${typed}/System/Metadatos.fdb" \
  "Empresa=TIENDA"; do
  grep -qxF -- "$line" <(tr -d '\r' <"$settings") || fail "the settings file lacks \"$line\""
done

scan 7501000000006
text="$(screen_text "$work/screen-priced.png")"
grep -qF -- "Chocolate" <<<"$text" ||
  fail "the restarted kiosk's screen does not show the chocolate; it reads: $(echo $text)"
kill -0 "$KIOSK_PID" 2>/dev/null || fail "the restarted kiosk is no longer running"
finish "pictures: $work/dialog.png $work/screen-*.png" \
  "a first run was set up with a typed connection in no list, and the restarted kiosk priced; pictures: $work/*.png"
