#pragma once

class QWidget;

namespace lz {

struct KioskState;

// Pulls the kiosk window back in front of whatever else came up on the machine.
class ForegroundKeeper {
public:
    ForegroundKeeper(QWidget& window, const KioskState& state) : m_window(window), m_state(state) {}

    // Does nothing while the operator drags or resizes a label: bringing the
    // window forward may click it, which would drop the label where it is.
    void keep();

private:
    QWidget& m_window;
    const KioskState& m_state;
};

} // namespace lz
