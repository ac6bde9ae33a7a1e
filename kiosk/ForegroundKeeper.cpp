#include "kiosk/ForegroundKeeper.h"

#include "kiosk/KioskState.h"
#include "platform/Foreground.h"

#include <QGuiApplication>
#include <QWidget>

namespace lz {

void ForegroundKeeper::keep() {
    if (m_state.inReposition)
        return;
    if (keepInForeground(static_cast<std::uintptr_t>(m_window.winId())))
        return;
    // A Wayland compositor alone decides which window is in front (the Linux
    // kiosk session's shows this one program only) and Qt warns at each
    // request, which would fill the session's journal.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    m_window.raise();
    m_window.activateWindow();
}

} // namespace lz
