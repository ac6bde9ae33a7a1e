# The search by name on the real window, touched by mouse clicks as a finger
# would: «Buscar», «c a f e», the coffee listed at its price; touching it shows
# the coffee's screen and picture; a fruit found by its short key; "conf"
# typed there opens nothing; 30 s without a touch closes it. Sourced by an
# end-to-end script whose kiosk runs with Buscar=S, the demo's articles and
# lz.screen.debug on; it uses that script's helpers (scripts/xvfb-kiosk.sh).

# where NAME: the screen point of the search's element NAME ("tecla C",
# "resultado 1") in its last report.
search_point() {
  grep "^lz.screen: $1 " "$KIOSK_LOG" | tail -n 1 | awk '{ print $4, $5 }'
}
# touch_point X Y: a finger's touch there.
touch_point() {
  xdotool mousemove "$1" "$2" click 1
}
# touch_search NAME STATE: touches the element and waits for the state it brings.
touch_search() {
  local mark point
  mark="$(state_mark)"
  point="$(search_point "$1")"
  [ -n "$point" ] || { fail "the search shows no $1"; return 1; }
  # shellcheck disable=SC2086
  touch_point $point
  await_state "$2" "$mark" || { fail "touching $1 did not bring \"$2\""; return 1; }
}
# search_row N: the text of result N: name|unit|price.
search_row() {
  grep "^lz.screen: resultado $1 " "$KIOSK_LOG" | tail -n 1 | cut -d' ' -f6-
}
open_search() {
  local mark
  mark="$(state_mark)"
  touch_point "$(grep '^lz.screen: bBuscar ' "$KIOSK_LOG" | tail -n 1 | awk '{ print $3 }')" \
    "$(grep '^lz.screen: bBuscar ' "$KIOSK_LOG" | tail -n 1 | awk '{ print $4 }')"
  await_state "search shown" "$mark" || fail "«Buscar» did not open the search"
}
# search_coffee SHOTS: «Buscar», «c a f e», the coffee listed at 87.75, touched:
# its screen. Pictures of the list and of the result in SHOTS-list.png and
# SHOTS-touched.png.
search_coffee() {
  local mark shots="$1"
  await_state "search index ready" || fail "the search's index was not built"
  open_search
  for key in C A F E; do
    touch_search "tecla $key" "search results shown" || break
  done
  mark="$(state_mark)"
  await_state "search prices shown" "$mark" || true
  grep -q '^lz.screen: vBuscar CAFE$' "$KIOSK_LOG" || fail "the search line does not read CAFE"
  [ "$(search_row 1)" = "Café molido 400 g|Paquete|87.75" ] ||
    fail "the first result reads \"$(search_row 1)\", not the coffee at 87.75"
  x_settle
  import -window root "$shots-list.png"
  touch_search "resultado 1" "picture shown" || true
  shows "the coffee touched" vArt "Café molido 400 g"
  shows "the coffee touched" vPrecio "87.75"
  x_settle
  import -window root "$shots-touched.png"
}
search_by_name_steps() {
  local mark shots="$1"
  search_coffee "$shots"
  has_picture "the touched coffee's picture" "$shots-touched.png" '#c81e1e'

  # "conf" and Enter from the keyboard opens nothing there.
  open_search
  mark="$(state_mark)"
  xdotool type --delay 10 conf
  xdotool key Return
  await_state "search results shown" "$mark" || true
  sleep 1
  awk -v mark="$mark" 'NR > mark && /^lz.state: (setup ready|secret asked|search closed)/ { f = 1 }
    END { exit f }' "$KIOSK_LOG" || fail "\"conf\" in the search opened or closed something"
  # A fruit by its short key (PLU).
  for key in 1 0 3 1; do
    touch_search "tecla $key" "search results shown" || break
  done
  [ "$(search_row 1 | cut -d'|' -f1)" = "Manzana roja" ] ||
    fail "the short key 1031 lists \"$(search_row 1)\", not the apple"
  # Left alone, it closes after 30 s.
  mark="$(state_mark)"
  local opened=$SECONDS
  await_state "search closed" "$mark" || fail "the search did not close by itself"
  [ $((SECONDS - opened)) -ge 25 ] || fail "the search closed after $((SECONDS - opened)) s"
}
