#include "screen/StateReport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace lz {
namespace {

// What happened, in order: the watched widget's paints and the state lines.
std::vector<QString>* g_seen = nullptr;
QtMessageHandler g_previous = nullptr;

void recordStates(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_seen && qstrcmp(context.category, "lz.state") == 0)
        g_seen->push_back(QStringLiteral("state: ") + message);
    else if (g_previous)
        g_previous(type, context, message);
}

class Recording {
public:
    explicit Recording(const QString& rules) {
        g_seen = &seen;
        g_previous = qInstallMessageHandler(recordStates);
        QLoggingCategory::setFilterRules(rules);
    }
    ~Recording() {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(g_previous);
        g_seen = nullptr;
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<QString> seen;
};

class PaintedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        if (g_seen)
            g_seen->push_back(QStringLiteral("paint"));
    }
};

// A shown window with a box in it, painted and idle.
struct Window {
    Window() {
        top.resize(200, 100);
        box = new PaintedBox(&top);
        box->setGeometry(10, 10, 50, 50);
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
        QCoreApplication::processEvents();
    }
    QWidget top;
    PaintedBox* box = nullptr;
};

// A picture of the screen is taken once the line is read: the change must be
// painted by then, and the line must come even when there was nothing to paint.
TEST(StateReport, ComesOnceAfterTheWindowPaintedWhatChanged) {
    const struct {
        const char* name;
        bool changed;
        std::vector<QString> expected;
    } cases[] = {
        {"a change", true, {"paint", "state: shown"}},
        {"nothing to paint", false, {"state: shown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        Recording r(QStringLiteral("lz.state.debug=true"));
        if (c.changed)
            w.box->update();
        state::reportPainted(*w.box, "shown");
        EXPECT_TRUE(r.seen.empty()) << "reported before the event loop ran";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !r.seen.empty() && r.seen.back() != "paint"; }, 5000));
        EXPECT_EQ(c.expected, r.seen);
        // Later paints bring no second line.
        w.box->update();
        QTest::qWait(50);
        EXPECT_EQ(1, std::count(r.seen.begin(), r.seen.end(), QStringLiteral("state: shown")));
    }
}

TEST(StateReport, AShopsKioskPrintsNothingUnlessAsked) {
    Window w;
    Recording r({});
    state::report("ready");
    w.box->update();
    state::reportPainted(*w.box, "shown");
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<QString>{"paint"}), r.seen);
}

} // namespace
} // namespace lz
