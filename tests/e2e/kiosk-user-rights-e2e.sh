#!/usr/bin/env bash
# The kiosk's own Firebird user, made exactly as the operator's guide says
# (its section 3: the SQL is read from the guide itself and run with isql on
# the loopback server), signs the real program in and prices: an article with
# its offer, a customer's card with its points, the setup dialog's company
# list; beside a discount procedure it cannot replace, it prices with its own.
# The role the kiosk asks for is not the user's, so it works on the guide's
# grants alone, and those give it nothing more; without one of them the scan
# fails and the log names the missing right, and the guide's simpler way, the
# role, gives it back; with no discount procedure installed by SYSDBA first,
# no scan prices.
#   kiosk-user-rights-e2e.sh PROGRAM FIXTURE_TOOL WORK_FOLDER SERVER_FOLDER PORT
set -euo pipefail
program="$1" fixture="$2" work="$3" server="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
guide="$here/../../docs/guia-del-operador.md"

data="$(kiosk_installation "$program" "$fixture" "$work" TIENDA)"
sysdba="$(cat "$server/password")"
typed="127.0.0.1/$port:${data%/}"
settings="$work/kiosk/LumbrazetalConfig.ini"
log="$work/kiosk/lumbrazetal.log"
journal="$work/kiosk/consultas-$(date +%F).csv"
failures=0

# guide_sql PATTERN: the guide's SQL block of its section 3 that holds PATTERN,
# as a technician copies it.
guide_sql() {
  awk '/^## 3\./ { in3 = 1; next } /^## / { in3 = 0 }
       in3 && /^    +(CREATE|GRANT|REVOKE|ALTER|COMMIT)[ ;]/ { sub(/^ +/, ""); block = block $0 "\n"; next }
       in3 && block != "" { print block; print "\036"; block = "" }' "$guide" |
    awk -v RS='\036' -v pattern="$1" 'index($0, pattern) { sub(/^\n+/, ""); printf "%s", $0; found = 1; exit }
       END { exit !found }'
}

# isql_as USER PASSWORD DATABASE: runs standard input there over the loopback
# server, stopping at the first failed statement; prints what isql said.
isql_as() {
  isql-fb -q -bail -user "$1" -password "$2" "127.0.0.1/$port:$3" 2>&1
}

# set_user USER PASSWORD: the settings file signs in with them, as the setup
# dialog's «Guardar» writes them.
set_user() {
  sed -i -e "s|^Usuario=.*|Usuario=$(printf '%s' "$1" | base64 -w0)|" \
    -e "s|^passw=.*|passw=$(printf '%s' "$2" | base64 -w0)|" "$settings"
}

write_demo_settings "$work/kiosk" "$typed/" TIENDA
sed -i -e "s|^\[Lumbrazetal\]|[Lumbrazetal]\nConexion=$typed|" "$settings"
set_user SYSDBA "$sysdba"
mkdir -p "$work/xdg/etc" "$work/xdg/data"
export XDG_CONFIG_DIRS="$work/xdg/etc" XDG_DATA_HOME="$work/xdg/data"
trap stop_kiosk_and_xvfb EXIT
start_xvfb 1280x800
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals

# Step 1: the first start with the Microsip administrator installs the
# discount procedure.
start_kiosk "$work/kiosk/lumbrazetal"
stop_pid "$KIOSK_PID"
grep -q "Procedimiento de descuentos QUELVARA_GET_DSCTO_ART instalado" "$log" ||
  fail "the start with SYSDBA did not install the discount procedure"

# Steps 2 to 5, as the guide writes them. The server outlives this test: a
# KIOSCO of an earlier test or run goes first.
echo "DROP USER KIOSCO; COMMIT;" | isql_as SYSDBA "$sysdba" "${data}System/CONFIG.FDB" >/dev/null || true
user_sql="$(guide_sql "CREATE USER KIOSCO")"
password="$(sed -n "s/^CREATE USER KIOSCO PASSWORD '\(.*\)';$/\1/p" <<<"$user_sql")"
[ -n "$password" ] || fail "the guide's CREATE USER has no password to sign in with"
run_step() {
  local what="$1" database="$2" pattern="$3" sql out
  sql="$(guide_sql "$pattern")" || { fail "the guide has no SQL for $what"; return; }
  out="$(isql_as SYSDBA "$sysdba" "$database" <<<"$sql")" || fail "the guide's SQL for $what failed: $out"
  echo "$what:" && sed 's/^/    /' <<<"$sql"
}
run_step "the user" "${data}System/CONFIG.FDB" "CREATE USER KIOSCO"
run_step "Metadatos" "${data}System/Metadatos.fdb" "VERSIONES_SIS"
run_step "CONFIG" "${data}System/CONFIG.FDB" "ON EMPRESAS"
run_step "the company" "${data}TIENDA.fdb" "GET_PRECIO_ARTCLI"
run_step "the points" "${data}TIENDA.fdb" "ON QUELVARA_PUNTOS"
run_step "the pictures" "${data}TIENDA.fdb" "ON IMAGENES_ARTICULOS"

# Step 6: the kiosk signs in as KIOSCO and prices.
set_user KIOSCO "$password"
start_kiosk "$work/kiosk/lumbrazetal"
scan 7501000000005 || fail "KIOSCO's kiosk did not answer an article"
scan C0002 || fail "KIOSCO's kiosk did not answer a customer's card"
grep -qE ',"=""7501000000005""",artículo,[0-9]+,[^,]+,87\.75,sí' "$journal" ||
  fail "KIOSCO's kiosk did not price the coffee at 87.75 on offer"
