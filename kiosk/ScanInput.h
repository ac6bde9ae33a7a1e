#pragma once

#include "pricing/PriceResult.h"

#include <QString>

#include <functional>

namespace lz {

class ConnectionScreen;
// The operator's command "conf", in any case of its ASCII letters, and
// whatever follows it.
bool isConfCommand(const QString& code);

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
    // A code priced as a scan of it, with the recovery of a scan; byName marks
    // an article the customer found by its name and touched.
    void priceCode(const QString& code, bool byName);

private:
    void enter();
    void lookupWithRetry();
    void speak(std::function<QString()> words);
    // What makes the answer on the screen in words, with the running sum where it shows.
    std::function<QString()> spokenAnswer(const PriceResult& result) const;
    template <typename Action> void operatorAction(Action action);

    Parts m;
    QString m_clave;
    bool m_byName = false;
};

} // namespace lz
