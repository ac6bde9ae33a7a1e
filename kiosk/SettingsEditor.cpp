#include "kiosk/SettingsEditor.h"

#include "kiosk/KioskServices.h"
#include "kiosk/KioskState.h"
#include "screen/MessageBox.h"
#include "screen/WindowTimer.h"

namespace lz {

SettingsEditor::SettingsEditor(KioskState& state, WindowTimer& tImagen, KioskServices& services)
    : m_state(state), m_tImagen(tImagen), m_services(services) {}

void SettingsEditor::EditaConfig() {
    m_tImagen.setEnabled(false);
    showMessage(SetupNotAvailable, DefaultMessageTitle, mb::IconInformation);
    cancelled();
}

void SettingsEditor::cancelled() {
    m_tImagen.setEnabled(true);
    m_state.VerificaForeground = true;
    // A kiosk without its company database, or one never configured, has
    // nothing to show: the program ends.
    if (!m_services.companyDatabaseAttached())
        m_services.terminate();
    if (!m_state.Configurado)
        m_services.terminate();
}

} // namespace lz
