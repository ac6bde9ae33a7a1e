#pragma once

#include "kiosk/TfMain.h"
#include "screen/RecordingMessageService.h"
#include "tests/kiosk/FakeSetupDialog.h"
#include "tests/support/PriceResults.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

#include <functional>
#include <memory>

namespace lz::test {

// Stand-ins for the database side and the program, recording what the window asks of them.
struct FakeParts {
    QMap<QString, PriceResult> results;                // by code; other codes are not found
    std::function<PriceResult(const QString&)> lookup; // when set, answers instead
    QStringList looked;
    QStringList calls;
    bool loadOk = true;
    bool versionOk = true;
    bool attached = true;
    std::function<void()> loadHook; // runs inside the settings load
    // The window keeps its own lookup, procedure install and company
    // connection; the stand-in reconnect attaches it again.
    bool realDatabase = false;
};

// The real kiosk window on the offscreen platform, wired to FakeParts, with
// message boxes answered by the recording double and "," / "." separators.
class KioskTest : public ::testing::Test {
protected:
    RecordingMessageService boxes;
    ScopedMessageService useBoxes{boxes};
    FakeParts fake;
    SetupDialogScript dialog;
    // Holds the placement file; the window is built without one.
    QTemporaryDir placementDir;
    std::unique_ptr<TfMain> window;

    // Builds the window; does not show it.
    TfMain& create();
    // Builds, shows and waits for the start sequence to have run.
    TfMain& start();

    // Builds the window on the real price engine, lets adjust change its
    // services, and starts it; the settings load is stood in for by attaching
    // the company database with the given parameters and pricing for the
    // walk-in customer 1, price list 1 and currency 1.
    void startOnCompany(const QString& database, const QStringList& params,
                        const std::function<void(TfMain&)>& adjust = {});

    // Types text as key events, one per UTF-16 code unit, the way a scanner does.
    void type(const QString& text);
    void enter();
    void scan(const QString& code) {
        type(code);
        enter();
    }

    KioskScreen& screen() { return window->elements(); }
    QString text(ShadowLabel* label) const { return label->text(); }
    QStringList boxTexts() const;
    std::filesystem::path placementFile() const;
};

} // namespace lz::test
