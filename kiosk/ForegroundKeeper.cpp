#include "kiosk/ForegroundKeeper.h"

#include "platform/Foreground.h"

#include <QWidget>

namespace lz {

void ForegroundKeeper::keep() {
    if (keepInForeground(static_cast<std::uintptr_t>(m_window.winId())))
        return;
    m_window.raise();
    m_window.activateWindow();
}

} // namespace lz