grep -q ',,cliente,' "$journal" || fail "KIOSCO's kiosk did not show the customer's points"
# The role asked for at every attach is not KIOSCO's: Firebird let it in with none.
roles="$(isql_as SYSDBA "$sysdba" "${data}TIENDA.fdb" <<<"SET HEADING OFF;
SELECT TRIM(MON\$ROLE) FROM MON\$ATTACHMENTS WHERE MON\$USER = 'KIOSCO';")"
[ "$(tr -d ' \n' <<<"$roles")" = NONE ] || fail "KIOSCO's attachment to the company has the role(s) «$roles», not NONE"

# The operator's sign-in as KIOSCO lists the companies (CONFIG.FDB).
mark="$(state_mark)"
xdotool type --delay 10 conf
xdotool key Return
if await_state "setup ready, signed out" "$mark"; then
  xdotool windowfocus --sync "$(await "$KIOSK_PID" "the setup dialog" window_of "$KIOSK_PID" "Quelvara Punto de Venta")"
  mark="$(state_mark)"
  type_text "$password"
  press Return space
  await_state "setup connected" "$mark" || fail "KIOSCO could not sign in to the setup dialog"
  press Escape
else
  fail "\"conf\" did not open the sign-in"
fi
stop_pid "$KIOSK_PID"

# Nothing more than the guide's grants: no price table, no writing.
for sql in "SELECT COUNT(*) FROM PRECIOS_ARTICULOS;" "UPDATE ARTICULOS SET NOMBRE = NOMBRE;" \
  "SELECT COUNT(*) FROM POLITICAS_DSCTO;"; do
  out="$(isql_as KIOSCO "$password" "${data}TIENDA.fdb" <<<"$sql")" &&
    fail "KIOSCO may run «$sql» on the company"
  grep -q "no permission" <<<"$out" || fail "«$sql» as KIOSCO failed for another reason: $out"
done

# coffee_priced N: the journal holds N scans of the coffee priced with the
# program's own discount (15 % off), not another body's.
coffee_priced() {
  [ "$(grep -cE ',"=""7501000000005""",artículo,[0-9]+,[^,]+,87\.75,sí' "$journal")" -eq "$1" ]
}
# rescan WHAT CODE: a new start of the kiosk (its rights are read at the
# attach) scans CODE.
rescan() {
  start_kiosk "$work/kiosk/lumbrazetal"
  scan "$2" || fail "the kiosk $1 gave no answer"
  stop_pid "$KIOSK_PID"
}

# Another discount body, as an earlier version of the program leaves it, which
# KIOSCO cannot replace: the kiosk runs its own in place, on the two Microsip
# procedures the guide grants for that.
isql_as SYSDBA "$sysdba" "${data}TIENDA.fdb" >/dev/null <<'SQL'
SET TERM ^;
CREATE OR ALTER PROCEDURE QUELVARA_GET_DSCTO_ART (V_CLIENTE_ID INTEGER, V_ARTICULO_ID INTEGER,
  V_FECHA_VENTA DATE, V_HORA_VENTA TIME, V_UNIDADES NUMERIC(18,5))
RETURNS (DESCUENTO NUMERIC(9,6), FUE_TOPADO CHAR(1), DESCUENTO_CLI NUMERIC(9,6),
  DESCUENTO_VOL NUMERIC(9,6), DESCUENTO_PROMO NUMERIC(9,6))
AS BEGIN DESCUENTO = 50; FUE_TOPADO = 'N'; DESCUENTO_CLI = 50; DESCUENTO_VOL = 0; DESCUENTO_PROMO = 0; END^
SET TERM ;^
COMMIT;
SQL
rescan "beside another discount body" 7501000000005
coffee_priced 2 || fail "beside another discount body KIOSCO's kiosk did not price with its own"

# A right missing: the scan fails, and the log says which.
echo "REVOKE EXECUTE ON PROCEDURE GET_POLS_DSCTO_ART FROM USER KIOSCO; COMMIT;" |
  isql_as SYSDBA "$sysdba" "${data}TIENDA.fdb" >/dev/null
rescan "without a right" 7501000000004
grep -q ',"=""7501000000004""",error,' "$journal" || fail "the scan without EXECUTE on GET_POLS_DSCTO_ART did not fail"
grep -q "Consulta fallida del código «7501000000004».*no permission for EXECUTE access to PROCEDURE GET_POLS_DSCTO_ART" "$log" ||
  fail "the log does not name the missing right"

# The guide's simpler way, the role, gives it back.
run_step "the role" "${data}TIENDA.fdb" "GRANT USUARIO_MICROSIP"
rescan "with the role" 7501000000005
coffee_priced 3 || fail "with the role KIOSCO's kiosk did not price the coffee again"

# Why the guide's step 1 comes first: with no discount procedure, which
# KIOSCO cannot install, every scan fails.
echo "DROP PROCEDURE QUELVARA_GET_DSCTO_ART; COMMIT;" | isql_as SYSDBA "$sysdba" "${data}TIENDA.fdb" >/dev/null
rescan "without the discount procedure" 7501000000003
grep -q ',"=""7501000000003""",error,' "$journal" || fail "the scan without the discount procedure did not fail"
grep -q "QUELVARA_GET_DSCTO_ART no instalado: .*There is no privilege for this operation" "$log" ||
  fail "the log does not say that KIOSCO could not install the discount procedure"
grep -q "Consulta fallida del código «7501000000003».*Procedure unknown -QUELVARA_GET_DSCTO_ART" "$log" ||
  fail "the log does not say that the discount procedure is missing"

echo "journal:" && sed 's/^/    /' "$journal"
echo "log:" && sed 's/^/    /' "$log"
finish "the kiosk's stderr: $KIOSK_LOG" "the guide's kiosk user priced with its grants alone"
