#!/usr/bin/env bash
# An upgrade over a running kiosk, under Wine on Xvfb: the installer asks the
# kiosk to end (its own end request, as a shutdown would), the kiosk closes its
# setup dialog and ends with status 0 before any file is replaced, and once the
# files are in place the installer opens the kiosk again; the new one starts
# from the upgraded files.
#   upgrade-running-e2e.sh BASE_PREFIX INSTALLER WORK_FOLDER
set -euo pipefail
base="$1" installer="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

rm -rf "$work"
mkdir -p "$work"
trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0
copy_wine_prefix "$base" "$work/prefix"

# A first run: the setup dialog stays open, the hardest window to end from.
launch_windows_kiosk LANG=es_MX.UTF-8
await_state "setup ready" || fail "the kiosk did not open its setup dialog"
old_pids="$(windows_kiosk_pids | tr '\n' ' ')"
[ -n "$old_pids" ] || fail "no kiosk runs before the upgrade"
# A file of the installation the upgrade must put back: it can only when the
# kiosk no longer holds the program's files.
printf 'cambiado\r\n' >"$WIN_KIOSK_DIR/LEEME.txt"
mark="$(state_mark)"

# The reopened kiosk inherits the installer's environment: its log goes to
# the same file.
env 'LZ_LOG_FILE=C:\ProgramData\Lumbrazetal\estado.log' LANG=es_MX.UTF-8 \
  timeout 300 wine "$installer" /S >/dev/null 2>&1 || fail "the upgrade ended with an error"
rc=0
if kill -0 "$KIOSK_PID" 2>/dev/null; then
  fail "the kiosk that ran before the upgrade still runs"
else
  wait "$KIOSK_PID" || rc=$?
  [ "$rc" -eq 0 ] || fail "the kiosk ended with status $rc, not 0"
fi
grep -q 'Fin del programa (código 0)' "$KIOSK_LOG" ||
  fail "the kiosk did not end the normal way; its log ends: $(tail -n 5 "$KIOSK_LOG" | tr '\n' ' ')"
grep -q 'cambiado' "$WIN_KIOSK_DIR/LEEME.txt" && fail "the upgrade did not replace the installation's files"

# Opened again: a new process on the upgraded files, at its setup dialog.
KIOSK_PID=""
new_pids=""
# (Not the explorer.exe that opened it, which names the program too.)
new_kiosks() {
  local pid
  for pid in $(windows_kiosk_pids); do
    grep -qxF "$pid" <(tr ' ' '\n' <<<"$old_pids") && continue
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -1 | grep -qi 'lumbrazetal\.exe$' && echo "$pid"
  done
}
for _ in $(seq 300); do
  new_pids="$(new_kiosks | tr '\n' ' ' || true)"
  [ -n "$new_pids" ] && break
  sleep 0.1
done
if [ -z "$new_pids" ]; then
  fail "the upgrade did not open the kiosk again"
else
  KIOSK_PID="${new_pids%% *}"
  # Its lines follow the old kiosk's last one.
  ended="$(grep -n 'Fin del programa' "$KIOSK_LOG" | tail -1 | cut -d: -f1)"
  await_state "setup ready" "${ended:-$mark}" || fail "the reopened kiosk did not reach its setup dialog"
  awk -v from="${ended:-$mark}" 'NR > from && /Inicio: versión/ { found = 1 } END { exit !found }' "$KIOSK_LOG" ||
    fail "the reopened kiosk logged no start"
fi

finish "work: $work" "the upgrade ended the running kiosk (status 0), replaced its files and opened it again"
