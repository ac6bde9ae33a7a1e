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
        // Ends the company transactions once the kiosk is idle; held while
        // the setup dialog is open, which ended them as it opened (the kiosk
        // scans nothing meanwhile) and signs in on connections of its own.
        WindowTimer& idleEnd;
        KioskServices& services;
    };
    explicit SettingsEditor(Parts parts) : m(parts) {}

    // Every value is checked before any is written, and the file is then
    // replaced whole; a value refused, or a write the system refuses (the old
    // file stays whole), is told to the operator and the dialog shows again
    // with what was typed. A colour key the file holds but that cannot be read
    // shows the editor's colour, so the dialog still opens to correct it.
    void EditaConfig();

    // The setup dialog is showing (one editor inside another at times).
    bool isOpen() const { return m_open > 0; }

private:
    // What the "Diseño" tab shows for the settings file at ArchivoConfig.
    static DesignValues readDesign();
    bool refusesValues(const DesignValues& design, const ConnectionChoice& choice) const;
    // False when the file could not be written.
    bool save(const DesignValues& design, const ConnectionChoice& choice);
    void cancelled();

    Parts m;
    int m_open = 0;
};

} // namespace lz
