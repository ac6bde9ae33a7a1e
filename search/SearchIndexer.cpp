/*
 * Reads the catalogue and builds the index in a job posted to the worker, then hands the finished
 * index to m_ready. Two timers lead back to rebuild(): m_check for the night's build and m_retry
 * after a failure. Both use the last source given, and m_check does not run until there is one.
 */
#include "search/SearchIndexer.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "pricing/Catalogue.h"
#include "pricing/Clock.h"
#include "service/Events.h"

#include <QElapsedTimer>

namespace lz::search {

namespace {

struct Built {
    std::shared_ptr<const SearchIndex> index;
    qint64 ms = 0;
    long long status = 0;
    QString error;
};

Built build(const SearchIndexer::Source& source) {
    Built out;
    QElapsedTimer took;
    took.start();
    try {
        db::Connection c;
        c.setDatabaseName(source.database);
        c.params() = source.params;
        c.open();
        Catalogue catalogue = ReadCatalogue(c, source.priceListId);
        // The index is built from the catalogue already read, so the attachment need not stay open
        // for it.
        c.close();
        out.index = std::make_shared<const SearchIndex>(std::move(catalogue));
    } catch (const Error& e) {
        const auto* dbError = dynamic_cast<const db::DbError*>(&e);
        // Errors that are not the database's carry status 0. A failure is told by the null index,
        // not by the status.
        out.status = dbError ? dbError->code() : 0;
        out.error = QString::fromUtf8(e.what());
    }
    out.ms = took.elapsed();
    return out;
}

} // namespace

SearchIndexer::SearchIndexer(Ready ready, QObject* parent)
    : QObject(parent), m_ready(std::move(ready)) {
    m_check.setInterval(CheckMs);
    connect(&m_check, &QTimer::timeout, this, [this] { check(); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_source)
            rebuild(*m_source);
    });
}

SearchIndexer::~SearchIndexer() = default;

void SearchIndexer::rebuild(const Source& source) {
    m_source = source;
    m_retry.stop();
    m_building = true;
    if (!m_check.isActive())
        m_check.start();
    // The job holds its own copy of source, so a later rebuild may replace m_source while it runs.
    m_worker.postLatest([source](const Worker::Stop&) { return build(source); },
                        [this](Built built) {
                            m_building = false;
                            if (!built.index) {
                                // Only the first failure of a row of them is reported; a build
                                // that succeeds clears the mark.
                                if (!m_failed)
                                    event::searchIndexFailed(built.status, built.error);
                                m_failed = true;
                                m_retry.start();
                                return;
                            }
                            m_failed = false;
                            m_builtOn = localNow().date();
                            event::searchIndexBuilt(qsizetype(built.index->size()), built.ms);
                            m_ready(std::move(built.index));
                        });
}

void SearchIndexer::check() {
    if (!m_source || m_building)
        return;
    // An index built at 23:00 is left alone at 00:10, when the date differs but the hour is 0; the
    // first check from 03:00 on renews it.
    const QDateTime now = localNow();
    if (now.date() != m_builtOn && now.time().hour() >= NightHour)
        rebuild(*m_source);
}

bool SearchIndexer::waitIdle(int timeoutMs) {
    return m_worker.waitIdle(std::chrono::milliseconds(timeoutMs));
}

} // namespace lz::search
