# Helpers to install the Windows kiosk in a Wine prefix of its own and run it
# under a private Xvfb. Sourced by the Wine end-to-end tests, on top of
# xvfb-kiosk.sh (the X server, the state lines, OCR, key presses).

# wine_prefix FOLDER: a fresh 64-bit Wine prefix there, set as WINEPREFIX for
# what follows. Wine has neither Arial nor Tahoma, the faces the kiosk's
# windows are designed in and the one Windows' dialog font ("MS Shell Dlg",
# which Wine maps to Tahoma) stands for: the prefix maps both to Liberation
# Sans (metric-compatible with Arial), so what the screenshots show is laid out
# as it is on a shop's Windows. They are Wine's font replacements, not entries
# of FontSubstitutes: Qt picks a face among the families Windows lists, and
# only a replacement is listed. A substitute is not, so Qt took the first face
# of its own fallback list instead, a thin serif (DejaVu Math TeX Gyre), and
# OCR could not read the dialogs.
wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko installer dialogs on the first start.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  env -u DISPLAY timeout 600 wineboot --init >/dev/null 2>&1 || { echo "wineboot failed" >&2; return 1; }
  wine_registry <<'REG'
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Tahoma"="Liberation Sans"
REG
}

# wine_registry: merges the registry lines on standard input (the body of a
# .reg file, UTF-8) into the prefix, in one call of regedit.
wine_registry() {
  local reg
  reg="$(mktemp --suffix=.reg)"
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; sed 's/$/\r/'; } |
    iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  env -u DISPLAY wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  local rc=$?
  rm -f "$reg"
  return $rc
}

# microsip_connection NAME SERVER PROTOCOL FOLDER [USER]: Microsip's connection
# NAME in the machine's registry, where its launcher bar keeps it (the 32-bit
# view), and the user's launcher bar naming it as the last one used.
microsip_connection() {
  local name="$1" server="$2" protocol="$3" folder="${4//\\/\\\\}" user="${5:-SYSDBA}"
  wine_registry <<REG
[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsip\\Conexiones\\$name]
"Nombre del servidor"="$server"
"Protocolo"=dword:$(printf '%08x' "$protocol")
"Directorio de datos"="$folder"

[HKEY_CURRENT_USER\\Software\\Microsip\\Barra Microsip]
"Usuario"="$user"
"Conexión"="$name"
REG
}

# install_windows_kiosk INSTALLER [SWITCH...]: installs it silently into the
# prefix's default folder (the 64-bit Program Files); sets WIN_KIOSK_DIR to that
# folder, WIN_KIOSK to the installed program and WIN_DATA_DIR to the data folder
# the installer makes (%ProgramData%\Lumbrazetal), as Unix paths.
install_windows_kiosk() {
  local installer="$1"
  shift
  windows_kiosk_paths
  env -u DISPLAY wine "$installer" /S "$@" >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$WIN_KIOSK" ] || { echo "the installer put no lumbrazetal.exe in $WIN_KIOSK_DIR" >&2; return 1; }
}

# windows_kiosk_paths: WIN_KIOSK_DIR, WIN_KIOSK and WIN_DATA_DIR of the
# installation in WINEPREFIX.
windows_kiosk_paths() {
  WIN_KIOSK_DIR="$WINEPREFIX/drive_c/Program Files/Lumbrazetal"
  WIN_KIOSK="$WIN_KIOSK_DIR/lumbrazetal.exe"
  WIN_DATA_DIR="$WINEPREFIX/drive_c/ProgramData/Lumbrazetal"
}

# launch_windows_kiosk [ENV=VALUE...]: starts the installed program under Wine
# on the Xvfb display with its state lines on, written to KIOSK_LOG in the data
# folder;
# sets KIOSK_PID to Wine's process, which lives as long as the Windows program.
launch_windows_kiosk() {
  KIOSK_LOG="$WIN_DATA_DIR/estado.log"
  mkdir -p "$WIN_DATA_DIR"
  : >"$KIOSK_LOG"
  # A program of the Windows subsystem has no console, and Wine gives it no
  # standard error to write to: the program copies its log, state lines
  # included, to the file named. (Wine passes no QT_ variable on.)
  (cd "$WIN_KIOSK_DIR" && exec env "$@" 'LZ_LOG_FILE=C:\ProgramData\Lumbrazetal\estado.log' \
    wine "$WIN_KIOSK" </dev/null >/dev/null 2>&1) &
  KIOSK_PID=$!
}

# windows_kiosk_pids: the processes that run the installed program in this
# test's prefix, oldest first; other prefixes on the machine are left alone.
windows_kiosk_pids() {
  local pid
  for pid in $(pgrep -f 'lumbrazetal\.exe'); do
    # (One that ended meanwhile has no environment to read.)
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  # The status is no process's own: one of another prefix (another test's, another
  # checkout's) must not fail a caller under pipefail.
  return 0
}

# stop_windows_kiosk: ends the program and every process of the prefix.
stop_windows_kiosk() {
  [ -n "${KIOSK_PID:-}" ] && stop_pid "$KIOSK_PID"
  KIOSK_PID=""
  # Bounded: the test must end even when a Wine process does not.
  [ -n "${WINEPREFIX:-}" ] && { timeout 30 wineserver -k 2>/dev/null || true; }
}

stop_wine_and_xvfb() {
  stop_windows_kiosk
  stop_kiosk_and_xvfb
}
