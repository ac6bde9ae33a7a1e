#pragma once

#include "db/Statement.h"
#include "pricing/PriceResult.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <vector>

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

    // The prices of several articles, given by id, in one round trip: the
    // same reads and arithmetic as a scan of each, in the order given (no
    // points, no scale label). Nothing when the block cannot serve this
    // database or anything failed; an article of more taxes than the block
    // hands back comes without a Stage of PriceFinal.
    std::optional<std::vector<PriceResult>> runMany(CompanyDatabase& db,
                                                    const std::vector<std::int32_t>& ids,
                                                    const PricingContext& context);
    // At most this many articles a call.
    static constexpr int ManyLimit = 40;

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

    static constexpr int ManyIdsLength = ManyLimit * 12;

    db::Statement m_block;
    // The block for several articles, made at its first use on an attachment.
    QString m_manyText;
    std::unique_ptr<db::Statement> m_many;
    int m_generation = -1;
    bool m_available = false;
    bool m_inPlace = false;    // built with our discount body in place of the procedure
    bool m_withPoints = false; // built with the customer points read
    QElapsedTimer m_failedAt;  // since the last build failed
    QString m_logged;
};

} // namespace lz
