#!/usr/bin/env bash
# Qt's own texts in Spanish on a system that speaks English: the colour picker
# as the design page opens it and a text box's context menu, shown on a real X
# server and read back with OCR.
#   qt-texts-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER SHOW_TOOL
set -euo pipefail
work="$3" show="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

rm -rf "$work"
mkdir -p "$work"
trap stop_kiosk_and_xvfb EXIT
start_xvfb 1280x800
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en QT_QPA_PLATFORM=xcb

failures=0
# read_texts PICTURE WORD...: saves the screen there and checks OCR reads every
# word on it, trying again while the window may still be painting.
read_texts() {
  local picture="$1" text missing
  shift
  for _ in 1 2 3 4 5; do
    x_settle
    import -window root "$picture"
    # Grey, three times as large: Qt's small dialog font with its underlined
    # shortcut letters reads best so.
    convert "$picture" -colorspace Gray -resize 300% "${picture%.png}-ocr.png"
    text="$(tesseract "${picture%.png}-ocr.png" - -l spa --psm 11 2>/dev/null)"
    missing=()
    for w in "$@"; do grep -qiF "$w" <<<"$text" || missing+=("$w"); done
    [ ${#missing[@]} -eq 0 ] && return 0
    sleep 0.3
  done
  fail "OCR did not read ${missing[*]} in $picture; it read: $(tr '\n' ' ' <<<"$text")"
}

# The colour picker.
"$show" colour >"$work/colour.out" 2>"$work/colour.err" &
KIOSK_PID=$!
# The picker is the second window the tool shows.
two_windows() { [ "$(xdotool search --all --onlyvisible --pid "$KIOSK_PID" 2>/dev/null | wc -l)" -ge 2 ]; }
await "$KIOSK_PID" "the colour picker" two_windows
grep -qx traducido "$work/colour.out" || fail "the translation was not loaded: $(cat "$work/colour.err")"
read_texts "$work/colour.png" "Colores básicos" "Colores personalizados" "Aceptar" "Cancelar"
stop_pid "$KIOSK_PID"

# A text box's context menu, opened with the right button as an operator does.
"$show" menu >"$work/menu.out" 2>"$work/menu.err" &
KIOSK_PID=$!
window="$(await "$KIOSK_PID" "the text box" window_of "$KIOSK_PID" "Textos de Qt")"
xdotool mousemove --window "$window" 100 40 click 3
read_texts "$work/menu.png" "Cortar" "Copiar" "Pegar" "Seleccionar todo"
stop_pid "$KIOSK_PID"
KIOSK_PID=""

finish "pictures in $work" "Qt's colour picker and context menu read in Spanish (pictures in $work)"
