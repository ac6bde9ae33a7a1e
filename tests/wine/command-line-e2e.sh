#!/usr/bin/env bash
# The installed Windows program's command line under Wine. A window program
# gets no standard handles from Windows, so without attaching to the console it
# was typed in it says nothing there; launch-as starts it as Windows does.
#  - typed in a console (Wine's, on a pseudo-terminal): --version, --help, /?,
#    an unknown option and --reporte's messages reach that console, with their
#    exit codes;
#  - its output redirected to a file: the text arrives there in UTF-8;
#  - started with no console (the Start menu's «Reporte de consultas», Explorer):
#    a failure of --reporte is shown in a box, and the exit code says so.
#   command-line-e2e.sh BASE_PREFIX LAUNCH_AS_TOOL WORK_FOLDER VERSION
set -euo pipefail
base="$1" launcher="$2" work="$3" version="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

rm -rf "$work"
mkdir -p "$work"
# The display first: the prefix's first Wine program starts Wine's desktop,
# which keeps the display it found, and the box of the last case needs one.
trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0
copy_wine_prefix "$base" "$work/prefix"
exe="$(winepath -w "$WIN_KIOSK")"
export LC_ALL=C.UTF-8

# in_console NAME ARGUMENT...: the program typed in a console with the
# arguments; NAME.txt is what the console showed, without its control
# sequences; sets status to the exit code.
in_console() {
  local name="$1" command
  shift
  command="wine $(printf '%q ' "$launcher" console "$exe" "$@")"
  status=0
  timeout 60 script -qec "$command" "$work/$name.tty" </dev/null >/dev/null 2>&1 || status=$?
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/$name.tty" >"$work/$name.txt"
}

# expect NAME STATUS TEXT...: the run NAME ended with STATUS and showed each TEXT.
expect() {
  local name="$1" want="$2" text
  shift 2
  [ "$status" -eq "$want" ] || fail "$name ended with $status, not $want; it showed: $(cat "$work/$name.txt")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.txt" || fail "$name did not show \"$text\"; it showed: $(cat "$work/$name.txt")"
  done
}

in_console version --version
expect version 0 "Lumbrazetal $version"
in_console help --help
expect help 0 "Uso: lumbrazetal [OPCIÓN...]" "-h, --help, /?" "--reporte" "--salida ARCHIVO.html" \
  "Carpeta de datos" 'C:\ProgramData\Lumbrazetal'
in_console switch /?
expect switch 0 "Uso: lumbrazetal" "--version"
in_console unknown --ayuda
expect unknown 2 "Opción desconocida: --ayuda" "Uso: lumbrazetal"
in_console bad-date --reporte --desde 2026-02-30
expect bad-date 2 "La fecha de --desde no es válida"
in_console report --reporte
expect report 0 'Reporte de consultas: C:\ProgramData\Lumbrazetal\reporte-consultas.html'
[ -s "$WIN_DATA_DIR/reporte-consultas.html" ] || fail "--reporte wrote no page in the data folder"

# Redirected to a file by the caller: the file gets the text, in UTF-8.
status=0
wine "$WIN_KIOSK" --help >"$work/redirected.txt" 2>"$work/redirected.err" || status=$?
sed -i 's/\r$//' "$work/redirected.txt"
expect redirected 0 "Uso: lumbrazetal [OPCIÓN...]" 'C:\ProgramData\Lumbrazetal'

# No console (the Start menu): the failure in a box titled as the report's
# entry, and the exit code once it is answered.
wine "$launcher" explorer "$exe" --reporte --desde 2026-02-30 </dev/null >/dev/null 2>&1 &
started=$!
box_window() { xdotool search --onlyvisible --name '^Reporte de consultas$' 2>/dev/null | head -1 | grep .; }
if box="$(await "$started" "the report's error box" box_window)"; then
  text=""
  for _ in $(seq 20); do
    import -window "$box" "$work/box.png"
    text="$(picture_text "$work/box.png" ocr 6 -resize 150%)"
    grep -qF "AAAA-MM-DD" <<<"$text" && break
    sleep 0.1
  done
  grep -qF "AAAA-MM-DD" <<<"$text" || fail "the box does not say how to write the date; it reads: $(echo $text)"
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  status=0
  for _ in $(seq 300); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
  wait "$started" || status=$?
  [ "$status" -eq 2 ] || fail "--reporte with a wrong date from the Start menu ended with $status, not 2"
else
  fail "--reporte with a wrong date showed no box when started with no console"
  kill "$started" 2>/dev/null || true
fi

finish "outputs: $work/*.txt, $work/box.png" \
  "the Windows program's command line reached the console, a redirected file and, without a console, a box"
