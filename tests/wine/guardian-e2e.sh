#!/usr/bin/env bash
# The installed program's guardian under Wine on Xvfb, started as the Start
# menu's entry starts it: it starts the kiosk, which prices; the kiosk's process
# killed comes back (told it crashed) and prices; the kiosk's UI thread held
# (SuspendThread from a small tool of the test's, while its other threads run)
# is ended and comes back (told it hung) and prices; a second start of the
# guardian leaves the running one alone; an upgrade ends the guardian and the
# kiosk cleanly and starts the guardian again, whose kiosk prices; the
# operator's exit at the close corner ends the kiosk and the guardian. The hang
# limit is 30 s; the test shortens it to 5 s through the guardian's
# LZ_VIGILANTE_BLOQUEO_S, which the installed links never set. Prints the time
# from the hold to a priced scan.
#   guardian-e2e.sh BASE_PREFIX LINUX_PROGRAM FIXTURE_TOOL SERVER_DIR HOLD_KIOSK INSTALLER WORK_FOLDER
set -euo pipefail
base="$1" program="$2" fixture="$3" server="$4" hold="$5" installer="$6" work="$7"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
copy_wine_prefix "$base" "$work/prefix"
password="$(cat "$server/password")"
write_server_settings "$WIN_DATA_DIR" "127.0.0.1/$(cat "$server/port"):${data}" TIENDA "$password"

trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0
# LZ_VIGILANTE_BLOQUEO_S=30 measures the time with the installed limit.
hang_limit="${LZ_VIGILANTE_BLOQUEO_S:-5}"
code=7501000000004

# kiosk_pids: the Linux processes of the kiosks the guardian started.
kiosk_pids() {
  local pid
  for pid in $(windows_kiosk_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--vigilado' && echo "$pid"
  done
  return 0
}
# kiosk_arguments PID: the kiosk's command line as Windows gave it.
kiosk_arguments() {
  { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null
}
# running PID: the process runs (a zombie has ended).
running() {
  local state
  state="$( { awk '{ print $3 }' "/proc/$1/stat"; } 2>/dev/null)"
  [ -n "$state" ] && [ "$state" != Z ]
}
# await_guardian [NOT_PID]: waits for a guardian other than NOT_PID; sets
# GUARDIAN_PID.
await_guardian() {
  local old="${1:-none}" pid
  GUARDIAN_PID=""
  for _ in $(seq 300); do
    for pid in $(windows_kiosk_pids); do
      [ "$pid" != "$old" ] && kiosk_arguments "$pid" | grep -q -- '--guardian' && GUARDIAN_PID="$pid"
    done
    [ -n "$GUARDIAN_PID" ] && return 0
    sleep 0.1
  done
  return 1
}
# await_kiosk WHAT MARK [NOT_PID]: waits for a kiosk other than NOT_PID to
# report "kiosk ready" after MARK and scans a code at it; sets KIOSK_PID.
await_kiosk() {
  local what="$1" mark="$2" old="${3:-}" pid=""
  for _ in $(seq 600); do
    pid="$(kiosk_pids | grep -vxF "${old:-none}" | head -1 || true)"
    [ -n "$pid" ] && break
    running "$GUARDIAN_PID" || break
    sleep 0.1
  done
  [ -n "$pid" ] || { fail "$what: the guardian started no kiosk"; return 1; }
  KIOSK_PID="$pid"
  await_state "kiosk ready" "$mark" || { fail "$what: the kiosk did not get ready"; return 1; }
  scan "$code" || { fail "$what: the kiosk priced nothing"; return 1; }
  local price
  price="$(shown_since "$mark" | sed -n 's/^vPrecio //p' | tail -1)"
  case "$price" in
  "" | 0.00 | "(hidden)") fail "$what: no price on the screen (\"$price\")" ;;
  *) [ -z "${FIRST_PRICE:-}" ] && FIRST_PRICE="$price" ;;
  esac
  [ "$price" = "$FIRST_PRICE" ] || fail "$what: priced $price, first $FIRST_PRICE"
}

# Started as the Start menu's entry starts it, through the shell: the link
# carries the guardian's option. What an upgrade reopens inherits the
# installer's environment: the same settings.
KIOSK_LOG="$WIN_DATA_DIR/estado.log"
: >"$KIOSK_LOG"
settings=(LANG=es_MX.UTF-8 LZ_LOG_RULES="lz.screen.debug=true" LZ_VIGILANTE_BLOQUEO_S="$hang_limit"
  'LZ_LOG_FILE=C:\ProgramData\Lumbrazetal\estado.log')
