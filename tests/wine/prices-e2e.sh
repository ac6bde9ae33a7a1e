#!/usr/bin/env bash
# The installed Windows program under Wine prices what the Linux program prices:
# both sign in to the same loopback server, on the same stand-in Microsip
# company, are typed the same codes with xdotool, and what each reports it left
# on the screen after each code must be the same, prices and texts. Both show
# the article's picture beside its price: the coffee's, read from the company
# database, must stand whole on each screen, left of the price. Both speak
# every answer: the words each program says must be the same too. Last, the
# Windows program finds the coffee by its name on its own keyboard and shows it
# touched.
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
# MostrarFoto=S and Buscar=S in both, in each file's own line ends; and every
# answer spoken.
for settings in "$work/kiosk/LumbrazetalConfig.ini" "$WIN_DATA_DIR/LumbrazetalConfig.ini"; do
  sed -i 's/^\[Lumbrazetal\]\(\r\?\)$/&\nMostrarFoto=S\1\nBuscar=S\1\nVoz=S\1\nVozSiempre=S\1/' "$settings"
done
# The Linux side's sound goes to files (this machine may have no sound card).
export LZ_SPEECH_CAPTURE="$work/voz"
mkdir -p "$LZ_SPEECH_CAPTURE"

# spoken_since MARK: the texts the program said (its "spoken:" state lines) since MARK.
spoken_since() {
  awk -v mark="$1" 'NR > mark && sub(/^lz\.state: spoken: /, "")' "$KIOSK_LOG"
}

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

# The demo's coffee has a picture in the company database (fixture/Fixture.h,
# DemoPictures): red, with a white band over its lower quarter, drawn 4:3.
pictured=7501000000005 picture_red='#c81e1e' price_green='#008000'

# check_picture SIDE SCREEN: the coffee's picture stands whole on the saved
# screen, left of the price (ColFontPre=clGreen in the demo's settings).
check_picture() {
  local side="$1" shot="$2" w h x y area pw ph px py band
  if ! read -r w h x y area < <(colour_patch "$shot" "$picture_red"); then
    fail "$side: the coffee's picture is not on the screen ($shot)"
    return
  fi
  echo "$side: the picture's red is ${w}x${h}+${x}+${y}, $area pixels"
  # One solid rectangle, not a glyph, in the shape of the picture's red part
  # (800 by 450 of 800 by 600): 16 by 9, give or take a scaled edge.
  [ "$w" -ge 60 ] && [ $((100 * area)) -ge $((90 * w * h)) ] &&
    [ $((100 * w)) -ge $((160 * h)) ] && [ $((100 * w)) -le $((200 * h)) ] ||
    fail "$side: the red on the screen is no whole picture: ${w}x${h}, $area pixels ($shot)"
  band="$(area_lightness "$shot" "$w" $((h / 3)) "$x" $((y + h)))"
  awk -v l="$band" 'BEGIN { exit !(l >= 0.7) }' ||
    fail "$side: no white band under the picture's red (lightness $band, $shot)"
  if ! read -r pw ph px py < <(colour_bounds "$shot" "$price_green"); then
    fail "$side: no price beside the picture ($shot)"
    return
  fi
  [ $((x + w)) -le "$px" ] ||
    fail "$side: the picture (${w}x${h}+${x}+${y}) is not left of the price (${pw}x${ph}+${px}+${py})"
}

# run_table SIDE: scans the table on the kiosk started last, keeping the texts
# the program reports it left on the screen after each code in $work/SIDE-N.txt
# and a picture of the screen in $work/SIDE-N.png. The texts come from the
# program itself (lz.screen): OCR misreads the large shadowed figures on either
# side; the pictures are for a person to look at, and the coffee's screen is
# read for its picture once the program reports it shown. What it said after
# each code is kept in $work/SIDE-N-spoken.txt.
run_table() {
  local side="$1" i=0 entry mark code
  for entry in "${codes[@]}"; do
    i=$((i + 1))
    code="${entry#*:}"
    mark="$(state_mark)"
    scan "$code" || { fail "$side: no result for ${entry%%:*}"; continue; }
    if [ "$code" = "$pictured" ]; then
      await_state "picture shown" "$mark" && x_settle || fail "$side: no picture for ${entry%%:*}"
    fi
    shown_since "$mark" >"$work/$side-$i.txt"
    spoken_since "$mark" >"$work/$side-$i-spoken.txt"
    import -window root "$work/$side-$i.png"
    if [ "$code" = "$pictured" ]; then
      check_picture "$side" "$work/$side-$i.png"
    fi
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
# The coffee found by its name and touched, as a finger would.
source "$here/../e2e/search-by-name-steps.sh"
search_coffee "$work/windows-search"
check_picture windows "$work/windows-search-touched.png"
windows_pid="$KIOSK_PID"
# What SAPI offers under Wine: a Spanish voice, or the line that says there is none.
if grep -qx "lz.state: speech voice found" "$KIOSK_LOG"; then
  echo "windows: SAPI has a Spanish voice under Wine"
elif grep -qx "lz.state: speech unavailable" "$KIOSK_LOG"; then
  echo "windows: no Spanish voice under Wine; the answers are still put in words"
else
  fail "the Windows program said neither that it found a voice nor that it has none"
fi

i=0
for entry in "${codes[@]}"; do
  i=$((i + 1))
  [ -s "$work/linux-$i.txt" ] || { fail "the Linux screen after ${entry%%:*} reads nothing"; continue; }
  cmp -s "$work/linux-$i.txt" "$work/windows-$i.txt" ||
    fail "after ${entry%%:*} the Windows screen differs from the Linux one:" \
      "$(diff "$work/linux-$i.txt" "$work/windows-$i.txt" | sed 's/^/    /')"
  [ -s "$work/linux-$i-spoken.txt" ] || fail "the Linux program said nothing after ${entry%%:*}"
  cmp -s "$work/linux-$i-spoken.txt" "$work/windows-$i-spoken.txt" ||
    fail "after ${entry%%:*} the Windows program said otherwise than the Linux one:" \
      "$(diff "$work/linux-$i-spoken.txt" "$work/windows-$i-spoken.txt" | sed 's/^/    /')"
done
kill -0 "$windows_pid" 2>/dev/null || fail "the Windows kiosk is no longer running"
finish "screens: $work/linux-*.png $work/windows-*.png" \
  "the Windows program under Wine priced the table as the Linux program; screens: $work/windows-*.png"
