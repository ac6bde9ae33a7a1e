#!/usr/bin/env bash
# The installer under Wine, as a technician uses it silently, on copies of the
# fixture's prefix (installed with /S and its defaults):
#  - what the defaults left: Add/Remove Programs' entry, the Start menu, no
#    start at sign-in;
#  - an uninstall keeps the settings, the placement, their backups, temporary
#    files, logs and scan journals; with /BORRARCONFIGURACION all of them go,
#    but only those directly in the data folder;
#  - an installation of the earlier layout (settings beside the program) in
#    the folder its registry key names, upgraded with /INICIOAUTOMATICO: its
#    settings and placement move to the data folder, its program files go, a
#    file of the shop's own stays, and the kiosk starts at sign-in; a
#    C:\Lumbrazetal holding a lumbrazetal.exe that no key names (any user can
#    make one) is left as it is; the start at sign-in is the kiosk account's
#    (by default the account that ran the installer), in its own Startup
#    folder, never every account's;
#  - a folder chosen that holds other files is refused;
#  - an upgrade keeps the components the shop chose: installed without
#    «Cliente de Firebird» and with «Iniciar con Windows», a plain upgrade
#    leaves the client out and the start at sign-in in, and so does one over
#    an installation that recorded no choice of client (earlier installers);
#    an account for the kiosk that does not exist stops the installation
#    before it changes anything, and upgrades keep the account chosen.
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
# Wine's one account is the Unix user's, named with the PC's name as its
# domain; its own Startup folder.
account="$(id -un)"
kiosk_account() { reg_value 'HKLM\Software\Lumbrazetal' CuentaKiosco; }
startup="drive_c/users/$account/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/StartUp"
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
[ -d "$WIN_DATA_DIR/imagenes" ] || fail "the installer made no picture folder in the data folder"
[ -d "$WIN_DATA_DIR/fotos" ] || fail "the installer made no folder for the articles' pictures in the data folder"
[ -z "$(find "$WINEPREFIX/drive_c" -iname 'Uninstall.lnk')" ] || fail "an Uninstall.lnk was made"
[ ! -e "$WINEPREFIX/$startup/Lumbrazetal de precios.lnk" ] || fail "the kiosk starts at sign-in by default"
[[ "$(kiosk_account)" =~ ^[^\\]+\\$account$ ]] ||
  fail "the kiosk's account is \"$(kiosk_account)\", not the one that ran the installer (PC\\$account)"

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
# Only the files directly in the data folder go, none below it; the picture
# folder the installer made goes when empty.
mkdir -p "$WIN_DATA_DIR/abajo"
printf 'x\r\n' >"$WIN_DATA_DIR/abajo/lumbrazetal.log"
uninstall /BORRARCONFIGURACION
left="$(cd "$WIN_DATA_DIR" 2>/dev/null && find . | sort | tr '\n' ' ')" || true
[ "$left" = ". ./abajo ./abajo/lumbrazetal.log " ] ||
  fail "/BORRARCONFIGURACION left \"$left\" in the data folder, not the subfolder's file alone"
[ ! -e "$WIN_KIOSK_DIR" ] || fail "the uninstall left the program's folder: $(ls -A "$WIN_KIOSK_DIR" | tr '\n' ' ')"

# --- the earlier layout, upgraded: the folder its key names.
copy_prefix upgrade
uninstall /BORRARCONFIGURACION
old="$WINEPREFIX/drive_c/Precios anterior"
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
@="C:\\Precios anterior"
REG
install_windows_kiosk "$installer" /INICIOAUTOMATICO
grep -q 'Empresa=ANTERIOR' "$WIN_DATA_DIR/LumbrazetalConfig.ini" 2>/dev/null ||
  fail "the earlier settings did not move to the data folder"
grep -q 'Empresa=RESPALDO' "$WIN_DATA_DIR/LumbrazetalConfig.ini.bak" 2>/dev/null ||
  fail "the earlier settings' backup did not move to the data folder"
[ -f "$WIN_DATA_DIR/lumbrazetal.ini" ] || fail "the earlier placement did not move to the data folder"
left="$(cd "$old" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" || true
[ "$left" = "./notas.txt " ] || fail "the earlier folder holds \"$left\", not the shop's own file alone"
! env -u DISPLAY wine reg query 'HKLM\Software\Lumbrazetal\Lumbrazetal' >/dev/null 2>&1 ||
  fail "the earlier installation's registry key stays"
