#pragma once

#include "connect/ConnectionManager.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/KioskState.h"
#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"

#include <QString>

#include <functional>

namespace lz {

class WindowTimer;

// The short name of the current Microsip company, for the whole program.
extern QString EmpresaActual;

// Brings the kiosk into its configured state from the settings file: looks and
// switches of the screen, the sign-in to the company and metadata databases,
// and the ids every lookup prices with.
class SettingsLoad {
public:
    struct Parts {
        KioskScreen& screen;
        KioskState& state;
        bool& MostrarDescr; // the result display's switch
        WindowTimer& tImagen;
        ConnectionManager& connections;
        PricingContext& context;
        std::function<void()> EditaConfig;
    };
    explicit SettingsLoad(Parts parts) : m(std::move(parts)) {}

    // False when the company database could not be attached. A malformed
    // colour (the message names its key), a malformed customer id, or a
    // background picture that cannot be read raises lz::Error and stops the load
    // at that step. A seconds value it cannot use takes its default and is
    // logged.
    bool CargaConfig();

    // Where the settings file is looked for; by default beside the program.
    // Tests point it at a folder of their own.
    void setPathResolver(std::function<void()> resolve) { m_resolvePath = std::move(resolve); }

private:
    bool load();
    void applyFonts();

    Parts m;
    std::function<void()> m_resolvePath;
};

} // namespace lz
