#pragma once

#include <QString>

namespace lz {

class WindowTimer;
struct KioskServices;
struct KioskState;

inline const QString SetupNotAvailable =
    QStringLiteral("La configuración del sistema todavía no está disponible en esta versión.");

// The operator's way into the settings. The setup dialog is not in this build
// yet: the operator is told so, and the kiosk carries on as after a cancelled
// setup.
class SettingsEditor {
public:
    SettingsEditor(KioskState& state, WindowTimer& tImagen, KioskServices& services);

    void EditaConfig();

private:
    void cancelled();

    KioskState& m_state;
    WindowTimer& m_tImagen;
    KioskServices& m_services;
};

} // namespace lz
