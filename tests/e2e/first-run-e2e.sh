#!/usr/bin/env bash
# The first run of the real program under Xvfb: no settings file, the setup
# dialog filled in with the keyboard alone, the save, the program's restart of
# itself, and a scan priced by the new instance.
#   first-run-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
write_program_data "$fixture" "$work" "$data"

trap stop_kiosk_and_xvfb EXIT
start_xvfb
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
start_kiosk "$work/kiosk/lumbrazetal" "setup ready"
first_run_setup "$work/kiosk/lumbrazetal" "$work/dialog.png"

failures=0

settings="$work/kiosk/LumbrazetalConfig.ini"
expected="Lumbrazetal DB DBM Conexion Usuario passw imagenes Empresa Precio PrecioID ClienteID
FontNom StyFontNom ColFontNom SizeFontNom FontUni StyFontUni ColFontUni SizeFontUni
FontPre StyFontPre ColFontPre SizeFontPre FontTot StyFontTot ColFontTot SizeFontTot
MostrarSuma MostrarDescr MoverElementos FontNor StyFontNor ColFontNor SizeFontNor TextoOferta
FontOferta StyFontOferta ColFontOferta SizeFontOferta MostrarFoto fotos
Voz VozSiempre CodigoVoz VozVolumen VozVelocidad VozPrivada Buscar Imagenes SegsEntre SegsIniciar Fondo"
# Section names and key names in the order of the file.
found="$(tr -d '\r' <"$settings" | sed -e 's/^\[\(.*\)\]$/\1/' -e 's/=.*//' | tr '\n' ' ')"
[ "$(echo $found)" = "$(echo $expected)" ] ||
  fail "the settings file's keys are, in order: $found"
mode="$(stat -c %a "$settings")"
[ "$mode" = 600 ] || fail "the settings file's mode is $mode"
grep -qx "Empresa=TIENDA" <(tr -d '\r' <"$settings") || fail "the company is not TIENDA"
grep -q "masterkey" "$settings" && fail "the password is in the settings file in clear"

# Coffee on offer, then chocolate at 53.59 (two policies capped at 12 %). The
# dialog's sizes are large: the description breaks over two lines.
scan 7501000000005
scan 7501000000006
text="$(screen_text "$work/screen-priced.png")"
for want in "Chocolate" "tableta"; do
  grep -qF -- "$want" <<<"$text" || fail "the restarted kiosk's screen does not show \"$want\"; it reads: $(echo $text)"
done
tape="$(tape_text "$work/screen-priced.png")"
grep -qF -- "Chocolate en tableta + 53.59" <<<"$tape" ||
  fail "the running list does not show the chocolate at 53.59; it reads: $(echo $tape)"

kill -0 "$KIOSK_PID" 2>/dev/null || fail "the restarted kiosk is no longer running"
finish "pictures: $work/dialog.png $work/screen-*.png" \
  "the first run was set up by keyboard and the restarted kiosk priced; pictures: $work/*.png"
