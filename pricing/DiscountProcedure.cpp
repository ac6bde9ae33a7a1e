#include "pricing/DiscountProcedure.h"

#include "db/Error.h"
#include "pricing/Log.h"
#include "service/Events.h"

#include <QRegularExpression>
#include <QThread>

namespace lz {

namespace {

// The body shared by both procedures; %1 is the procedure name, %2 the extra
// variable and %3 the outputs taken from GET_DSCTO_MAX_ART.
// The procedure's parameters, shared by both procedures and by the block that
// runs our body where a procedure we could not replace is installed.
struct Parameter {
    const char* name;
    const char* type;
};
const Parameter Inputs[] = {{"V_CLIENTE_ID", "INTEGER"},
                            {"V_ARTICULO_ID", "INTEGER"},
                            {"V_FECHA_VENTA", "DATE"},
                            {"V_HORA_VENTA", "TIME"},
                            {"V_UNIDADES", "NUMERIC(18,5)"}};
const Parameter Outputs[] = {{"DESCUENTO", "NUMERIC(9,6)"},
                             {"FUE_TOPADO", "CHAR(1)"},
                             {"DESCUENTO_CLI", "NUMERIC(9,6)"},
                             {"DESCUENTO_VOL", "NUMERIC(9,6)"},
                             {"DESCUENTO_PROMO", "NUMERIC(9,6)"}};

// "\n    NAME TYPE" joined by commas, with "= ?" after each when marked.
template <std::size_t N> QString parameterList(const Parameter (&list)[N], bool marked = false) {
    QStringList out;
    for (const Parameter& p : list)
        out << QStringLiteral("\n    %1 %2%3").arg(p.name, p.type, marked ? " = ?" : "");
    return out.join(u',');
}

template <std::size_t N> QString variableList(const Parameter (&list)[N]) {
    QString out;
    for (const Parameter& p : list)
        out += QStringLiteral("\nDECLARE VARIABLE %1 %2;").arg(p.name, p.type);
    return out;
}

// The local variables; %1 is the extra one of the newer procedure.
const char* const Locals = R"SQL(
DECLARE VARIABLE DSCTO_MAYOR_EXCL NUMERIC(9,6);
DECLARE VARIABLE FACTOR DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_CLI DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_VOL DOUBLE PRECISION;
DECLARE VARIABLE FACTOR_PROMO DOUBLE PRECISION;
DECLARE VARIABLE ES_EXCLUSIVO CHAR(1);
DECLARE VARIABLE TIPO_DSCTO CHAR(1);
DECLARE VARIABLE DESCUENTO_MAXIMO NUMERIC(9,6);%1)SQL";

// The statements; %1 are the outputs taken from GET_DSCTO_MAX_ART.
const char* const Statements = R"SQL(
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
    RETURNING_VALUES %1;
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
END)SQL";

const char* const Grants = R"SQL(
SET TERM ; ^
GRANT EXECUTE ON PROCEDURE GET_POLS_DSCTO_ART TO PROCEDURE %1;
GRANT EXECUTE ON PROCEDURE GET_DSCTO_MAX_ART TO PROCEDURE %1;
GRANT EXECUTE ON PROCEDURE %1 TO SYSDBA;
GRANT EXECUTE ON PROCEDURE %1 TO USUARIO_MICROSIP;
)SQL";

struct Variant {
    const char* name;
    const char* extraLocal;
    const char* maxOutputs;
};
const Variant Current{"QUELVARA_GET_DSCTO_ART", "\nDECLARE VARIABLE NOMBRE_POLITICA VARCHAR(51);",
                      ":DESCUENTO_MAXIMO, :NOMBRE_POLITICA"};
const Variant Older{"QUELVARA_GET_DSCTO_ART_ANT", "", ":DESCUENTO_MAXIMO"};

QString locals(const Variant& v) {
    return QString::fromLatin1(Locals).arg(QString::fromLatin1(v.extraLocal));
}
QString statements(const Variant& v) {
    return QString::fromLatin1(Statements).arg(QString::fromLatin1(v.maxOutputs));
}
QString body(const Variant& v) {
    return locals(v) + statements(v);
}

QString script(const Variant& v) {
    return QStringLiteral("SET TERM ^ ;\nCREATE OR ALTER PROCEDURE %1 (%2)\nRETURNS (%3)\nAS%4^")
               .arg(QString::fromLatin1(v.name), parameterList(Inputs), parameterList(Outputs),
                    body(v)) +
           QString::fromLatin1(Grants).arg(QString::fromLatin1(v.name));
}

} // namespace

