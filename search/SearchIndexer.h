#pragma once

#include "search/SearchIndex.h"
#include "service/Worker.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace lz::search {

// Builds the search's index of the articles on a worker, on an attachment of
// its own that lives only as long as the read: at the start, again each night,
// after an outage, and a few minutes after a build that failed. The index in
// use stays until a new one is ready.
class SearchIndexer : public QObject {
    Q_OBJECT
public:
    // Where the articles are read: the company database as the kiosk attaches
    // it, and the price list the kiosk shows.
    struct Source {
        QString database;
        QStringList params;
        std::int32_t priceListId = 0;
    };
    using Ready = std::function<void(std::shared_ptr<const SearchIndex>)>;

    // The hour of the night from which the day's build is due.
    static constexpr int NightHour = 3;
    static constexpr int RetryMs = 5 * 60 * 1000;
    static constexpr int CheckMs = 10 * 60 * 1000;

    explicit SearchIndexer(Ready ready, QObject* parent = nullptr);
    ~SearchIndexer() override;

    // Reads the articles again from source; a build asked for while one runs
    // takes its place when that one has not begun.
    void rebuild(const Source& source);
    // Whether a build is due now: the night's, or the retry after a failure.
    void check();
    bool building() const { return m_building; }
    // Waits for the build under way (tests, benchmarks).
    bool waitIdle(int timeoutMs = 60000);

private:
    Ready m_ready;
    std::optional<Source> m_source;
    QDate m_builtOn;
    bool m_failed = false;
    bool m_building = false;
    QTimer m_check;
    QTimer m_retry;
    // Last: it goes first, before what its results touch.
    Worker m_worker;
};

} // namespace lz::search
