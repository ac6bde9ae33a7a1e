#!/usr/bin/env bash
# Scale labels on the real program under Xvfb: an ordinary article, then a
# weight label and an amount label as a shop's scales print them, priced at the
# article's price per kg and added to the running sum; a misread label asks
# for another scan. The texts are read from the program's own screen report.
# The same scans are spoken: the voice card starts the voice, each answer's
# words come from the program's state lines, the coffee's sound (the real
# engine's, written where a sound device would play it) is measured, and a
# scan during speech cuts it short; a minute without a scan ends the voice.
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
sed -i 's/^\[Imagenes\]/Voz=S\r\nCodigoVoz=voz\r\n[Imagenes]/' "$work/kiosk/LumbrazetalConfig.ini"
export LZ_SPEECH_CAPTURE="$work/voz"
mkdir -p "$LZ_SPEECH_CAPTURE"

trap stop_kiosk_and_xvfb EXIT
start_xvfb 1366x768
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
export QT_LOGGING_RULES="lz.screen.debug=true"
start_kiosk "$work/kiosk/lumbrazetal"

failures=0

# said WHAT MARK TEXT: the kiosk spoke TEXT after its first MARK lines.
said() {
  await_state "spoken: $3" "$2" || fail "after $1 the kiosk did not say \"$3\""
}
await_state "speech voice found" || fail "no Spanish voice was found"
mark="$(state_mark)"
xdotool type --delay 10 voz
xdotool key Return
await_state "speech mode started" "$mark" || fail "the voice card did not start the voice"
said "the voice card" "$mark" "Precios con voz. Escanee un artículo para oír su precio. Para repetir, escanee otra vez la tarjeta de voz."

mark="$(state_mark)"
scan 7501000000005 # the coffee, on offer: 87.75
said "the coffee" "$mark" "Café molido cuatrocientos gramos. ochenta y siete pesos con setenta y cinco centavos. Unidad: paquete. en oferta; precio normal: ciento tres pesos con veinticuatro centavos."
await_state "speech cut" "$mark" || fail "the coffee's scan did not cut the welcome short"
await_state "speech done" "$mark" || fail "the coffee was not said to its end"
# The coffee's sound: not silent, and as long as some fifteen words take.
read -r coffee_seconds coffee_rms < <(sox "$LZ_SPEECH_CAPTURE/voz-002.wav" -n stat 2>&1 |
  awk '/^Length/ { l = $3 } /^RMS +amplitude/ { r = $3 } END { print l, r }')
awk -v s="$coffee_seconds" -v r="$coffee_rms" 'BEGIN { exit !(s > 4 && s < 12 && r > 0.02) }' ||
  fail "the coffee's sound lasts $coffee_seconds s at an RMS of $coffee_rms"
welcome_seconds="$(soxi -D "$LZ_SPEECH_CAPTURE/voz-001.wav")"
awk -v s="$welcome_seconds" 'BEGIN { exit !(s < 5) }' ||
  fail "the welcome went on for $welcome_seconds s after the coffee's scan"
mark="$(state_mark)"
# Apples at 42.00 per kg, 1.234 kg: 51.828 is 51.83.
scan 2010311012348
shows "the weight label" vArt "Manzana roja"
shows "the weight label" vUnidad "1.234 kg × 42.00 / kg"
shows "the weight label" vPrecio "51.83"
shows "the weight label" vTotal "= 139.58|"
said "the weight label" "$mark" "Manzana roja. un kilo doscientos treinta y cuatro gramos: cincuenta y un pesos con ochenta y tres centavos, a cuarenta y dos pesos el kilo. Total de dos artículos: ciento treinta y nueve pesos con cincuenta y ocho centavos."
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
mark="$(state_mark)"
scan 2010311012349
said "a misread label" "$mark" "Vuelva a escanear la etiqueta."
shows "a misread label" vArt "Vuelva a escanear la etiqueta"
shows "a misread label" vPrecio ""
shows "a misread label" vTotal "= 174.58|"
import -window root "$work/screen-misread.png"
mark="$(state_mark)"
scan 999999
said "a code not found" "$mark" "No encontrado."
mark="$(state_mark)"
scan C0002
said "a customer's card" "$mark" "Tarjeta de cliente. Sus puntos se muestran en la pantalla."
# Enter on nothing says it again, and the journal keeps no card of the voice's.
mark="$(state_mark)"
xdotool key Return
said "Enter on nothing" "$mark" "Tarjeta de cliente. Sus puntos se muestran en la pantalla."
last_scan=$SECONDS

# The journal keeps the article's key, the amount and the weight, not the label;
# the misread label goes with the misreads.
journal="$work/kiosk/consultas-$(date +%F).csv"
for want in '"=""1031""",artículo,31,Manzana roja,51.83,no,,1.234,etiqueta' \
            '"=""1033""",artículo,33,Jitomate saladet,35.00,no,,1.250,etiqueta' \
            '"=""2010311012349""",no encontrado,,,,no,,,lectura dudosa'; do
  grep -qF -- "$want" "$journal" || fail "the journal has no line with $want"
done
grep -q '"=""voz""' "$journal" && fail "the journal keeps the voice card"
# A minute after the last scan the voice ends by itself, not before.
until grep -qx "lz.state: speech mode ended" "$KIOSK_LOG"; do
  [ $((SECONDS - last_scan)) -lt 75 ] || break
  sleep 0.5
done
ended_after=$((SECONDS - last_scan))
grep -qx "lz.state: speech mode ended" "$KIOSK_LOG" && [ "$ended_after" -ge 59 ] ||
  fail "the voice had not ended as a minute passed (after $ended_after s)"
kill -0 "$KIOSK_PID" 2>/dev/null || fail "the kiosk is no longer running"
finish "screens: $work/screen-*.png" "the labels were priced and summed; screens: $work/screen-*.png"