link='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Lumbrazetal\Lumbrazetal de precios.lnk'
(cd "$WIN_KIOSK_DIR" && exec env "${settings[@]}" wine explorer.exe "$link" </dev/null >/dev/null 2>&1) &
await_guardian || { fail "the Start menu's entry started no guardian"; finish "work: $work" ""; }

await_kiosk "the first start" 0
first="$KIOSK_PID"
kiosk_arguments "$first" | grep -q -- '--reinicio' && fail "the first kiosk was told of a restart"

# Killed, as the task manager or a crash ends it: back after 2 s, told so.
mark="$(state_mark)"
kill -KILL "$first"
await_kiosk "after the kill" "$mark" "$first"
kiosk_arguments "$KIOSK_PID" | grep -q -- '--reinicio=caida' ||
  fail "the kiosk after the kill was not told of a crash: $(kiosk_arguments "$KIOSK_PID")"

# Held: its window answers nothing while its other threads run.
killed="$KIOSK_PID"
mark="$(state_mark)"
held_at=$SECONDS
held="$(wine "$hold" 2>&1 | tr -d '\r')" || fail "the kiosk's UI thread could not be held: $held"
await_kiosk "after the hold" "$mark" "$killed" &&
  echo "held ${hang_limit} s limit: $((SECONDS - held_at)) s from the hold to a priced scan"
kiosk_arguments "$KIOSK_PID" | grep -q -- '--reinicio=bloqueo' ||
  fail "the kiosk after the hold was not told of a hang: $(kiosk_arguments "$KIOSK_PID")"
running "$killed" && fail "the held kiosk still runs"

# A second start, as a double-click on the entry while the kiosk runs: it ends
# by itself (asking the kiosk forward, which is in front already) and leaves
# the running guardian and kiosk alone.
env "${settings[@]}" timeout 30 wine "$WIN_KIOSK" --guardian </dev/null >/dev/null 2>&1 ||
  fail "a second guardian did not end by itself"
[ "$(kiosk_pids)" = "$KIOSK_PID" ] || fail "a second guardian changed the kiosks: $(kiosk_pids | tr '\n' ' ')"
running "$GUARDIAN_PID" || fail "a second guardian ended the first"

# An upgrade: the installer's end request ends the kiosk the normal way and
# the guardian with it before a file is replaced; then it starts the guardian
# again through the Start menu's entry, and its kiosk prices, not told of a
# restart.
old_guardian="$GUARDIAN_PID" old_kiosk="$KIOSK_PID"
mark="$(state_mark)"
env "${settings[@]}" timeout 300 wine "$installer" /S >/dev/null 2>&1 || fail "the upgrade ended with an error"
running "$old_kiosk" && fail "the kiosk that ran before the upgrade still runs"
running "$old_guardian" && fail "the guardian that ran before the upgrade still runs"
awk -v from="$mark" 'NR > from && /Fin del programa \(código 0\)/ { found = 1 } END { exit !found }' "$KIOSK_LOG" ||
  fail "the kiosk did not end the normal way; its log ends: $(tail -n 5 "$KIOSK_LOG" | tr '\n' ' ')"
if await_guardian "$old_guardian"; then
  await_kiosk "after the upgrade" "$mark" "$old_kiosk"
  kiosk_arguments "$KIOSK_PID" | grep -q -- '--reinicio' &&
    fail "the kiosk after the upgrade was told of a restart: $(kiosk_arguments "$KIOSK_PID")"
else
  fail "the upgrade did not start the guardian again"
fi

# The operator's exit: the close corner and the password end the kiosk, and
# the guardian with it (the desktop, not a kiosk that comes back).
mark="$(state_mark)"
xdotool mousemove 1270 10 click 1
if await_state "secret asked" "$mark"; then
  xdotool windowfocus --sync "$(window_of "$KIOSK_PID" Salir)" 2>/dev/null || true
  type_text "$password"
  press Return
else
  fail "the close corner asked for no password"
fi
for _ in $(seq 150); do running "$GUARDIAN_PID" || break; sleep 0.1; done
running "$KIOSK_PID" && fail "the operator's exit did not end the kiosk"
running "$GUARDIAN_PID" && fail "the operator's exit did not end the guardian"
[ -z "$(kiosk_pids)" ] || fail "a kiosk came back after the operator's exit"

finish "work: $work" "the guardian brought the killed and the held kiosk back, stayed alone, came back after the upgrade and ended with the operator's exit"
