#include "pricing/DiscountProcedure.h"

namespace lz {

namespace {

// The body shared by both procedures; %1 is the procedure name, %2 the extra
// variable and %3 the outputs taken from GET_DSCTO_MAX_ART.
const char* const ProcedureTemplate = R"SQL(SET TERM ^ ;
CREATE OR ALTER PROCEDURE %1 (
    V_CLIENTE_ID INTEGER,
    V_ARTICULO_ID INTEGER,
    V_FECHA_VENTA DATE,
    V_HORA_VENTA TIME,
    V_UNIDADES NUMERIC(18,5))
RETURNS (
    DESCUENTO NUMERIC(9,6),
    FUE_TOPADO CHAR(1),
    DESCUENTO_CLI NUMERIC(9,6),
    DESCUENTO_VOL NUMERIC(9,6),
    DESCUENTO_PROMO NUMERIC(9,6))
AS
DECLARE VARIABLE DSCTO_MAYOR_EXCL NUMERIC(9,6);
DECLARE VARIABLE FACTOR DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_CLI DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_VOL DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_PROMO DOUBLE PRECISION;
DECLARE VARIABLE ES_EXCLUSIVO CHAR(1);
DECLARE VARIABLE TIPO_DSCTO CHAR(1);
DECLARE VARIABLE DESCUENTO_MAXIMO NUMERIC(9,6);%2
BEGIN
  DSCTO_MAYOR_EXCL = 0;
  FACTOR = 1.0;
  FACTOR_CLI = 1.0;
  FACTOR_VOL = 1.0;
  FACTOR_PROMO = 1.0;

  /* The largest exclusive policy wins; the others compound. */
  FOR SELECT DESCUENTO, ES_EXCLUSIVO, TIPO_DSCTO
      FROM GET_POLS_DSCTO_ART(:V_CLIENTE_ID, :V_ARTICULO_ID, :V_FECHA_VENTA, :V_HORA_VENTA, :V_UNIDADES)
      INTO :DESCUENTO, :ES_EXCLUSIVO, :TIPO_DSCTO
  DO
  BEGIN
    IF (ES_EXCLUSIVO = 'S') THEN
    BEGIN
      IF (DESCUENTO > DSCTO_MAYOR_EXCL) THEN
        DSCTO_MAYOR_EXCL = DESCUENTO;
    END
    ELSE IF (DSCTO_MAYOR_EXCL = 0 AND DESCUENTO > 0) THEN
    BEGIN
      FACTOR = FACTOR * (1 - DESCUENTO / 100);
      IF (TIPO_DSCTO = 'C') THEN
        FACTOR_CLI = FACTOR_CLI * (1 - DESCUENTO / 100);
      ELSE IF (TIPO_DSCTO = 'V') THEN
        FACTOR_VOL = FACTOR_VOL * (1 - DESCUENTO / 100);
      ELSE
        FACTOR_PROMO = FACTOR_PROMO * (1 - DESCUENTO / 100);
    END
  END

  IF (DSCTO_MAYOR_EXCL > 0) THEN
  BEGIN
    DESCUENTO = DSCTO_MAYOR_EXCL;
    DESCUENTO_CLI = DESCUENTO;
    DESCUENTO_VOL = 0;
    DESCUENTO_PROMO = 0;
  END
  ELSE
  BEGIN
    DESCUENTO = (1 - FACTOR) * 100;
    DESCUENTO_CLI = (1 - FACTOR_CLI) * 100;
    DESCUENTO_VOL = (1 - FACTOR_VOL) * 100;
    DESCUENTO_PROMO = (1 - FACTOR_PROMO) * 100;
  END

  /* The article's maximum discount caps the whole. */
  EXECUTE PROCEDURE GET_DSCTO_MAX_ART(:V_ARTICULO_ID, :V_FECHA_VENTA)
    RETURNING_VALUES %3;
  IF (DESCUENTO > DESCUENTO_MAXIMO) THEN
  BEGIN
    DESCUENTO = DESCUENTO_MAXIMO;
    FUE_TOPADO = 'S';
    DESCUENTO_CLI = DESCUENTO;
    DESCUENTO_VOL = 0;
    DESCUENTO_PROMO = 0;
  END
  ELSE
    FUE_TOPADO = 'N';
END^
SET TERM ; ^
GRANT EXECUTE ON PROCEDURE GET_POLS_DSCTO_ART TO PROCEDURE %1;
GRANT EXECUTE ON PROCEDURE GET_DSCTO_MAX_ART TO PROCEDURE %1;
GRANT EXECUTE ON PROCEDURE %1 TO SYSDBA;
GRANT EXECUTE ON PROCEDURE %1 TO USUARIO_MICROSIP;
)SQL";

} // namespace

QStringList DiscountProcedureScripts() {
    const QString tpl = QString::fromUtf8(ProcedureTemplate);
    return {
        tpl.arg(QStringLiteral("QUELVARA_GET_DSCTO_ART"),
                QStringLiteral("\nDECLARE VARIABLE NOMBRE_POLITICA VARCHAR(51);"),
                QStringLiteral(":DESCUENTO_MAXIMO, :NOMBRE_POLITICA")),
        tpl.arg(QStringLiteral("QUELVARA_GET_DSCTO_ART_ANT"), QString(),
                QStringLiteral(":DESCUENTO_MAXIMO")),
    };
}

void InstallDiscountProcedure(CompanyDatabase& db) {
    if (!db.fbDatabase.connected())
        return;
    for (const QString& unit : DiscountProcedureScripts()) {
        try {
            EnsureCompanyTransactions(db);
            db.sProcs.setScript(unit);
            db.sProcs.executeScript();
            CommitUpdate(db);
        } catch (const Error&) {
            // The unit that does not fit this Microsip version fails here; the
            // other one has been or will be installed.
            try {
                RollbackUpdate(db);
            } catch (const Error&) {
            }
        }
    }
}

} // namespace lz