[ -f "$WINEPREFIX/$startup/Lumbrazetal de precios.lnk" ] || fail "/INICIOAUTOMATICO made no start at the kiosk account's sign-in"
[ ! -e "$WINEPREFIX/$menu/StartUp/Lumbrazetal de precios.lnk" ] || fail "/INICIOAUTOMATICO starts the kiosk at every account's sign-in"
[ -f "$WIN_KIOSK" ] || fail "the upgrade installed no program in Program Files"
# A folder chosen that holds other things (a shared one) keeps its rights:
# the installation stops before it changes anything.
shared="$WINEPREFIX/drive_c/Compartida"
mkdir -p "$shared"
printf 'de otros\r\n' >"$shared/ajeno.txt"
env -u DISPLAY wine "$installer" /S '/D=C:\Compartida' >/dev/null 2>&1 || true
wineserver -w
left="$(cd "$shared" && ls -A | tr '\n' ' ')"
[ "$left" = "ajeno.txt " ] || fail "an installation into a folder holding other files went on: it holds $left"
# A chosen folder whose parent is not there: the installer makes the parent
# too (with the folder's own rights, which the script's check shows) and
# installs into it.
copy_prefix nested
uninstall
env -u DISPLAY wine "$installer" /S '/D=C:\Tienda\Precios' >/dev/null 2>&1 || true
wineserver -w
[ -f "$WINEPREFIX/drive_c/Tienda/Precios/lumbrazetal.exe" ] ||
  fail "no installation into C:\\Tienda\\Precios, whose parent the installer had to make"

# --- the components the shop chose, kept by upgrades; and a C:\Lumbrazetal
# with a lumbrazetal.exe in it, which no key names, is no earlier layout.
copy_prefix components
# What a user may leave where the data folder goes (here a file; a junction
# Wine cannot make) is set aside and the folder made anew.
rm -rf "$WIN_DATA_DIR"
printf 'de un usuario\r\n' >"$WIN_DATA_DIR"
planted="$WINEPREFIX/drive_c/Lumbrazetal"
mkdir -p "$planted"
printf 'plantado\r\n' >"$planted/lumbrazetal.exe"
printf '[Lumbrazetal]\r\nEmpresa=PLANTADA\r\n' >"$planted/LumbrazetalConfig.ini"
# An account the PC does not have: nothing is installed, nothing set aside.
before="$(kiosk_account)"
env -u DISPLAY wine "$installer" /S /CUENTAKIOSCO=NadieAqui >/dev/null 2>&1 || true
wineserver -w
[ -f "$WIN_DATA_DIR" ] && [ ! -e "$WIN_DATA_DIR.apartada-1" ] ||
  fail "an installation for an account the PC does not have changed the data folder"
[ -n "$before" ] && [ "$(kiosk_account)" = "$before" ] ||
  fail "an installation for an account the PC does not have recorded it (\"$(kiosk_account)\", before \"$before\")"
# The account named as the technician may type it, without the PC's name.
install_windows_kiosk "$installer" /SINCLIENTEFIREBIRD /INICIOAUTOMATICO "/CUENTAKIOSCO=$account"
left="$(cd "$planted" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" || true
[ "$left" = "./LumbrazetalConfig.ini ./lumbrazetal.exe " ] ||
  fail "C:\\Lumbrazetal, which no key names, was changed: it holds \"$left\""
grep -qs 'PLANTADA' "$WIN_DATA_DIR/LumbrazetalConfig.ini" && fail "the settings of a C:\\Lumbrazetal no key names were taken"
[ -d "$WIN_DATA_DIR" ] || fail "no data folder made in place of the file a user left there"
grep -qs 'de un usuario' "$WIN_DATA_DIR.apartada-1" || fail "the file in the data folder's place was not set aside"
printf '[Lumbrazetal]\r\nEmpresa=TIENDA\r\n' >"$WIN_DATA_DIR/LumbrazetalConfig.ini"
[ ! -e "$WIN_KIOSK_DIR/fbclient.dll" ] || fail "/SINCLIENTEFIREBIRD left the Firebird client"
key='HKLM\Software\Lumbrazetal'
for earlier in "recorded" "no record"; do
  [ "$earlier" = recorded ] || env -u DISPLAY wine reg delete "$key" /v ClienteFirebird /f >/dev/null 2>&1 ||
    fail "could not take the record of the client away"
  install_windows_kiosk "$installer"
  [ ! -e "$WIN_KIOSK_DIR/fbclient.dll" ] ||
    fail "an upgrade over an installation without the client ($earlier) installed it"
  [ "$(reg_value "$key" ClienteFirebird)" = 0x0 ] || fail "the choice of no client is not recorded ($earlier)"
  [ -f "$WINEPREFIX/$startup/Lumbrazetal de precios.lnk" ] ||
    fail "an upgrade ($earlier) dropped the start at sign-in"
  [ "$(kiosk_account)" = "$account" ] || fail "an upgrade ($earlier) changed the kiosk's account to \"$(kiosk_account)\""
done
# An upgrade uses the folders it made: nothing set aside again, the settings kept.
aside="$(cd "$WINEPREFIX/drive_c" && ls -d ProgramData/*.apartada-* "Program Files"/*.apartada-* 2>/dev/null | tr '\n' ' ')" || true
[ "$aside" = "ProgramData/Lumbrazetal.apartada-1 " ] || fail "the upgrades set aside: $aside"
grep -qs 'Empresa=TIENDA' "$WIN_DATA_DIR/LumbrazetalConfig.ini" || fail "the upgrades lost the settings"

finish "work: $work" \
  "the installer's entry, Start menu, uninstall with and without /BORRARCONFIGURACION, the upgrade of the earlier layout and the kept components behave"
