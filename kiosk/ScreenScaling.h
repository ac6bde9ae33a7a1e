#pragma once

#include "kiosk/KioskScreen.h"

#include <QObject>

#include <functional>

namespace lz {

// Fits the kiosk screen, designed at 761 x 536, to the window's size: until the
// operator has saved an arrangement the value labels are laid out in
// proportion to the client width; the exit zone always keeps to the top-right
// corner. Outside layout mode the running total stays glued under the tape.
class ScreenScaling : public QObject {
    Q_OBJECT
public:
    // placementSaved tells whether the operator's arrangement rules.
    ScreenScaling(QWidget& window, KioskScreen& screen, std::function<bool()> placementSaved);

    // Runs at every change of the client area's size.
    void FormResize();
    // Puts the total under the tape unless the layout is being arranged.
    void glueTotal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    KioskScreen& m_screen;
    std::function<bool()> m_placementSaved;
};

} // namespace lz
