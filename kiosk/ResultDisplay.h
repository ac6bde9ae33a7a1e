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

    // Shows the stages the lookup completed; later stages' elements keep what they showed.
    void ShowResult(const PriceResult& result);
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
    KioskScreen& m_screen;
    QLocale m_locale;
    std::uint64_t m_resultsShown = 0;
};

} // namespace lz
