#!/usr/bin/env bash
# The installed Windows program under Wine prices what the Linux program prices:
# both sign in to the same loopback server, on the same stand-in Microsip
# company, are typed the same codes with xdotool, and what each reports it left
# on the screen after each code must be the same, prices and texts.
#   prices-e2e.sh BASE_PREFIX LINUX_PROGRAM FIXTURE_TOOL SERVER_DIR WORK_FOLDER
set -euo pipefail
base="$1" program="$2" fixture="$3" server="$4" work="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine-e2e.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
copy_wine_prefix "$base" "$work/prefix"
db="127.0.0.1/$(cat "$server/port"):${data}"
write_server_settings "$work/kiosk" "$db" TIENDA "$(cat "$server/password")"
# The installed program with the Firebird client its installer put beside it:
# nothing is copied by hand but its settings, in the data folder.
write_server_settings "$WIN_DATA_DIR" "$db" TIENDA "$(cat "$server/password")"

trap stop_wine_and_xvfb EXIT
start_xvfb
failures=0

# The table of codes, each with its name; the running total grows over the
# priced ones, and the tape beside the result lists them.
codes=(
  "priced article:7501000000004"
  "offer with its normal price:7501000000005"
  "discounts capped at the maximum:7501000000006"
  "an article named with ñ and ó:7501000000037"
  "a code that is no article:9999999999"
  "a customer's points:C0002"
  "a code longer than the scan buffer:750100000000475010000000047501"
  "first of three scans for the running total:7501000000001"
  "second of three scans:7501000000002"
  "third of three scans:7501000000003"
)

# run_table SIDE: scans the table on the kiosk started last, keeping the texts
# the program reports it left on the screen after each code in $work/SIDE-N.txt
# and a picture of the screen in $work/SIDE-N.png. The texts come from the
# program itself (lz.screen): OCR misreads the large shadowed figures on either
# side; the pictures are for a person to look at.
run_table() {
  local side="$1" i=0 entry mark
  for entry in "${codes[@]}"; do
    i=$((i + 1))
    mark="$(state_mark)"
    scan "${entry#*:}" || { fail "$side: no result for ${entry%%:*}"; continue; }
    shown_since "$mark" >"$work/$side-$i.txt"
    import -window root "$work/$side-$i.png"
  done
}

# The Linux program, as the reference, in a UTF-8 locale every machine has: its
# Firebird client takes the password in the locale's character set. Both sides
# write money with "." before the decimals.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
QT_LOGGING_RULES="lz.screen.debug=true" launch_kiosk xcb "$work/kiosk/lumbrazetal"
wait_kiosk
run_table linux
stop_pid "$KIOSK_PID"

launch_windows_kiosk LANG=es_MX.UTF-8 LZ_LOG_RULES="lz.screen.debug=true"
wait_kiosk
run_table windows
windows_pid="$KIOSK_PID"

i=0
for entry in "${codes[@]}"; do
  i=$((i + 1))
  [ -s "$work/linux-$i.txt" ] || { fail "the Linux screen after ${entry%%:*} reads nothing"; continue; }
  cmp -s "$work/linux-$i.txt" "$work/windows-$i.txt" ||
    fail "after ${entry%%:*} the Windows screen differs from the Linux one:" \
      "$(diff "$work/linux-$i.txt" "$work/windows-$i.txt" | sed 's/^/    /')"
done
kill -0 "$windows_pid" 2>/dev/null || fail "the Windows kiosk is no longer running"
finish "screens: $work/linux-*.png $work/windows-*.png" \
  "the Windows program under Wine priced the table as the Linux program; screens: $work/windows-*.png"
