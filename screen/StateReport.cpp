#include "screen/StateReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

Q_LOGGING_CATEGORY(lzState, "lz.state", QtInfoMsg)
Q_LOGGING_CATEGORY(lzScreen, "lz.screen", QtInfoMsg)

namespace lz::state {

namespace {

// Lets the window handle its next update request (which paints every dirty
// region into the backing store and flushes it to the window system), then
// reports, once.
class AfterPaint : public QObject {
public:
    AfterPaint(QWidget& window, const char* state) : QObject(&window), m_state(state) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        report(m_state);
        deleteLater();
        return true;
    }

private:
    const char* m_state;
};

} // namespace

void report(const char* state) {
    qCDebug(lzState, "%s", state);
}

void report(const QString& state) {
    qCDebug(lzState).noquote() << state;
}

void reportPainted(QWidget& widget, const char* state) {
    if (!lzState().isDebugEnabled())
        return;
    QWidget* window = widget.window();
    new AfterPaint(*window, state);
    // A change that left nothing to paint still gets its request, and its report.
    QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

} // namespace lz::state
