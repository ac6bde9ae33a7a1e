#!/usr/bin/env bash
# The technician's log of the real program under Xvfb, with nothing asking for
# it: written beside the settings in use, one dated line per event (the start
# with the settings file and the client library, the settings load, the
# discount procedure, a scan whose lookup fails, the end; in a second run an
# attach to a server that does not answer, with its class), and never the
# password the settings sign in with.
#   log-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER [LOST_SERVER_PORT]
set -euo pipefail
program="$1" fixture="$2" work="$3" lost_port="${4:-3141}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"

configured_installation "$program" "$fixture" "$work" TIENDA
settings="$work/kiosk/LumbrazetalConfig.ini"
log="$work/kiosk/lumbrazetal.log"
db="$(sed -n 's/^DB=//p' "$settings")"
# The embedded engine checks no password: this one only has to stay out of the log.
password='Secreto-E2E-42'
password64="$(printf '%s' "$password" | base64 -w0)"
sed -i "s|^passw=.*|passw=$password64|" "$settings"

# The unit price procedure fails for every article: the start goes through,
# each article's lookup fails.
isql-fb -q -user SYSDBA "$db" >"$work/isql.log" 2>&1 <<'SQL'
SET TERM ^ ;
ALTER PROCEDURE GET_PRECIO_ART (V_ARTICULO_ID INTEGER, V_PRECIO_EMPRESA_ID INTEGER,
  V_MONEDA_ID INTEGER, V_FECHA DATE, V_OPCION INTEGER)
RETURNS (MONEDA_ID INTEGER, PRECIO NUMERIC(18,6), PRECIO_EMPRESA_ID INTEGER)
AS
BEGIN
  PRECIO = 1 / (V_OPCION - V_OPCION);
END^
SET TERM ; ^
COMMIT;
SQL

trap stop_kiosk_and_xvfb EXIT
start_xvfb
export LANG=C.UTF-8 LC_ALL=C.UTF-8
start_kiosk "$work/kiosk/lumbrazetal"
scan 7501000000005
stop_pid "$KIOSK_PID"
KIOSK_PID=

# Nothing listens on that port of the loopback: the server counts as unreachable.
sed -i "s|^DB=.*|DB=127.0.0.1/$lost_port:$work/TIENDA.fdb|" "$settings"
launch_kiosk xcb "$work/kiosk/lumbrazetal"
await "$KIOSK_PID" "the failed attach in the log" grep -qF "Conexión fallida a 127.0.0.1/$lost_port:" "$log" ||
  fail "no failed attach in the log"
stop_pid "$KIOSK_PID"
KIOSK_PID=

failures=0
[ -s "$log" ] || { echo "FAIL: no log at $log"; ls -l "$work/kiosk"; exit 1; }
echo "the log:"
sed 's/^/    /' "$log"
stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  [^ ]'
if grep -vqE "$stamp" "$log"; then
  fail "lines without their date and time: $(grep -vE "$stamp" "$log" | head -3)"
fi
expect_line() {
  grep -qF -- "$1" "$log" || fail "no line with \"$1\""
}
expect_line "Inicio: versión 1.0.0.0; configuración: $settings; cliente de Firebird: /"
grep -qE "cliente de Firebird: /.*fbclient" "$log" || fail "the start names no client library file"
expect_line "Configuración cargada de $settings: empresa TIENDA, base de datos $db"
expect_line "Procedimiento de descuentos QUELVARA_GET_DSCTO_ART instalado"
expect_line "Consulta fallida del código «7501000000005»"
expect_line "Conexión fallida a 127.0.0.1/$lost_port:$work/TIENDA.fdb (clase 1, el servidor no responde)"
[ "$(grep -c 'Fin del programa (código 0)' "$log")" -eq 2 ] || fail "not one end line for each run"
for secret in "$password" "$password64"; do
  ! grep -qF -- "$secret" "$log" || fail "the log holds the password ($secret)"
done
finish "log: $log" "the log holds each event of both runs, dated, without the password"
