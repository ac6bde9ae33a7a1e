#pragma once

#include "db/Statement.h"
#include "pricing/PriceResult.h"

#include <QElapsedTimer>

#include <optional>

namespace lz {

struct CompanyDatabase;

// A price lookup's reads gathered into one PSQL block, prepared once per
// attachment: the same statements and procedure calls, in the same order and
// with the same inputs, so a scan costs one round trip instead of one per read.
// The block is written against this database's own procedure signatures, read
// from the prepared step statements, so its values arrive in the same types.
class LookupBlock {
public:
    LookupBlock(db::Connection& connection, db::Transaction& transaction);

    // What the step-by-step lookup would answer, or nothing when the block
    // cannot serve this database or anything failed on the way. With a
    // label's key, a code that is no article's key is looked up by that key
    // in the same call.
    std::optional<PriceResult> run(CompanyDatabase& db, const QString& code,
                                   const PricingContext& context,
                                   const std::optional<QString>& labelKey = std::nullopt);

    // Whether the block served the last lookup's attachment.
    bool available() const { return m_available; }

    // A block that could not be built is tried again on the next attachment,
    // or once this long has passed.
    qint64 retryAfterMs = 3 * 60 * 1000;

private:
    bool ready(CompanyDatabase& db);
    bool build(CompanyDatabase& db);
    // Logs why lookups go step by step, once per reason.
    void fellBack(const QString& why);

    db::Statement m_block;
    int m_generation = -1;
    bool m_available = false;
    bool m_inPlace = false;    // built with our discount body in place of the procedure
    bool m_withPoints = false; // built with the customer points read
    QElapsedTimer m_failedAt;  // since the last build failed
    QString m_logged;
};

} // namespace lz
