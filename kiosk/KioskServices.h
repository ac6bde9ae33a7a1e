#pragma once

#include "kiosk/SetupDialog.h"
#include "pictures/ArticlePictures.h"
#include "pricing/PriceResult.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace lz {

// A scan answered: when, and whether its article has a picture (unknown where
// the pictures are off, or their answer did not come in time).
struct ScanAnswer {
    QDateTime when;
    PictureOutcome picture = PictureOutcome::Unknown;
    // The customer found the article by its name and touched it.
    bool byName = false;
};

// A search by name that closed, for the journal: what was typed, how many
// articles it listed, and the one touched (none when the customer gave up).
struct SearchAnswer {
    QDateTime when;
    QString typed;
    int results = 0;
    std::int32_t chosenId = 0;
};

// What the kiosk window asks of the parts around it: the settings load, the
// database side, the placement file, the splash and the slideshow, and the
// program itself. The window holds one set; the program wires the real parts
// in, tests put in stand-ins. Each one is called on the UI thread only.
struct KioskServices {
    // Loads and applies the settings; false when the company database could not be attached.
    std::function<bool()> CargaConfig;
    // False when the installed Microsip does not fit; it has told the operator.
    std::function<bool()> CheckMicrosipVersion;
    std::function<void()> InstallDiscountProcedure;
    // One code priced with the window's company database and pricing context.
    std::function<PriceResult(const QString& code)> LookupPrice;
    // A scan's answer is on the screen; the journal keeps it (nothing by default),
    // with when it was answered and, once known, whether its article has a picture.
    std::function<void(const PriceResult& result, const ScanAnswer& answer)> scanAnswered;
    // Brings the priced article's picture beside its price, after the price is
    // painted; answer is called once with what became of it.
    std::function<void(const PriceResult& result, std::function<void(PictureOutcome)> answer)>
        articlePicture;
    // A search by name closed; the journal keeps it (nothing by default).
    std::function<void(const SearchAnswer& answer)> searchAnswered;
    // A scan met the company database out of reach: nothing is known of its
    // code (it may be a customer's), so the journal is not given it.
    std::function<void()> scanUnanswered;
    // The spoken answers (none by default). The code typed before Enter: true
    // when it was the speech's own (its cards, or nothing typed while it speaks),
    // which is then not looked up.
    std::function<bool(const QString& code)> speechCode;
    // A scan is about to be answered: what is being said stops.
    std::function<void()> speechScanStarted;
    // What the screen now answers, in words (made only while the answers are
    // spoken, once the answer is painted); `after` for what follows the answer
    // (its picture) rather than replacing it.
    std::function<void(std::function<QString()> words, bool after)> speak;
    // Attaches the company database again, waiting while its server is unreachable.
    std::function<bool()> Reconectar;
    std::function<void()> closeCompanyDatabase;
    std::function<bool()> companyDatabaseAttached;
    // Closes the company, configuration and metadata connections, in that order.
    std::function<void()> closeConnections;

    std::function<void()> ReadControlPlacement;
    std::function<void()> WriteControlPlacement;
    std::function<void()> ShowLayoutPreview;
    // Shows the splash modally and releases it, whatever happens while it shows.
    std::function<void()> showSplash;
    // Makes the setup dialog for one edit; the program wires the real one in.
    SetupDialogFactory createSetupDialog;
    // The slideshow's change of picture.
    std::function<void()> ShowNextImage;

    // The start sequence is done and the kiosk runs (the moment of "kiosk ready").
    std::function<void()> kioskRunning;

    // Ends the program after the current event.
    std::function<void()> terminate;
    // Ends this instance; a new one starts once this one has closed its databases.
    std::function<void()> restart;
    // Starts the new instance of a restart; false when it could not be started
    // (the reason is logged).
    std::function<bool()> startAnotherInstance;
};

} // namespace lz
