#pragma once

#include "kiosk/SetupDialog.h"

#include <QString>

namespace lz {

class ResultDisplay;
class WindowTimer;
struct KioskScreen;
struct KioskServices;
struct KioskState;

// The operator's way into the settings: the setup dialog, filled from the
// settings file; a save writes every key back and restarts the program, so the
// new settings come in through a fresh load.
class SettingsEditor {
public:
    struct Parts {
        KioskState& state;
        KioskScreen& screen;
        ResultDisplay& display;
        WindowTimer& tImagen;
        // Ends the company transactions once the kiosk is idle; the setup
        // dialog runs its own statements on the company database.
        WindowTimer& idleEnd;
        KioskServices& services;
    };
    explicit SettingsEditor(Parts parts) : m(parts) {}

    // Raises lz::Error when a colour key cannot be read (the dialog does not
    // open), when the file refuses a write (the keys before it stay written) or
    // when a seconds text is not a whole number (every key is written); the
    // program is not restarted in any of these cases.
    void EditaConfig();

    // The setup dialog is showing (one editor inside another at times).
    bool isOpen() const { return m_open > 0; }

private:
    // What the "Diseño" tab shows for the settings file at ArchivoConfig.
    static DesignValues readDesign();
    bool refusesLineBreaks(const DesignValues& design, const ConnectionChoice& choice) const;
    void save(const DesignValues& design, const ConnectionChoice& choice);
    void cancelled();

    Parts m;
    int m_open = 0;
};

} // namespace lz
