/*
 * Turns numbers into Spanish words by splitting them into groups: numberWords() takes off the
 * millions, belowMillion() the thousands, and belowThousand() words what is left from the tables.
 * countWords() adds a noun that agrees, and moneyWords() and weightWords() use it for each of
 * their two units. The short form "un" is passed down as a flag, because it depends on the word
 * that follows the whole number.
 */
#include "speech/SpokenNumbers.h"

#include <array>

namespace lz::speech {

namespace {

// Indexed by the number itself. Up to 29 each number is a single word; from 30 on, tens and units
// are joined with "y".
const std::array<const char*, 30> upToThirty = {
    "cero",         "uno",         "dos",        "tres",        "cuatro",     "cinco",
    "seis",         "siete",       "ocho",       "nueve",       "diez",       "once",
    "doce",         "trece",       "catorce",    "quince",      "dieciséis",  "diecisiete",
    "dieciocho",    "diecinueve",  "veinte",     "veintiuno",   "veintidós",  "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// The first three places are empty and not read, since numbers below 30 are answered before this
// table is used.
const std::array<const char*, 10> tens = {"",          "",        "",        "treinta", "cuarenta",
                                          "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const std::array<const char*, 10> hundreds = {
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

// 1 to 999; `shortOne` for the apocope before a noun or "mil".
QString belowThousand(unsigned n, bool shortOne) {
    QString words;
    // Exactly one hundred is "cien"; with anything after it the table's "ciento" is used, as in
    // "ciento uno".
    if (n == 100)
        return QStringLiteral("cien");
    if (n >= 100) {
        words = QString::fromUtf8(hundreds[n / 100]);
        n %= 100;
        if (n == 0)
            return words;
        words += QLatin1Char(' ');
    }
    // After a hundred, n holds only the last two digits: 121 has written "ciento " and comes here
    // as 21, giving "ciento veintiún" or "ciento veintiuno".
    if (n < 30) {
        if (shortOne && n == 1)
            return words + QStringLiteral("un");
        if (shortOne && n == 21)
            return words + QStringLiteral("veintiún");
        return words + QString::fromUtf8(upToThirty[n]);
    }
    words += QString::fromUtf8(tens[n / 10]);
    if (n % 10 == 0)
        return words;
    return words + QStringLiteral(" y ") +
           (shortOne && n % 10 == 1 ? QStringLiteral("un") : QString::fromUtf8(upToThirty[n % 10]));
}

// Below a million: "mil", not "un mil".
QString belowMillion(unsigned n, bool shortOne) {
    // 21,001 splits into 21 and 1: "veintiún mil uno". The thousands take the short form whatever
    // shortOne says, because "mil" follows them; shortOne governs only the rest. Zero gives an
    // empty text.
    const unsigned thousands = n / 1000, rest = n % 1000;
    QString words;
    if (thousands == 1)
        words = QStringLiteral("mil");
    else if (thousands > 1)
        words = belowThousand(thousands, true) + QStringLiteral(" mil");
    if (rest == 0)
        return words;
    return words.isEmpty() ? belowThousand(rest, shortOne)
                           : words + QLatin1Char(' ') + belowThousand(rest, shortOne);
}

// The lower bound keeps zero out, which would pass the remainder test and be said as "cero de
// puntos".
bool roundMillion(std::uint64_t n) {
    return n >= 1000000 && n % 1000000 == 0;
}

} // namespace

QString numberWords(std::uint64_t n, bool beforeNoun) {
    if (n == 0)
        return QStringLiteral("cero");
    // Millions of millions are counted as millions: no price reaches a "billón".
    const std::uint64_t millions = n / 1000000;
    // For 21,000,500 this leaves 500 and 21 millions: "veintiún millones quinientos". The count of
    // millions goes through this same function, so it may itself exceed 999,999.
    const unsigned rest = unsigned(n % 1000000);
    QString words;
    if (millions == 1)
        words = QStringLiteral("un millón");
    else if (millions > 1)
        words = numberWords(millions, true) + QStringLiteral(" millones");
    if (rest == 0)
        return words;
    const QString tail = belowMillion(rest, beforeNoun);
    return words.isEmpty() ? tail : words + QLatin1Char(' ') + tail;
}

QString countWords(std::uint64_t n, const QString& singular, const QString& plural) {
    // "de" is needed only when the number ends in the word for million: "un millón de pesos", but
    // "un millón quinientos mil pesos".
    return numberWords(n, true) + (roundMillion(n) ? QStringLiteral(" de ") : QStringLiteral(" ")) +
           (n == 1 ? singular : plural);
}

QString moneyWords(Money amount) {
    // Rounding comes before the split, so 99.5 centavos or more carry into the next peso. 87.75
    // pesos gives 8775 cents, then 87 and 75.
    const std::int64_t cents = amount.roundedToCents().count() / 100;
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::uint64_t pesos = magnitude / 100;
    const unsigned centavos = unsigned(magnitude % 100);
    QString words;
    // Zero pesos are named only when there are no centavos either: 0.00 is "cero pesos", 0.50 just
    // "cincuenta centavos".
    if (pesos > 0 || centavos == 0)
        words = countWords(pesos, QStringLiteral("peso"), QStringLiteral("pesos"));
    if (centavos > 0) {
        const QString c =
            countWords(centavos, QStringLiteral("centavo"), QStringLiteral("centavos"));
        words = words.isEmpty() ? c : words + QStringLiteral(" con ") + c;
    }
    return cents < 0 ? QStringLiteral("menos ") + words : words;
}

QString weightWords(std::int64_t grams) {
    // Negated as unsigned, because the lowest signed 64-bit value has no positive counterpart. The
    // sign comes back as "menos" at the end.
    const std::uint64_t magnitude =
        grams < 0 ? 0 - static_cast<std::uint64_t>(grams) : static_cast<std::uint64_t>(grams);
    const std::uint64_t kilos = magnitude / 1000;
    const unsigned rest = unsigned(magnitude % 1000);
    // Answered here, since with neither kilos nor grams both parts below would be skipped and the
    // text left empty.
    if (magnitude == 0)
        return QStringLiteral("cero gramos");
    QString words;
    if (kilos > 0)
        words = countWords(kilos, QStringLiteral("kilo"), QStringLiteral("kilos"));
    if (rest > 0) {
        const QString g = countWords(rest, QStringLiteral("gramo"), QStringLiteral("gramos"));
        words = words.isEmpty() ? g : words + QLatin1Char(' ') + g;
    }
    return grams < 0 ? QStringLiteral("menos ") + words : words;
}

} // namespace lz::speech
