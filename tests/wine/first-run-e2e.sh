#!/usr/bin/env bash
# The installed Windows program's first run under Wine, with the ANSI code page
# 1252 (es_MX): no settings file, Microsip's connection to the loopback server
# in Wine's registry (32-bit view, protocol not 1, the data folder). The setup
# dialog is filled in by keyboard, signing in with a 31-character password that
# holds ñ and á; the program saves through Windows' profile-string calls,
# restarts itself and prices an article named with ñ and ó. The saved file is
# read back with GetPrivateProfileStringW under Wine. With "typed" last, the
# registry holds no connection (a PC without Microsip) and the operator types
# the server, its port and the data folder in the connection box instead. With
# "local" last, the registry holds Microsip's "Local" connection to the server
# after another one: the first run's default connection "Local" is chosen
# without a key pressed in the connection box, and it is what is saved.
#   first-run-e2e.sh BASE_PREFIX READ_PROFILE_TOOL FIXTURE_TOOL SERVER_DIR WORK_FOLDER [typed|local]
set -euo pipefail
base="$1" reader="$2" fixture="$3" server="$4" work="$5" mode="${6:-}"
typed=""
[ "$mode" != typed ] || typed=yes
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

rm -rf "$work"
mkdir -p "$work"
data="$("$fixture" install "$work/datos" TIENDA)"
# The display first: the first Wine program of the prefix starts Wine's desktop
# process, which keeps the display it found; without one no window opens later.
trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0
copy_wine_prefix "$base" "$work/prefix"
password="$(cat "$server/password")"
connection=Tienda
pick=T
if [ -n "$typed" ]; then
  # As an operator types it: no closing "/" after the data folder.
  connection="127.0.0.1/$(cat "$server/port"):${data%/}"
  pick="$connection"
elif [ "$mode" = local ]; then
  # Written as a technician does, with reg.exe in the 32-bit view: "Local"
  # (protocol 0, a data folder, here also the loopback server it is on),
  # listed after "Bodega", which no server answers, and Microsip's launcher
  # bar naming its user and "Bodega" as the last one used: only the default
  # chooses "Local".
  # Wine takes the command line in the locale's encoding: "Conexión" needs UTF-8.
  reg_add() { LC_ALL=C.UTF-8 wine reg add "$@" /f >/dev/null 2>&1 || fail "reg add $*"; }
  for entry in "Local|127.0.0.1/$(cat "$server/port")" "Bodega|127.0.0.1/1"; do
    key='HKLM\SOFTWARE\Microsip\Conexiones\'"${entry%%|*}"
    reg_add "$key" /v Protocolo /t REG_DWORD /d 0 /reg:32
    reg_add "$key" /v "Directorio de datos" /t REG_SZ /d "$data" /reg:32
    reg_add "$key" /v "Nombre del servidor" /t REG_SZ /d "${entry#*|}" /reg:32
  done
  reg_add 'HKCU\Software\Microsip\Barra Microsip' /v Usuario /t REG_SZ /d SYSDBA
  reg_add 'HKCU\Software\Microsip\Barra Microsip' /v "Conexión" /t REG_SZ /d Bodega
  connection=Local
  pick=""
else
  microsip_connection Tienda "127.0.0.1/$(cat "$server/port")" 0 "$data" SYSDBA
fi

launch_windows_kiosk LANG=es_MX.UTF-8 LZ_LOG_RULES="lz.screen.debug=true"
await_state "setup ready"
if [ "$mode" = local ]; then
  # The choice shows in the box. (In a prefix where neither Tahoma nor Arial
  # is mapped to a face Wine has, Qt draws no text in any line box, chosen
  # connection and typed user alike, and this is what fails.)
  x_settle
  import -window "$(window_of "$KIOSK_PID" "Quelvara Punto de Venta")" "$work/opened.png"
  opened="$(picture_text "$work/opened.png" ocr 11)"
  grep -qx 'Local' <<<"$opened" ||
    fail "the connection box does not show \"Local\" as the dialog opens; the screen reads: $(echo $opened)"
