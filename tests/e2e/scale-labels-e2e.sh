#!/usr/bin/env bash
# Scale labels on the real program under Xvfb: an ordinary article, then a
# weight label and an amount label as a shop's scales print them, priced at the
# article's price per kg and added to the running sum; a misread label asks
# for another scan. The texts are read from the program's own screen report.
#   scale-labels-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER
set -euo pipefail
program="$1" fixture="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
# A weight after 20 with its verifier; an amount after 21, the key without its zeros.
printf '[Basculas]\r\nEtiqueta1=20AAAAVPPPPPC\r\nDecimales1=3\r\nClave1=tal cual\r\n'`
      `'Etiqueta2=21AAAAAIIIIIC\r\nDecimales2=2\r\nClave2=sin ceros\r\n' \
  >>"$work/kiosk/LumbrazetalConfig.ini"

trap stop_kiosk_and_xvfb EXIT
start_xvfb 1366x768
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
export QT_LOGGING_RULES="lz.screen.debug=true"
start_kiosk "$work/kiosk/lumbrazetal"

failures=0

scan 7501000000005 # the coffee, on offer: 87.75
# Apples at 42.00 per kg, 1.234 kg: 51.828 is 51.83.
scan 2010311012348
shows "the weight label" vArt "Manzana roja"
shows "the weight label" vUnidad "1.234 kg × 42.00 / kg"
shows "the weight label" vPrecio "51.83"
shows "the weight label" vTotal "= 139.58|"
import -window root "$work/screen-weight.png"
# Tomatoes at 28.00 per kg, a label of 35.00: about 1.250 kg.
scan 2101033035002
shows "the amount label" vArt "Jitomate saladet"
shows "the amount label" vUnidad "≈ 1.250 kg × 28.00 / kg"
shows "the amount label" vPrecio "35.00"
shows "the amount label" vTotal "= 174.58|"
shows "the amount label" vAcumulados "Café molido 400 g + 87.75|Manzana roja + 51.83|Jitomate saladet + 35.00|––––––––|"
import -window root "$work/screen-amount.png"
# The weight label with its last digit misread.
scan 2010311012349
shows "a misread label" vArt "Vuelva a escanear la etiqueta"
shows "a misread label" vPrecio ""
shows "a misread label" vTotal "= 174.58|"
import -window root "$work/screen-misread.png"

# The journal keeps the article's key, the amount and the weight, not the label;
# the misread label goes with the misreads.
journal="$work/kiosk/consultas-$(date +%F).csv"
for want in '"=""1031""",artículo,31,Manzana roja,51.83,no,,1.234,etiqueta' \
            '"=""1033""",artículo,33,Jitomate saladet,35.00,no,,1.250,etiqueta' \
            '"=""2010311012349""",no encontrado,,,,no,,,lectura dudosa'; do
  grep -qF -- "$want" "$journal" || fail "the journal has no line with $want"
done
kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
finish "screens: $work/screen-*.png" "the labels were priced and summed; screens: $work/screen-*.png"
