/*
 * A single-shot timer that input restarts: start() puts an event filter on the whole application,
 * and expiry goes through fire(), which ends the watch before it calls back.
 */
#include "screen/IdleTimeout.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace lz {

IdleTimeout::IdleTimeout(int idleMs, std::function<void()> onIdle, QObject* parent)
    : QObject(parent), m_onIdle(std::move(onIdle)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(idleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
}

IdleTimeout::~IdleTimeout() {
    stop();
}

void IdleTimeout::start() {
    if (!m_timer.isActive())
        QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

void IdleTimeout::stop() {
    m_timer.stop();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void IdleTimeout::fire() {
    // Stopped first, so the callback finds the timer inactive and may call start() for another
    // wait.
    stop();
    if (m_onIdle)
        m_onIdle();
}

bool IdleTimeout::eventFilter(QObject*, QEvent* event) {
    // Anything a person does, in whichever window or box has it.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (m_timer.isActive())
            m_timer.start();
        break;
    default:
        break;
    }
    // Only watches: the event still goes on to its receiver.
    return false;
}

} // namespace lz
