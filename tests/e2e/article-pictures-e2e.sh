#!/usr/bin/env bash
# The article's picture beside its price, on the real program under Xvfb,
# signed in to the loopback server: Microsip's picture of the coffee, a file of
# the pictures folder for the soap (none in the database), an empty place for
# an article with none, and for a broken picture the price alone, with the log
# naming the article. The pictures' pixels are looked for on the screen, left
# of the price and level with it, more than a third of the screen high.
#   article-pictures-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER SERVER_FOLDER PORT
set -euo pipefail
program="$1" fixture="$2" work="$3" server="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
source "$here/search-by-name-steps.sh"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
typed="127.0.0.1/$port:${data%/}"
settings="$work/kiosk/LumbrazetalConfig.ini"
log="$work/kiosk/lumbrazetal.log"
journal="$work/kiosk/consultas-$(date +%F).csv"
write_demo_settings "$work/kiosk" "$typed/" TIENDA
sed -i -e "s|^Usuario=.*|Usuario=$(printf SYSDBA | base64 -w0)|" \
  -e "s|^passw=.*|passw=$(printf %s "$(cat "$server/password")" | base64 -w0)|" \
  -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nConexion=$typed\nMostrarFoto=S\nfotos=$work/fotos\nBuscar=S|" "$settings"
# The soap has no picture in the database: the shop's file, named by its code, in blue.
mkdir -p "$work/fotos"
"$fixture" picture "$work/fotos/7501000000007.jpg" 600x600 Jabon '#1e3cdc'

trap stop_kiosk_and_xvfb EXIT
start_xvfb 1366x768
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
export QT_LOGGING_RULES="lz.screen.debug=true"
start_kiosk "$work/kiosk/lumbrazetal"
failures=0

# picture_scan CODE: scans it and waits for its picture on the screen.
picture_scan() {
  local mark
  mark="$(state_mark)"
  scan "$1" || { fail "$1 was not answered"; return; }
  await_state "picture shown" "$mark" || fail "no picture came for $1"
  x_settle
}
# journal_answered CODE: waits until the journal has the scan's row, which is
# written once its picture's answer is in.
journal_answered() {
  for _ in $(seq 100); do
    grep -q "\"=\"\"$1\"\"\"" "$journal" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the journal has no row for $1"
}
# price_left FILE: the x where the price's digits begin on a saved screen.
price_left() {
  local w h x y
  read -r w h x y < <(colour_bounds "$1" '#008000') || { echo 0; return; }
  echo "$x"
}
# has_picture WHAT FILE COLOUR: the picture, one solid patch of its colour,
# stands left of the price's digits and level with them, with a side of at
# least 35 % of the screen's height. The fixture's pictures are no taller than
# wide, so the patch is as wide as the picture's box.
has_picture() {
  local w h x y area left pw ph px py
  if ! read -r w h x y area < <(colour_patch "$2" "$3"); then
    fail "$1: no $3 on the screen ($2)"
    return
  fi
  echo "$1: ${w}x${h}+${x}+${y}"
  [ "$w" -ge $(((768 * 35 + 99) / 100)) ] || fail "$1: the picture is only $w wide on a screen 768 high"
  read -r pw ph px py < <(colour_bounds "$2" '#008000') || { fail "$1: no price on the screen"; return; }
  [ $((x + w)) -lt "$px" ] || fail "$1: the picture (${w}x${h}+${x}+${y}) reaches the price's digits at $px"
  [ "$y" -le $((py + ph)) ] && [ "$py" -le $((y + h)) ] ||
    fail "$1: the picture (${w}x${h}+${x}+${y}) is not level with the price (${pw}x${ph}+${px}+${py})"
}
# no_picture WHAT FILE: none of the pictures' colours left of the price.
no_picture() {
  local share left
  left="$(price_left "$2")"
  [ "$left" -gt 0 ] || { fail "$1: no price on the screen"; return; }
  for colour in '#c81e1e' '#1e3cdc' '#1eaa1e'; do
    share="$(convert "$2" -crop "${left}x768+0+0" +repage -fuzz 12% -fill black -opaque "$colour" \
      -fill white +opaque black -format '%[fx:100*(1-mean)]' info:)"
    awk -v s="$share" 'BEGIN { exit !(s < 1) }' || fail "$1: $share % left of the price is $colour"
  done
}

# Microsip's own picture: the coffee's, red.
picture_scan 7501000000005
shows "the coffee" vPrecio "87.75"
import -window root "$work/screen-database.png"
has_picture "the coffee's picture from the database" "$work/screen-database.png" '#c81e1e'
# The soap's, from the folder.
picture_scan 7501000000007
import -window root "$work/screen-folder.png"
has_picture "the soap's picture from the folder" "$work/screen-folder.png" '#1e3cdc'
# No picture anywhere: the place stays empty, the price as always.
scan 7501000000004 || fail "7501000000004 was not answered"
journal_answered 7501000000004
import -window root "$work/screen-none.png"
no_picture "an article without picture" "$work/screen-none.png"
shows "the article without picture" vArt "Aceite de girasol 946 ml"
# A broken picture in the database: the price alone, and the log says whose.
scan 7501000000008 || fail "7501000000008 was not answered"
journal_answered 7501000000008
import -window root "$work/screen-broken.png"
no_picture "a broken picture" "$work/screen-broken.png"
grep -q "No se muestra la foto del artículo 8 (código 7501000000008)" "$log" ||
  fail "the log does not name the article whose picture was refused"
# The coffee again: its picture at once, from memory.
picture_scan 7501000000005
# Found by name instead of scanned.
search_by_name_steps "$work/screen-search"

# The journal tells which articles have a picture.
for want in '"=""7501000000005""",artículo,5,.*,sí$' '"=""7501000000007""",artículo,7,.*,sí$' \
            '"=""7501000000004""",artículo,4,.*,no$' '"=""7501000000008""",artículo,8,.*,no$' \
            '"=""7501000000005""",artículo,5,.*,sí,nombre$' ',búsqueda,5,CAFE,.*,1$' \
            ',búsqueda,,1031,.*,1$'; do
  tr -d '\r' <"$journal" | grep -qE -- "$want" || fail "the journal has no line matching $want"
done
kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
finish "screens: $work/screen-*.png" "pictures shown from the database and the folder; screens: $work/screen-*.png"
