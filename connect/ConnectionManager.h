#pragma once

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "pricing/CompanyDatabase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace lz {

// What the connection manager needs from the screen. The kiosk window fills it.
struct ConnectionUi {
    // An information box titled "Aviso del sistema".
    std::function<void(const QString& text)> notify;
    // Shows the failure and "Intentando de nuevo en 5 segundos..." and waits
    // 5 seconds (handling events) before the next attempt.
    std::function<void(const QString& failure)> waitBeforeRetry;
    // Empties the result elements after the loop ends.
    std::function<void()> clearResult;
    std::function<void(bool busy)> busyCursor;
    // True once the program is asked to end: the reconnect loop stops waiting.
    std::function<bool()> endAsked;
};

// The three Microsip connections: configuration (the companies), metadata (the
// installed version) and the company database, which it does not own.
class ConnectionManager {
public:
    // errorDb is where the class of the last attach is kept (the kiosk window's field).
    ConnectionManager(CompanyDatabase& company, std::int32_t& errorDb);

    void setUi(ConnectionUi ui) { m_ui = std::move(ui); }
    const ConnectionUi& ui() const { return m_ui; }

    db::Connection fbConfig;
    db::Transaction fbConfigTrans{fbConfig};
    db::Statement qConfig{fbConfig, fbConfigTrans};
    db::Connection fbMetadatos;
    db::Transaction fbMetaTrans{fbMetadatos};
    db::Statement QueryM{fbMetadatos, fbMetaTrans};
    CompanyDatabase& company() { return m_company; }

    // Class of the last attach: 0 attached (or none tried), 1 no server
    // answered, 2 any other failure.
    std::int32_t& ErrorDB;
    // The last attach failed because the server refused the user or password.
    bool SignInRefused = false;

    // Attaches db with the connection string and parameters it carries. On
    // failure shows the reason, leaves it in eMsg and returns false.
    bool Conectar(db::Connection& db, QString& eMsg);
    // Attaches the company database, waiting and trying again while its server
    // cannot be reached, until the program is asked to end.
    bool Reconectar();
    // The sign-in lines every attach uses.
    static void setSignIn(db::Connection& db, const QString& user, const QString& password);
    // Closes the company, configuration and metadata connections, in that order.
    void closeAll();

private:
    // The log tells an outage once, when it starts or its reason changes,
    // and once more when it ends: a kiosk retrying every 5 seconds overnight
    // must not push the rest of its history out of the log.
    struct Outage {
        int failures = 0;
        QElapsedTimer since;
        QString logged;
    };
    void logFailure(const db::Connection& db, const QString& eMsg);
    void logSuccess(const db::Connection& db);

    CompanyDatabase& m_company;
    ConnectionUi m_ui;
    QHash<QString, Outage> m_outages;
};

// Connection strings from a Microsip connection base (which ends with the data
// folder exactly as Microsip keeps it).
QString configDatabasePath(const QString& base);
QString metadataDatabasePath(const QString& base);
QString companyDatabasePath(const QString& base, const QString& shortName);
// The connection base that saved metadata and company paths were made from
// (the metadata path first); none when neither was made by the rules above.
std::optional<QString> savedConnectionBase(const QString& db, const QString& dbm,
                                           const QString& empresa);

} // namespace lz
