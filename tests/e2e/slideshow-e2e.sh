#!/usr/bin/env bash
# The idle pictures of the real program under Xvfb at 1920x1080: they take
# turns while nobody scans, a scan puts the result in their place, and they
# come back once the idle delay has passed. A FIFO named as a picture, which
# nobody writes, lies among them: it neither stops the show nor keeps the
# program from ending on SIGTERM.
#   slideshow-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
mkdir -p "$work/fotos"
between=3 idle=8
sed -i -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nimagenes=$work/fotos|" \
  -e "s|^SegsEntre=.*|SegsEntre=$between|" -e "s|^SegsIniciar=.*|SegsIniciar=$idle|" \
  "$work/kiosk/LumbrazetalConfig.ini"
# Two pictures told apart by their colour: warm and cold.
convert -size 1920x1080 gradient:red-orange "$work/fotos/calida.jpg"
convert -size 1600x1200 gradient:blue-cyan "$work/fotos/fria.PNG"
rm -f "$work/fotos/tubo.jpg"
mkfifo "$work/fotos/tubo.jpg"

trap stop_kiosk_and_xvfb EXIT
start_xvfb 1920x1080
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_kiosk "$work/kiosk/lumbrazetal"

failures=0
shots=0
# look: saves the screen as screen-N.png (SHOT) and sets LOOK to what its middle
# shows: warm, cold, white or other.
look() {
  shots=$((shots + 1))
  SHOT="$work/screen-$shots.png"
  import -window root "$SHOT"
  local r g b
  read -r r g b < <(convert "$SHOT" -gravity center -crop 400x300+0+0 +repage -resize 1x1\! \
    -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:)
  if [ "$r" -gt $((b + 80)) ]; then LOOK=warm
  elif [ "$b" -gt $((r + 80)) ]; then LOOK=cold
  elif [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ]; then LOOK=white
  else LOOK="other($r,$g,$b)"; fi
}
# wait_for SECONDS WHAT...: looks until the middle shows one of WHAT, or the time is up.
wait_for() {
  local until=$((SECONDS + $1)) want
  shift
  while :; do
    look
    for want in "$@"; do [ "$LOOK" = "$want" ] && return 0; done
    [ "$SECONDS" -ge "$until" ] && return 0
    sleep 0.3
  done
}
other_picture() { [ "$1" = warm ] && echo cold || echo warm; }

# Idle: the pictures come at once and take turns.
wait_for 10 warm cold
first="$LOOK"
case "$first" in warm | cold) ;; *) fail "no picture shows while idle (the screen shows $first)" ;; esac
if [ "$failures" -eq 0 ]; then
  wait_for $((between * 3)) "$(other_picture "$first")"
  second="$LOOK"
  [ "$second" = "$(other_picture "$first")" ] || fail "the pictures do not take turns ($first, then $second)"
  wait_for $((between * 3)) "$first"
  [ "$LOOK" = "$first" ] || fail "the first picture does not come back ($first, $second, then $LOOK)"
fi

# A scan: the result takes the picture's place and stays for the idle delay.
scan 7501000000005
scanned=$SECONDS
look
[ "$LOOK" = white ] || fail "after a scan the screen still shows a picture ($LOOK)"
result="$SHOT"
# Past a change of picture, still inside the idle delay: the result stays.
left=$((scanned + between + 1 - SECONDS))
[ "$left" -le 0 ] || sleep "$left"
look
[ "$LOOK" = white ] ||
  fail "a picture came back $((SECONDS - scanned)) s after the scan, before the idle delay of $idle s ($LOOK)"
text="$(picture_text "$result" ocr 11)"
grep -qF "Café molido 400" <<<"$text" ||
  fail "the scanned article is not on the screen; it reads: $(tr '\n' ' ' <<<"$text")"
wait_for $((idle + 6)) warm cold
case "$LOOK" in warm | cold) ;; *) fail "no picture came back after the idle delay ($LOOK)" ;; esac
[ $((SECONDS - scanned)) -ge $((idle - 1)) ] ||
  fail "the picture came back after $((SECONDS - scanned)) s, before $idle s"

kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
grep -q 'tubo.jpg' "$KIOSK_LOG" || fail "the FIFO among the pictures was not logged as skipped"

# The end: asked with SIGTERM, the program ends within 5 s, the FIFO notwithstanding.
kill -TERM "$KIOSK_PID"
if ended_within_5s "$KIOSK_PID"; then
  status=0
  wait "$KIOSK_PID" || status=$?
  [ "$status" -eq 0 ] || fail "after SIGTERM the kiosk exited with $status"
  KIOSK_PID=
else
  fail "SIGTERM did not end the kiosk within 5 s with a FIFO among its pictures"
fi
finish "screens: $work/screen-*.png" \
  "the pictures took turns, gave way to a scan and came back; screens: $work/screen-*.png"
