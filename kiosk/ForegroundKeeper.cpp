#include "kiosk/ForegroundKeeper.h"

#include "kiosk/KioskState.h"
#include "platform/Foreground.h"

#include <QWidget>

namespace lz {

void ForegroundKeeper::keep() {
    if (m_state.inReposition)
        return;
    if (keepInForeground(static_cast<std::uintptr_t>(m_window.winId())))
        return;
    m_window.raise();
    m_window.activateWindow();
}

} // namespace lz
