#include "kiosk/ForegroundKeeper.h"

#include <QWidget>

namespace lz {

void ForegroundKeeper::keep() {
    m_window.raise();
    m_window.activateWindow();
}

} // namespace lz
