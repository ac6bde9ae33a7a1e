#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace lz {

// Calls back once no key, click or touch has reached the program for the
// given time. A prompt a customer may have opened and left is then closed, so
// the kiosk never stays blocked by a question nobody answers.
class IdleTimeout : public QObject {
public:
    IdleTimeout(int idleMs, std::function<void()> onIdle, QObject* parent = nullptr);
    ~IdleTimeout() override;

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // Runs the callback now, as the timer would.
    void fire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
    std::function<void()> m_onIdle;
};

} // namespace lz
