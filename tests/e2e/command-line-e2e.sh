#!/usr/bin/env bash
# The program's command line, run as a technician types it, with no display:
#  - --help and -h say in Spanish what the program does, its options and the
#    data folder in use (the program's own folder in a build tree); --version
#    says the project's version; each ends with 0 and opens no window;
#  - an option nobody knows (nor Qt) prints the usage on standard error and
#    ends with 2; no kiosk starts, not even where a window could open;
#  - an option Qt reads (-platform) still starts the kiosk.
#   command-line-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER VERSION
set -euo pipefail
program="$1" fixture="$2" work="$3" version="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA >/dev/null
kiosk="$work/kiosk/lumbrazetal"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# run NAME ARGS...: runs the program with no display at all, its output in
# NAME.out and NAME.err; sets status. A kiosk that started anyway would not
# end: it is ended after 20 s, which the status (124) shows.
run() {
  local name="$1"
  shift
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${LZ_RUN_PLATFORM:+QT_QPA_PLATFORM=$LZ_RUN_PLATFORM} \
    timeout 20 "$kiosk" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
}

for help in --help -h "--reporte --help"; do
  name="help${help// /}"
  # shellcheck disable=SC2086 # the report's case is two words
  run "$name" $help
  [ "$status" -eq 0 ] || fail "$help ended with $status; it said: $(cat "$work/$name.err")"
  for want in "Uso: lumbrazetal" "Verificador de precios" "--version" "--reporte" "--desde AAAA-MM-DD" \
              "--hasta AAAA-MM-DD" "--salida ARCHIVO.html" "--abrir" "Carpeta de datos" \
              "  $work/kiosk"; do
    grep -qF -- "$want" "$work/$name.out" || fail "$help does not say \"$want\"; it says: $(cat "$work/$name.out")"
  done
  [ ! -s "$work/$name.err" ] || fail "$help wrote to standard error: $(cat "$work/$name.err")"
done

run version --version
[ "$status" -eq 0 ] || fail "--version ended with $status; it said: $(cat "$work/version.err")"
[ "$(cat "$work/version.out")" = "Lumbrazetal $version" ] ||
  fail "--version says \"$(cat "$work/version.out")\", not \"Lumbrazetal $version\""

# Unknown: where a kiosk could start (Qt's offscreen platform), none does.
unknown=(--ayuda -x reporte --platform "-platform=offscreen" /?)
for option in "${unknown[@]}"; do
  LZ_RUN_PLATFORM=offscreen run unknown "$option"
  [ "$status" -eq 2 ] || fail "\"$option\" ended with $status, not 2"
  grep -qF "Opción desconocida: $option" "$work/unknown.err" ||
    fail "\"$option\" is not named on standard error: $(cat "$work/unknown.err")"
  grep -qF "Uso: lumbrazetal" "$work/unknown.err" || fail "\"$option\" prints no usage on standard error"
  [ ! -s "$work/unknown.out" ] || fail "\"$option\" wrote to standard output: $(cat "$work/unknown.out")"
done
[ ! -e "$work/kiosk/lumbrazetal.log" ] || fail "a command that ended at once wrote the technician's log"

# Qt's own option still reaches Qt: the kiosk starts on the platform it names.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QT_LOGGING_RULES=lz.state.debug=true \
  QT_MESSAGE_PATTERN='%{if-category}%{category}: %{endif}%{message}' \
  "$kiosk" -platform offscreen 2>"$work/kiosk.err" &
KIOSK_PID=$!
KIOSK_LOG="$work/kiosk.err"
await_state "kiosk ready" || fail "the kiosk did not start with \"-platform offscreen\""
stop_pid "$KIOSK_PID"

[ "$failures" -eq 0 ] || exit 1
echo "the command line answered help, version and unknown options with no window, and let Qt's -platform through"
