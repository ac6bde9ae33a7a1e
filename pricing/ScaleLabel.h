#pragma once

#include "pricing/Money.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lz {

// A layout of the labels a shop's scale prints: an EAN-13 whose first digits
// are the layout's prefix, then the article's digits, the weight or the amount
// to pay and the check digit. Each scale lays the digits out its own way, so
// the technician describes it with a mask of 13 characters: digits are the
// fixed prefix, `A` an article digit, `P` a weight digit, `I` an amount digit,
// `V` the price/weight verifier digit and `C` the EAN check digit (last).
struct ScaleLayout {
    enum class Value { Weight, Amount };
    enum class KeyRule { AsIs, NoLeadingZeros, Prefixed };

    int number = 0; // the N of its keys EtiquetaN, DecimalesN, ClaveN
    QString mask;
    int decimals = 3;
    KeyRule keyRule = KeyRule::AsIs;
    QString keyText; // put before the digits by KeyRule::Prefixed

    QString prefix() const;
    Value value() const;
};

// The keys of one layout in the settings' section [Basculas].
inline const QString sectionBasculas = QStringLiteral("Basculas");
inline constexpr int MaxScaleLayouts = 9;

struct ScaleLayouts {
    std::vector<ScaleLayout> layouts;
    // One Spanish line for each refused value, naming its key; a refused
    // layout is left out.
    QStringList problems;
};

// Layouts 1 to 9 of the [Basculas] keys `read` gives (nothing for an absent
// key); a number without EtiquetaN, or with an empty one, has no layout.
ScaleLayouts readScaleLayouts(const std::function<std::optional<QString>(const QString&)>& read);

// What a scanned code is for the layouts.
struct ScaleLabel {
    enum class Kind {
        NotALabel, // no layout's prefix, or not 13 digits: looked up as any code
        Misread,   // a layout's label whose check or verifier digit is wrong
        Weight,
        Amount,
    };
    Kind kind = Kind::NotALabel;
    QString articleKey;
    // The weight in kg or the amount, as the label's digits with the layout's decimals.
    std::int64_t digits = 0;
    int decimals = 0;
    int layout = 0; // the layout's number
};

ScaleLabel readScaleLabel(const QString& code, std::span<const ScaleLayout> layouts);

// The EAN check digit of the digits before it (any length), and the GS1
// price/weight verifier digit of a 4- or 5-digit field (-1 for another length).
int eanCheckDigit(QStringView digits);
int priceVerifierDigit(QStringView field);

// What a weight label costs: the weight times the price per kg as shown (to
// the cent), rounded once to the cent, ties to even, as a scale computes it.
Money weighedAmount(std::int64_t weightDigits, int decimals, Money shownPricePerKg);
// The weight an amount implies at the price per kg shown, in grams (rounded,
// ties to even); nothing for a price of zero.
std::optional<std::int64_t> impliedGrams(Money amount, Money shownPricePerKg);

} // namespace lz
