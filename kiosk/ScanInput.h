#pragma once

#include "pricing/PriceResult.h"

#include <QString>

#include <functional>

namespace lz {

class ResultDisplay;
class WindowTimer;
struct KioskState;

// Collects the characters the scanner types into a code and, on Enter, decides
// what the code means: the operator's "conf", a layout preview, or an article or
// customer to look up.
class ScanInput {
public:
    struct Actions {
        std::function<void()> EditaConfig;
        std::function<bool()> layoutMode;
        std::function<void()> ShowLayoutPreview;
        std::function<PriceResult(const QString& code)> LookupPrice;
        std::function<void()> closeCompanyDatabase;
        std::function<bool()> Reconectar;
    };

    static constexpr int MaxLength = 21;

    ScanInput(KioskState& state, WindowTimer& tImagen, ResultDisplay& display, Actions actions);

    // Takes one typed character (a UTF-16 code unit). Throws only when the
    // recovery after a failed lookup fails itself.
    void FormKeyPress(QChar key);
    // Every code unit of a key's text, in order.
    void keyText(const QString& text);

    // The code being typed.
    const QString& Clave() const { return m_clave; }

    // One lookup: holds off the slideshow, looks the code up, shows the result,
    // re-arms the idle countdown and reports what the lookup could not do.
    void lookupRun(const QString& code);

private:
    void enter();

    KioskState& m_state;
    WindowTimer& m_tImagen;
    ResultDisplay& m_display;
    Actions m_actions;
    QString m_clave;
};

} // namespace lz
