#!/usr/bin/env bash
# The scan journal and the manager's report, as the shop's manager meets them:
# the real program under Xvfb, signed in to a loopback server of the test's
# own, is typed a table of codes (one while the server is down), then
# `lumbrazetal --reporte` writes the page, and headless Chromium opens it: its
# DOM must list the code not found twice with its count, and identify no
# customer. A picture of the page is left for a person to look at.
#   journal-report-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER [PORT]
set -euo pipefail
program="$1" fixture="$2" work="$3" port="${4:-3093}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
server_script="$here/../../scripts/firebird-server"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
server="$work/server"
cleanup() {
  stop_kiosk_and_xvfb
  "$server_script" stop "$server" >/dev/null 2>&1 || true
}
trap cleanup EXIT
"$server_script" start "$server" "$port" >/dev/null
write_demo_settings "$work/kiosk" "127.0.0.1/$port:$data" TIENDA
sed -i -e "s|^passw=.*|passw=$(printf "%s" "$(cat "$server/password")" | base64 -w0)|" "$work/kiosk/LumbrazetalConfig.ini"

start_xvfb
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_kiosk "$work/kiosk/lumbrazetal"

failures=0
check() {
  local what="$1"
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

codes=(
  7501000000004 # an article
  7501000000005 # an article on offer
  9999999999    # not found
  C0002         # a customer's points
  9999999999    # not found again
)
for code in "${codes[@]}"; do
  scan "$code" || { echo "FAIL: no result for $code"; failures=$((failures + 1)); }
done

# The server goes away under the kiosk: the scan meets it down and the
# customer reads that prices are not available; once it is back, the next
# scan is priced again.
"$server_script" stop "$server" >/dev/null
scan 7501000000006 || { echo "FAIL: no answer while the server is down"; failures=$((failures + 1)); }
sleep 1
"$server_script" start "$server" "$port" >/dev/null
scan 7501000000001 || { echo "FAIL: no answer once the server is back"; failures=$((failures + 1)); }
stop_pid "$KIOSK_PID"
KIOSK_PID=""

journal="$work/kiosk/consultas-$(date +%F).csv"
check "the journal $journal exists" test -f "$journal"
echo "journal:"
sed 's/^/    /' "$journal"
check "the journal starts with a byte-order mark" \
  bash -c "head -c3 '$journal' | od -An -tx1 | grep -q 'ef bb bf'"
check "the journal holds the seven scans after its header" test "$(wc -l <"$journal")" -eq 8
check "the journal names the customer's scan and nothing of the customer" \
  bash -c "grep -q ',,cliente,,,,no' '$journal' && ! grep -qE 'C0002|María|Fern' '$journal'"
# Met with the server away before any lookup knew what it was (it may have
# been a customer's key): the row and the log's line carry no code.
check "the outage's scan is in the journal as without service, with no code" \
  bash -c "grep -q ',,sin servicio,' '$journal' && ! grep -q 7501000000006 '$journal'"
check "the log's line of the outage's scan names no code" \
  bash -c "grep -q 'Consulta fallida de un código aún sin identificar' '$work/kiosk/lumbrazetal.log' &&
           ! grep -q 7501000000006 '$work/kiosk/lumbrazetal.log'"
# Codes are text formulas (="0123", quoted by the CSV rules), which a spreadsheet shows as the code.
check "the scan after the outage is priced in the journal" \
  grep -qF ',"=""7501000000001""",artículo,' "$journal"
check "the offer is in the journal with its final price" \
  grep -qE ',"=""7501000000005""",artículo,[0-9]+,[^,]+,87\.75,sí' "$journal"

# A kiosk killed (a crash, a power cut) and started again: its log says so,
# with the time it was last seen alive, and the journal marks the restart.
seen="$(date +%H:%M)"
launch_kiosk xcb "$work/kiosk/lumbrazetal"
wait_kiosk || { echo "FAIL: the kiosk did not start again"; failures=$((failures + 1)); }
ready="$(date +%H:%M)"
kill -KILL "$KIOSK_PID"
wait "$KIOSK_PID" 2>/dev/null || true
start_kiosk "$work/kiosk/lumbrazetal" || { echo "FAIL: no start after the kill"; failures=$((failures + 1)); }
stop_pid "$KIOSK_PID"
KIOSK_PID=""
unclean="El kiosco anterior terminó sin cerrarse \(visto por última vez a las ($seen|$ready)\); se inició de nuevo\."
grep -E "$unclean" "$work/kiosk/lumbrazetal.log" | sed 's/^/    /'
check "the start after the kill says, once, that the kiosk before did not close, last seen at $seen" \
  test "$(grep -cE "$unclean" "$work/kiosk/lumbrazetal.log")" -eq 1
check "the journal marks the restart" \
  grep -qE "^$(date +%F),[0-9:]+,,reinicio,,terminó sin cerrarse,,no,$(date +%F) ($seen|$ready):" "$journal"

page="$work/reporte.html"
check "--reporte writes the page" "$work/kiosk/lumbrazetal" --reporte --salida "$page"
check "a bad date is refused" bash -c "! '$work/kiosk/lumbrazetal' --reporte --desde 2026-02-30 2>'$work/bad-date.txt'"
check "and said in Spanish" grep -q 'no es válida' "$work/bad-date.txt"
status=0
"$work/kiosk/lumbrazetal" --reporte --desde 0001-01-01 2>"$work/long-range.txt" || status=$?
check "a range of more than 3 years is refused with status 2" test "$status" -eq 2
check "and said in Spanish" grep -q 'mayor de 3 años' "$work/long-range.txt"

profile="$(mktemp -d)"
chrome=(chromium --headless --no-sandbox --disable-gpu --disable-background-networking
  --disable-component-update --disable-sync --no-first-run --user-data-dir="$profile"
  --window-size=1280,1700)
"${chrome[@]}" --dump-dom "file://$page" >"$work/reporte-dom.html" 2>"$work/chromium.log"
"${chrome[@]}" --screenshot="$work/reporte.png" "file://$page" 2>>"$work/chromium.log" >/dev/null
# The page as the manager prints it, its first page pictured.
"${chrome[@]}" --no-pdf-header-footer --print-to-pdf="$work/reporte.pdf" "file://$page" \
  2>>"$work/chromium.log" >/dev/null
pdftoppm -r 60 -f 1 -l 1 -png "$work/reporte.pdf" "$work/reporte-impreso" 2>>"$work/chromium.log" || true
rm -rf "$profile"
dom="$work/reporte-dom.html"
check "Chromium's DOM lists 9999999999 as not found twice" \
  grep -q '<td class="code">9999999999</td><td class="n">2</td>' "$dom"
check "the missing codes come before the charts" \
  test "$(grep -o 'Códigos no encontrados\|Consultas por día' "$dom" | head -1)" = "Códigos no encontrados"
check "the page identifies no customer" bash -c "! grep -qE 'C0002|María|Fernández' '$dom'"
check "the page shows the outage" grep -q 'Tiempo sin servicio' "$dom"
check "the page shows today's restart with its minutes without a sign of life" \
  grep -qE "<td>$(date +%d/%m/%Y)</td><td class=\"n\">1</td><td>[0-9]+ min</td>" "$dom"
# These settings leave the articles' pictures off: the page lists no article
# as without one, it says the kiosk showed none.
check "the page says the kiosk showed no pictures" \
  grep -q 'El kiosco no mostró fotos de los artículos en estos días' "$dom"
check "the page counts the outage's scan" bash -c "grep -o '<td class=\"n\">[0-9]*</td></tr></tbody></table></section><footer' '$dom' | grep -q '>1<'"
check "the page names the shop and the kiosk" \
  grep -qF "Empresa: <b>TIENDA</b> · Kiosco (computadora): <b>$(hostname)</b>" "$dom"
check "the screenshot was taken" test -s "$work/reporte.png"
check "the page was printed" test -s "$work/reporte.pdf"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; page: $page, picture: $work/reporte.png"
  exit 1
fi
echo "the journal and the report passed; picture of the page: $work/reporte.png"
