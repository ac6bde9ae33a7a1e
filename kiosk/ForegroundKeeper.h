#pragma once

class QWidget;

namespace lz {

// Pulls the kiosk window back in front of whatever else came up on the machine.
class ForegroundKeeper {
public:
    explicit ForegroundKeeper(QWidget& window) : m_window(window) {}

    void keep();

private:
    QWidget& m_window;
};

} // namespace lz
