#pragma once

#include "pricing/Money.h"

#include <QString>

#include <cstdint>

namespace lz::speech {

// A whole number in Spanish words. Before a masculine noun "uno" loses its
// last letter ("un peso", "veintiún pesos", "ciento un mil"); alone it keeps it.
QString numberWords(std::uint64_t n, bool beforeNoun = false);

// "1 artículo", "2 artículos" in words: the noun agrees, and a round million
// takes "de" ("un millón de puntos").
QString countWords(std::uint64_t n, const QString& singular, const QString& plural);

// An amount as the screen shows it (rounded to cents) in pesos and centavos:
// «ochenta y siete pesos con setenta y cinco centavos», «un peso», «cincuenta
// centavos»; no cents, no «con cero centavos».
QString moneyWords(Money amount);

// A weight in kilos and grams: «un kilo doscientos treinta y cuatro gramos»,
// «trescientos cinco gramos», «dos kilos».
QString weightWords(std::int64_t grams);

} // namespace lz::speech
