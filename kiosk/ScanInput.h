#pragma once

#include "pricing/PriceResult.h"

#include <QString>

#include <functional>

namespace lz {

class ConnectionScreen;
class ResultDisplay;
class SettingsEditor;
class WindowTimer;
struct KioskScreen;
struct KioskServices;
struct KioskState;

// Collects the characters the scanner types into a code and, on Enter, decides
// what the code means: the operator's "conf", a layout preview, or an article or
// customer to look up.
class ScanInput {
public:
    struct Parts {
        KioskState& state;
        KioskScreen& screen;
        WindowTimer& tImagen;
        ResultDisplay& display;
        KioskServices& services;
        SettingsEditor& editor;
        ConnectionScreen& connectionScreen;
    };

    static constexpr int MaxLength = 21;

    explicit ScanInput(Parts parts) : m(parts) {}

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
    void lookupWithRetry();
    void speak(std::function<QString()> words);
    // What makes the answer on the screen in words, with the running sum where it shows.
    std::function<QString()> spokenAnswer(const PriceResult& result) const;
    template <typename Action> void operatorAction(Action action);

    Parts m;
    QString m_clave;
};

} // namespace lz
