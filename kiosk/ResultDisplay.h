#pragma once

#include "kiosk/KioskScreen.h"
#include "pricing/PriceResult.h"

#include <QLocale>
#include <QString>

#include <cstdint>

namespace lz {

// Turns lookup results into the texts of the kiosk screen and keeps the running
// sum of the articles priced since the screen last went idle, shown like an
// adding-machine tape.
class ResultDisplay {
public:
    explicit ResultDisplay(KioskScreen& screen, QLocale locale = QLocale::system());

    // Shows the stages the lookup completed. A lookup that failed shows the
    // customer's notice instead of a mix of its texts and an earlier scan's figures.
    void ShowResult(const PriceResult& result);
    // Shows the customer that prices cannot be looked up now, in place of the
    // whole result, so that nothing of an earlier scan stands beside it; the
    // running sum is kept. The next result takes its place.
    void ShowUnavailable();
    // A scale label the scanner misread (a check or verifier digit wrong):
    // nothing is priced, the customer is asked to scan it again.
    void ShowMisread();
    // Empties the result elements and writes the given text as the description;
    // the running sum itself is kept.
    void ResetDisplay(const QString& text);
    // Starts the running sum again at zero and empties its elements.
    void resetRunningSum();

    // How many results have been shown: a change of picture still on its way
    // gives way to a result that came first.
    std::uint64_t resultsShown() const { return m_resultsShown; }

    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

    // Running-sum state: articles priced, their sum, and one line per article,
    // each ended by a lone carriage return. The sum adds the prices as the tape
    // shows them (in cents), so the total always agrees with its lines.
    std::int32_t CantArticulos = 0;
    Money Total;
    QString ImportesAux;
    // Each list line starts with the article's description.
    bool MostrarDescr = false;

private:
    // The text alone in place of the result; the running sum is kept.
    void showNotice(const QString& text);
    // A price per kg, and a weight in kg, as the unit element shows them.
    QString perKg(Money price) const;
    QString kilograms(std::int64_t grams) const;
    // Logs what the result left on the screen, when asked for (lz.screen).
    void reportTexts() const;
    KioskScreen& m_screen;
    QLocale m_locale;
    std::uint64_t m_resultsShown = 0;
};

} // namespace lz
