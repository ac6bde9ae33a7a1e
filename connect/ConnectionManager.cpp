#include "connect/ConnectionManager.h"

#include "db/Error.h"
#include "service/Events.h"

namespace lz {

namespace {

constexpr QChar CR = u'\r';

// With nowait, a lock conflict is reported at once instead of holding up the kiosk.
const QStringList TransactionParams = {"write", "nowait", "rec_version", "read_committed"};

QString separatorFor(const QString& base) {
    return base.contains(u'\\') ? QStringLiteral("\\") : QStringLiteral("/");
}

} // namespace

QString configDatabasePath(const QString& base) {
    return base + "System" + separatorFor(base) + "CONFIG.FDB";
}

QString metadataDatabasePath(const QString& base) {
    return base + "System" + separatorFor(base) + "Metadatos.fdb";
}

QString companyDatabasePath(const QString& base, const QString& shortName) {
    return base + shortName + ".fdb";
}

std::optional<QString> savedConnectionBase(const QString& db, const QString& dbm,
                                           const QString& empresa) {
    for (const QString& separator : {QStringLiteral("/"), QStringLiteral("\\")}) {
        const QString tail = "System" + separator + "Metadatos.fdb";
        if (dbm.size() > tail.size() && dbm.endsWith(tail, Qt::CaseInsensitive))
            return dbm.chopped(tail.size());
    }
    const QString company = empresa + ".fdb";
    if (!empresa.isEmpty() && db.size() > company.size() &&
        db.endsWith(company, Qt::CaseInsensitive))
        return db.chopped(company.size());
    return std::nullopt;
}

ConnectionManager::ConnectionManager(CompanyDatabase& company, std::int32_t& errorDb)
    : ErrorDB(errorDb), m_company(company) {
    // The connections carry no password until a sign-in sets one.
    fbConfig.params() << "user_name=SYSDBA";
    fbConfig.setDefaultTransaction(&fbConfigTrans);
    fbConfig.setDefaultUpdateTransaction(&fbConfigTrans);
    fbMetadatos.params() << "user_name=SYSDBA";
    fbMetadatos.setDefaultTransaction(&fbMetaTrans);
    fbMetadatos.setDefaultUpdateTransaction(&fbMetaTrans);
    qConfig.setAutoStartTransaction(true);
    QueryM.setAutoStartTransaction(true);
    QueryM.setTrimChar(true);
}

void ConnectionManager::setSignIn(db::Connection& db, const QString& user,
                                  const QString& password) {
    // Clearing drops the user name set by the constructor, so the new one does not stand beside
    // it.
    db.params().clear();
    db.params() << "lc_ctype=None" << ("user_name=" + user) << ("password=" + password)
                << "sql_role_name=USUARIO_MICROSIP";
}

bool ConnectionManager::Conectar(db::Connection& db, QString& eMsg) {
    ErrorDB = 0;
    SignInRefused = false;
    db.setConnected(false);
    db.setSqlDialect(3);
    for (db::Transaction* t : {db.defaultTransaction(), db.defaultUpdateTransaction()})
        if (t)
            t->params() = TransactionParams;
    try {
        db.setConnected(true);
        logSuccess(db);
        return true;
    } catch (const db::DbError& e) {
        ErrorDB = 2;
        try {
            RollbackUpdate(m_company);
        } catch (const Error&) {
        }
        switch (e.code()) {
        case 335544344:
            eMsg = QStringLiteral("No fue posible encontrar la base de datos: ") + CR + CR +
                   db.databaseName();
            break;
        case 335544375:
            eMsg = QStringLiteral("Verifique que el servidor de Firebird esté activo.");
            ErrorDB = 1;
            break;
        case 335544472:
            SignInRefused = true;
            eMsg = QStringLiteral("El nombre de usuario o la contraseña no son válidos");
            break;
        case 335544706:
        case 335544721:
            eMsg =
                QStringLiteral("Verifique que el servidor de Firebird esté disponible en la red.");
            ErrorDB = 1;
            break;
        default:
            // Firebird's text is English: a Spanish sentence goes first.
            eMsg = QStringLiteral("Error ") + QString::number(e.code()) +
                   QStringLiteral(" al conectar a la base de datos:") + CR + e.message();
        }
    } catch (const Error& e) {
        ErrorDB = 2;
        eMsg = QStringLiteral("Ocurrió un error al conectar a la base de datos:") + CR +
               QString::fromUtf8(e.what());
    }
    logFailure(db, eMsg);
    if (m_ui.notify)
        m_ui.notify(eMsg);
    return false;
}

// Each failure is counted, but an event is written only when the text differs from the last one
// logged. Messages A, A, B give three failures and two events; the clock runs from the first.
void ConnectionManager::logFailure(const db::Connection& db, const QString& eMsg) {
    Outage& outage = m_outages[db.databaseName()];
    if (outage.failures++ == 0)
        outage.since.start();
    if (eMsg == outage.logged)
        return;
    outage.logged = eMsg;
    event::attachFailed(db.databaseName(),
                        ErrorDB == 1 ? event::AttachFailure::NoServer : event::AttachFailure::Other,
                        eMsg);
}

void ConnectionManager::logSuccess(const db::Connection& db) {
    const auto outage = m_outages.constFind(db.databaseName());
    if (outage == m_outages.cend())
        return;
    // The event reads the entry, so erasing comes after it. Whole seconds are reported: 2900 ms
    // gives 2.
    event::attachRecovered(db.databaseName(), outage->failures, outage->since.elapsed() / 1000);
    m_outages.erase(outage);
}

bool ConnectionManager::Reconectar() {
    if (m_ui.busyCursor)
        m_ui.busyCursor(true);
    QString eMsg;
    bool ok = Conectar(m_company.fbDatabase, eMsg);
    const auto ending = [this] { return m_ui.endAsked && m_ui.endAsked(); };
    // The end is asked about before and after the wait, because it may be requested during the
    // wait; no further attempt is then made.
    while (!ok && ErrorDB == 1 && !ending()) {
        if (m_ui.waitBeforeRetry)
            m_ui.waitBeforeRetry(eMsg);
        if (ending())
            break;
        ok = Conectar(m_company.fbDatabase, eMsg);
    }
    if (m_ui.clearResult)
        m_ui.clearResult();
    if (m_ui.busyCursor)
        m_ui.busyCursor(false);
    return ok;
}

void ConnectionManager::closeAll() {
    m_company.fbDatabase.close();
    fbConfig.close();
    fbMetadatos.close();
}

} // namespace lz