fi
# Otherwise the first run's default connection "Local" is none of the
# registry's, so none is chosen: the operator picks "Tienda" by its first
# letter, or types one.
fill_setup_dialog "$work/dialog.png" SYSDBA "$password" "$pick"
mark="$(state_mark)"
press alt+g
await_restart "$mark" windows_kiosk_pids

# The file as Windows reads it, through the same calls a shop's tools use.
# The installed program keeps its settings in the data folder, nothing beside
# itself.
for f in LumbrazetalConfig.ini lumbrazetal.ini; do
  [ ! -e "$WIN_KIOSK_DIR/$f" ] || fail "the program wrote $f beside itself in Program Files"
done
settings="$(winepath -w "$WIN_DATA_DIR/LumbrazetalConfig.ini")"
# A Wine process now and then fails to start on a loaded machine: a reading
# that fails is tried again before it counts as absent.
profile() {
  local out
  for _ in 1 2 3; do
    out="$(env -u DISPLAY wine "$reader" "$settings" "$1" "$2" 2>/dev/null)" &&
      { printf '%s\n' "$out" | tr -d '\r'; return 0; }
    sleep 0.5
  done
  return 1
}
cases=(
  "the company:Lumbrazetal:Empresa:TIENDA"
  "the connection chosen:Lumbrazetal:Conexion:$connection"
  "the company database on the server:Lumbrazetal:DB:127.0.0.1/$(cat "$server/port"):${data}TIENDA.fdb"
  "the user, in Base64:Lumbrazetal:Usuario:$(printf SYSDBA | base64 -w0)"
  "the price list:Lumbrazetal:Precio:Precio de lista"
)
for entry in "${cases[@]}"; do
  IFS=: read -r what section key want <<<"$entry"
  want="${entry#*:*:*:}"
  got="$(profile "$section" "$key")" || got="(absent)"
  [ "$got" = "$want" ] || fail "$what: [$section] $key reads \"$got\", not \"$want\""
done
# The password sealed for the kiosk's account (DPAPI), neither in clear nor
# in Base64: the restarted kiosk below signs in and prices with it.
stored="$(profile Lumbrazetal passw)" || stored="(absent)"
[[ "$stored" == dpapi:* ]] || fail "the saved password is not sealed for the account: passw=$stored"
[ "$stored" != "$(printf '%s' "$password" | base64 -w0)" ] || fail "the saved password is its Base64"
grep -qF "$password" <<<"$stored$(base64 -d <<<"${stored#dpapi:}" 2>/dev/null | tr -d '\0')" &&
  fail "the saved password can be read in the file"

if [ "$mode" = local ]; then
  finish "pictures: $work/*.png" "the first run under Wine chose and saved Microsip's \"Local\" connection by itself"
  exit 0
fi

# The restarted program prices an article named with ñ and ó: the name comes
# from the database in Windows-1252 and reaches the screen whole. The name is
# read by OCR; the large shadowed red price is not read surely ("55.00" came
# out as "99.00"), so it is taken from the texts the program reports showing
# (lz.screen).
mark="$(state_mark)"
scan 7501000000037
shown="$(shown_since "$mark")"
text="$(screen_text "$work/screen-priced.png")"
grep -qF "Piñón rosado" <<<"$text" ||
  fail "the priced article is not shown as \"Piñón rosado\"; the screen reads: $(echo $text)"
grep -qF "Piñón rosado 100 g" <<<"$shown" ||
  fail "the program does not report showing \"Piñón rosado 100 g\"; it reports: $(echo $shown)"
grep -qF "55.00" <<<"$shown" || fail "the program does not report showing 55.00; it reports: $(echo $shown)"

kill -0 "$KIOSK_PID" 2>/dev/null || fail "the restarted kiosk is no longer running"
finish "pictures: $work/*.png" \
  "the first run under Wine was set up by keyboard, saved the Windows way and priced; pictures: $work/*.png"
