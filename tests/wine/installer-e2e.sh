#!/usr/bin/env bash
# The installer under Wine, as a technician uses it silently, on copies of the
# fixture's prefix (installed with /S and its defaults):
#  - what the defaults left: Add/Remove Programs' entry, the Start menu, no
#    start at sign-in;
#  - an uninstall keeps the settings, the placement, their backups, temporary
#    files, logs and scan journals; with /BORRARCONFIGURACION all of them and
#    the data folder go;
#  - an installation of the earlier layout (C:\Lumbrazetal, settings beside
#    the program) upgraded with /INICIOAUTOMATICO: its settings and placement
#    move to the data folder, its program files go, a file of the shop's own
#    stays, and the kiosk starts at sign-in.
#   installer-e2e.sh BASE_PREFIX INSTALLER WORK_FOLDER
set -euo pipefail
base="$1" installer="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

rm -rf "$work"
mkdir -p "$work"
failures=0
trap 'timeout 30 wineserver -k 2>/dev/null || true' EXIT

# reg_value KEY NAME: a value of the machine's registry as reg.exe prints it.
reg_value() {
  env -u DISPLAY wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
# uninstall [SWITCH...]: the installed uninstaller, silently; it runs from a
# copy of itself, which the Wine server outlives.
uninstall() {
  env -u DISPLAY wine "$WIN_KIOSK_DIR/desinstalar.exe" /S "$@" >/dev/null 2>&1 || true
  wineserver -w
  for _ in $(seq 100); do [ ! -e "$WIN_KIOSK_DIR/desinstalar.exe" ] && break; sleep 0.1; done
}
# copy_prefix NAME: a copy of the fixture's prefix in WORK/NAME, without the
# persistent Wine server copy_wine_prefix keeps: the installer's calls wait for
# the server to end (wineserver -w) to know that all they started is done.
copy_prefix() {
  copy_wine_prefix "$base" "$work/$1"
  wineserver -k 2>/dev/null || true
}
menu="drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
written=(LumbrazetalConfig.ini lumbrazetal.ini LumbrazetalConfig.ini.bak lumbrazetal.ini.bak lzAB12.tmp
         lumbrazetal.log lumbrazetal.1.log lumbrazetal.4.log consultas-2026-12-14.csv
         reporte-consultas.html reporte-consultas-no-encontrados.csv)
write_data() {
  local f
  for f in "${written[@]}"; do printf 'x\r\n' >"$WIN_DATA_DIR/$f"; done
}

# --- the defaults of a silent install
copy_prefix defaults
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumbrazetal'
cases=(
  "DisplayName:Lumbrazetal de precios"
  "Publisher:Lumbrazetal"
  "URLInfoAbout:https://www.lumbrazetal.example"
  'DisplayIcon:C:\Program Files\Lumbrazetal\lumbrazetal.exe'
  'UninstallString:"C:\Program Files\Lumbrazetal\desinstalar.exe"'
)
for entry in "${cases[@]}"; do
  got="$(reg_value "$key" "${entry%%:*}")"
  [ "$got" = "${entry#*:}" ] || fail "Add/Remove Programs' ${entry%%:*} reads \"$got\", not \"${entry#*:}\""
done
[[ "$(reg_value "$key" DisplayVersion)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no DisplayVersion"
size="$(reg_value "$key" EstimatedSize)"
[ -n "$size" ] && [ $((size)) -gt 10000 ] || fail "EstimatedSize is \"$size\", not the installed size in KB"
for link in "Lumbrazetal/Lumbrazetal de precios.lnk" "Lumbrazetal/Guía del operador.lnk" \
            "Lumbrazetal/Reporte de consultas.lnk"; do
  [ -f "$WINEPREFIX/$menu/$link" ] || fail "no Start menu entry $link"
done
[ -z "$(find "$WINEPREFIX/drive_c" -iname 'Uninstall.lnk')" ] || fail "an Uninstall.lnk was made"
[ ! -e "$WINEPREFIX/$menu/StartUp/Lumbrazetal de precios.lnk" ] || fail "the kiosk starts at sign-in by default"

# --- uninstall without and with /BORRARCONFIGURACION
write_data
uninstall
[ ! -e "$WIN_KIOSK" ] || fail "the uninstall left lumbrazetal.exe"
[ ! -e "$WIN_KIOSK_DIR/fbclient.dll" ] || fail "the uninstall left the Firebird client"
for f in "${written[@]}"; do
  [ -f "$WIN_DATA_DIR/$f" ] || fail "an uninstall without /BORRARCONFIGURACION removed $f"
done
[ ! -e "$WINEPREFIX/$menu/Lumbrazetal" ] || fail "the uninstall left the Start menu folder"
copy_prefix clear
write_data
uninstall /BORRARCONFIGURACION
[ ! -e "$WIN_DATA_DIR" ] || fail "/BORRARCONFIGURACION left the data folder: $(ls -A "$WIN_DATA_DIR" | tr '\n' ' ')"
[ ! -e "$WIN_KIOSK_DIR" ] || fail "the uninstall left the program's folder: $(ls -A "$WIN_KIOSK_DIR" | tr '\n' ' ')"

# --- the earlier layout, upgraded
copy_prefix upgrade
uninstall /BORRARCONFIGURACION
old="$WINEPREFIX/drive_c/Lumbrazetal"
mkdir -p "$old/platforms" "$old/licencias"
for f in lumbrazetal.exe Qt6Core.dll platforms/qwindows.dll guia-del-operador.md LEEME.txt \
         licencias/LICENCIAS.txt Uninstall.exe; do
  printf 'earlier\r\n' >"$old/$f"
done
printf '[Lumbrazetal]\r\nEmpresa=ANTERIOR\r\n' >"$old/LumbrazetalConfig.ini"
printf '[Lumbrazetal]\r\nEmpresa=RESPALDO\r\n' >"$old/LumbrazetalConfig.ini.bak"
printf '[Posiciones]\r\n' >"$old/lumbrazetal.ini"
printf 'de la tienda\r\n' >"$old/notas.txt"
wine_registry <<'REG'
[HKEY_LOCAL_MACHINE\Software\Lumbrazetal\Lumbrazetal]
@="C:\\Lumbrazetal"
REG
install_windows_kiosk "$installer" /INICIOAUTOMATICO
grep -q 'Empresa=ANTERIOR' "$WIN_DATA_DIR/LumbrazetalConfig.ini" 2>/dev/null ||
  fail "the earlier settings did not move to the data folder"
grep -q 'Empresa=RESPALDO' "$WIN_DATA_DIR/LumbrazetalConfig.ini.bak" 2>/dev/null ||
  fail "the earlier settings' backup did not move to the data folder"
[ -f "$WIN_DATA_DIR/lumbrazetal.ini" ] || fail "the earlier placement did not move to the data folder"
left="$(cd "$old" 2>/dev/null && find . -type f | sort | tr '\n' ' ')"
[ "$left" = "./notas.txt " ] || fail "the earlier folder holds \"$left\", not the shop's own file alone"
! env -u DISPLAY wine reg query 'HKLM\Software\Lumbrazetal\Lumbrazetal' >/dev/null 2>&1 ||
  fail "the earlier installation's registry key stays"
[ -f "$WINEPREFIX/$menu/StartUp/Lumbrazetal de precios.lnk" ] || fail "/INICIOAUTOMATICO made no start at sign-in"
[ -f "$WIN_KIOSK" ] || fail "the upgrade installed no program in Program Files"

finish "work: $work" \
  "the installer's entry, Start menu, uninstall with and without /BORRARCONFIGURACION and the upgrade of C:\\Lumbrazetal behave"
