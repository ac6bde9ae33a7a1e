#!/usr/bin/env bash
# The real program under Xvfb on a stand-in Microsip installation: codes typed
# as a scanner types them, and the screen read back with OCR.
#   kiosk-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA

trap stop_kiosk_and_xvfb EXIT
start_xvfb
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
start_kiosk "$work/kiosk/lumbrazetal"

failures=0
expect_on_screen() {
  local what="$1" text="$2"; shift 2
  for want in "$@"; do
    if ! grep -qF -- "$want" <<<"$text"; then
      echo "FAIL: after $what the screen does not show \"$want\"; it reads:"
      sed 's/^/    /' <<<"$text" | grep -v '^ *$'
      failures=$((failures + 1))
    fi
  done
}

# Coffee on offer: 89.00 + 16 % = 103.24, less 15 % = 87.75. The large price
# and the struck-out normal price are hard for OCR; the prices are read off the
# tape, whose lines start with the second article. A lone "g" under its shadow
# is read as "y" as often as not, so the description is matched without it.
scan 7501000000005
text="$(screen_text "$work/screen-coffee.png")"
expect_on_screen "the coffee" "$text" "Café molido 400" "Oferta"

# Chocolate, two compounding policies capped at 12 %: 60.90 less 12 % = 53.59,
# and the tape lists both. (The total's bold digits under the rule read less
# surely; the display tests check it.)
scan 7501000000006
text="$(screen_text "$work/screen-chocolate.png")"
expect_on_screen "the chocolate" "$text" "Chocolate en tableta" "+ 87.75" "+ 53.59"

# A code that is no article.
scan 9999999999
text="$(screen_text "$work/screen-unknown.png")"
expect_on_screen "an unknown code" "$text" "encontrado"

kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
finish "screens: $work/screen-*.png" "the kiosk priced and summed the scans; screens: $work/screen-*.png"