QStringList DiscountProcedureScripts() {
    return {script(Current), script(Older)};
}

QString DiscountBlock() {
    return QStringLiteral("EXECUTE BLOCK (%1)\nRETURNS (%2)\nAS%3\nBEGIN%4\nSUSPEND;\nEND")
        .arg(parameterList(Inputs, true), parameterList(Outputs), locals(Current),
             statements(Current));
}

DiscountInPlace DiscountBodyInPlace() {
    return {variableList(Inputs) + variableList(Outputs) + locals(Current), statements(Current)};
}

namespace {

QString withoutBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Which QUELVARA_GET_DSCTO_ART is installed.
DiscountBody::Installed installedBody(CompanyDatabase& db) {
    EnsureCompanyTransactions(db);
    auto& q = db.Query;
    q.clear();
    q.sql() << "select cast(rdb$procedure_source as varchar(8191))"
            << "from rdb$procedures"
            << "where rdb$procedure_name = 'QUELVARA_GET_DSCTO_ART'";
    q.execute();
    using Installed = DiscountBody::Installed;
    const Installed installed =
        q.eof()                                                                ? Installed::Missing
        : withoutBlanks(q.field(0).asString()) == withoutBlanks(body(Current)) ? Installed::Ours
                                                                               : Installed::Other;
    q.close();
    CommitUpdate(db);
    return installed;
}

} // namespace

void InstallDiscountProcedure(CompanyDatabase& db) {
    if (!db.fbDatabase.connected())
        return;
    db.discount.lastAttempt.start();
    QString failure; // of QUELVARA_GET_DSCTO_ART's unit
    bool concurrent = false; // another kiosk was installing it at the time
    const QStringList units = DiscountProcedureScripts();
    for (qsizetype i = 0; i < units.size(); ++i) {
        try {
            EnsureCompanyTransactions(db);
            db.sProcs.setScript(units[i]);
            db.sProcs.executeScript();
            CommitUpdate(db);
        } catch (const Error& e) {
            // The unit that does not fit this Microsip version fails here; the
            // other one has been or will be installed.
            if (i == 0) {
                failure = QString::fromUtf8(e.what());
                const auto* dbError = dynamic_cast<const db::DbError*>(&e);
                concurrent = dbError && dbError->concurrentChange();
            }
            try {
                RollbackUpdate(db);
            } catch (const Error&) {
            }
        }
    }
    using Installed = DiscountBody::Installed;
    Installed installed = Installed::Ours;
    if (!failure.isEmpty()) {
        // Kiosks starting together: one wins, the others fail on its locks or
        // keys, and the body the winner installed is ours all the same.
        // A kiosk that lost to another's locks waits for that one to commit,
        // a moment (10 s at most: a busy server takes seconds over a commit
        // of new metadata), not for a body that some other program holds.
        installed = Installed::Other;
        for (int look = 0;; ++look) {
            try {
                installed = installedBody(db);
            } catch (const Error&) {
            }
            if (installed == Installed::Ours || !concurrent || look == 100)
                break;
            QThread::msleep(100);
        }
    }
    db.discount.installed = installed;
    if (installed == Installed::Ours) {
        if (!db.discount.installLogged)
            event::discountInstalled();
        db.discount.installLogged = true;
        db.discount.logged.clear();
    } else if (failure != db.discount.logged) {
        qCWarning(lzDb).noquote()
            << (installed == Installed::Other
                    ? QStringLiteral("El procedimiento QUELVARA_GET_DSCTO_ART de la base es otro y "
                                     "no se pudo reemplazar; mientras tanto los precios usan el "
                                     "del programa:")
                    : QStringLiteral(
                          "No se pudo instalar el procedimiento QUELVARA_GET_DSCTO_ART:"))
            << failure;
        if (installed == Installed::Other)
            event::discountHeldByAnother(failure);
        else
            event::discountFailed(failure);
        db.discount.installLogged = false;
        db.discount.logged = failure;
    }
}

void RetryDiscountInstall(CompanyDatabase& db) {
    const DiscountBody& d = db.discount;
    if (d.runInPlace() && d.lastAttempt.isValid() && d.lastAttempt.elapsed() >= d.retryAfterMs)
        InstallDiscountProcedure(db);
}

} // namespace lz
