/*
 * Turns the technician's masks into checked layouts, takes scanned codes apart with them, and
 * converts between weight, price and amount. readScaleLayouts lets through only masks that
 * maskProblem accepts, and readScaleLabel leans on that: it walks mask and code together and reads
 * the verifier as a single digit without checking the mask again. The two money functions start
 * from the price rounded to cents, so their results agree with the price on display.
 */
#include "pricing/ScaleLabel.h"

#include "db/Decimal.h"

#include <algorithm>
#include <array>

namespace lz {

namespace {

QString keyName(const char* name, int n) {
    return QString::fromLatin1(name) + QString::number(n);
}

QString refusal(const QString& key, const QString& value, const QString& why) {
    return QStringLiteral("La clave %1 de [Basculas] («%2») %3.")
        .arg(key, value, why);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Why the mask is no layout; empty when it is one.
QString maskProblem(const QString& mask) {
    if (mask.size() != 13)
        return QStringLiteral("no tiene 13 caracteres");
    for (const QChar c : mask)
        if (!isDigit(c) && !QStringLiteral("APIVC").contains(c))
            return QStringLiteral("tiene caracteres que no son dígitos ni A, P, I, V o C");
    if (!mask.endsWith(u'C') || mask.count(u'C') != 1)
        return QStringLiteral("no termina en el dígito de control (C)");
    if (!mask.contains(u'A'))
        return QStringLiteral("no tiene dígitos del artículo (A)");
    if (mask.contains(u'P') && mask.contains(u'I'))
        return QStringLiteral("mezcla peso (P) e importe (I)");
    if (!mask.contains(u'P') && !mask.contains(u'I'))
        return QStringLiteral("no tiene dígitos del peso (P) ni del importe (I)");
    qsizetype prefix = 0;
    while (prefix < mask.size() && isDigit(mask[prefix]))
        ++prefix;
    if (prefix < 1 || prefix > 2)
        return QStringLiteral("debe empezar con el prefijo de 1 o 2 dígitos (como 2 o 20)");
    // After the prefix: one run of A, one run of P or I (the verifier V just
    // before it, if any), in either order.
    int articleRuns = 0, valueRuns = 0;
    // Each turn takes one run of equal characters and stops before the closing C. For
    // 20AAAAAPPPPPC the runs are A from 2 to 7 and P from 7 to 12, so both counters end at 1.
    for (qsizetype i = prefix; i < mask.size() - 1;) {
        const QChar c = mask[i];
        qsizetype end = i;
        while (end < mask.size() - 1 && mask[end] == c)
            ++end;
        if (isDigit(c))
            return QStringLiteral("tiene dígitos fijos fuera del prefijo");
        if (c == u'A') {
            ++articleRuns;
        } else if (c == u'V') {
            const QChar next = end < mask.size() - 1 ? mask[end] : QChar();
            qsizetype valueEnd = end;
            while (valueEnd < mask.size() - 1 && mask[valueEnd] == next)
                ++valueEnd;
            if (end - i != 1 || (next != u'P' && next != u'I') ||
                (valueEnd - end != 4 && valueEnd - end != 5))
                return QStringLiteral("lleva el verificador (V) en otro lugar que justo antes "
                                      "de un peso o importe de 4 o 5 dígitos");
        } else {
            ++valueRuns;
        }
        i = end;
    }
    if (articleRuns != 1)
        return QStringLiteral("tiene los dígitos del artículo (A) separados");
    if (valueRuns != 1)
        return QStringLiteral("tiene los dígitos del peso o del importe separados");
    return {};
}

// The digits of `code` where the mask has `c`.
QString digitsAt(const QString& mask, const QString& code, QChar c) {
    QString out;
    // Mask and code must have the same length, since one index serves both; readScaleLabel has
    // checked for 13 digits by then.
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (mask[i] == c)
            out += code[i];
    return out;
}

constexpr std::array<int, 10> TwoMinus = {0, 2, 4, 6, 8, 9, 1, 3, 5, 7};
constexpr std::array<int, 10> FivePlus = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr std::array<int, 10> FiveMinus = {0, 5, 9, 4, 8, 3, 7, 2, 6, 1};

} // namespace

QString ScaleLayout::prefix() const {
    qsizetype n = 0;
    while (n < mask.size() && isDigit(mask[n]))
        ++n;
    return mask.left(n);
}

ScaleLayout::Value ScaleLayout::value() const {
    return mask.contains(u'I') ? Value::Amount : Value::Weight;
}

// Works through the numbers in order and drops a layout at its first problem, so one number adds
// at most one line to the problems. A refused layout does not claim its prefix, which a later
// number may still use.
ScaleLayouts readScaleLayouts(const std::function<std::optional<QString>(const QString&)>& read) {
    ScaleLayouts out;
    for (int n = 1; n <= MaxScaleLayouts; ++n) {
        const std::optional<QString> mask = read(keyName("Etiqueta", n));
        // An empty mask is a layout taken away in the setup dialog.
        if (!mask || mask->trimmed().isEmpty())
            continue;
        ScaleLayout layout;
        layout.number = n;
        layout.mask = mask->trimmed().toUpper();
        if (const QString why = maskProblem(layout.mask); !why.isEmpty()) {
            out.problems << refusal(keyName("Etiqueta", n), *mask, why);
            continue;
        }
        const bool weight = layout.value() == ScaleLayout::Value::Weight;
        layout.decimals = weight ? 3 : 2;
        // An absent key keeps the default of 3 or 2 decimals; a key that is present but empty
        // fails the conversion and refuses the whole layout.
        if (const std::optional<QString> d = read(keyName("Decimales", n))) {
            bool ok = false;
            const int decimals = d->trimmed().toInt(&ok);
            if (!ok || (weight ? decimals != 2 && decimals != 3 : decimals != 2)) {
                out.problems << refusal(keyName("Decimales", n), *d,
                                        weight ? QStringLiteral("debe ser 2 o 3 para un peso en kg")
                                               : QStringLiteral("debe ser 2 para un importe"));
                continue;
            }
            layout.decimals = decimals;
        }
        if (const std::optional<QString> k = read(keyName("Clave", n))) {
            const QString rule = k->trimmed();
            if (rule.compare(QStringLiteral("tal cual"), Qt::CaseInsensitive) == 0) {
                layout.keyRule = ScaleLayout::KeyRule::AsIs;
            } else if (rule.compare(QStringLiteral("sin ceros"), Qt::CaseInsensitive) == 0) {
                layout.keyRule = ScaleLayout::KeyRule::NoLeadingZeros;
            } else if (rule.startsWith(u'+') && rule.size() > 1) {
                layout.keyRule = ScaleLayout::KeyRule::Prefixed;
                // Only the ends of the value were trimmed, so a space right after the + stays part
                // of the key text.
                layout.keyText = rule.mid(1);
            } else {
                out.problems << refusal(keyName("Clave", n), *k,
                                        QStringLiteral("debe ser «tal cual», «sin ceros» o + "
                                                       "seguido del texto que va antes"));
                continue;
            }
        }
        // Only equal prefixes clash. 2 and 20 may stand side by side, because readScaleLabel
        // prefers the longer one.
        const auto same = std::find_if(out.layouts.begin(), out.layouts.end(),
                                       [&](const ScaleLayout& l) { return l.prefix() == layout.prefix(); });
        if (same != out.layouts.end()) {
            out.problems << refusal(keyName("Etiqueta", n), *mask,
                                    QStringLiteral("tiene el mismo prefijo «%1» que Etiqueta%2")
                                        .arg(layout.prefix())
                                        .arg(same->number));
            continue;
        }
        out.layouts.push_back(std::move(layout));
    }
    return out;
}

// Weights 3 and 1 alternate from the right, so the last digit given weighs 3 at any length. For
// 590123412345 the sum is 83 and the digit 7; the outer remainder turns a 10 into 0.
int eanCheckDigit(QStringView digits) {
    int sum = 0, weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

// The field must hold only the digits 0 to 9, as each one indexes a table. For 1234 the sum is 2 +
// 4 + 9 + 8 = 23, times 3 is 69, and the verifier is 9.
int priceVerifierDigit(QStringView field) {
    auto d = [&](qsizetype i) { return field[i].unicode() - u'0'; };
    if (field.size() == 4) {
        const int sum = TwoMinus[d(0)] + TwoMinus[d(1)] + (d(2) * 3) % 10 + FiveMinus[d(3)];
        return (sum * 3) % 10;
    }
    if (field.size() == 5) {
        const int sum =
            FivePlus[d(0)] + TwoMinus[d(1)] + FiveMinus[d(2)] + FivePlus[d(3)] + TwoMinus[d(4)];
        const int wanted = (10 - sum % 10) % 10;
        // The table holds each of 0 to 9 once, so the search finds exactly one position, and that
        // position is the verifier. For 12345 the sum is 24, the wanted value 6, and it stands at
        // position 8.
        return static_cast<int>(std::find(FiveMinus.begin(), FiveMinus.end(), wanted) -
                                FiveMinus.begin());
    }
    return -1;
}

ScaleLabel readScaleLabel(const QString& code, std::span<const ScaleLayout> layouts) {
    ScaleLabel out;
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(), isDigit))
        return out;
    const ScaleLayout* layout = nullptr;
    // The longest matching prefix wins whatever the order of the layouts: a code starting with 20
    // goes to layout 20 even when layout 2 comes first.
    for (const ScaleLayout& l : layouts)
        if (code.startsWith(l.prefix()) && (!layout || l.prefix().size() > layout->prefix().size()))
            layout = &l;
    if (!layout)
        return out;
    out.layout = layout->number;
    const bool weight = layout->value() == ScaleLayout::Value::Weight;
    const QString value = digitsAt(layout->mask, code, weight ? u'P' : u'I');
    const QString verifier = digitsAt(layout->mask, code, u'V');
    if (eanCheckDigit(QStringView(code).left(12)) != code[12].unicode() - u'0' ||
        (!verifier.isEmpty() && priceVerifierDigit(value) != verifier[0].unicode() - u'0')) {
        // A misread label carries its layout's number but no key and no digits, so a caller has to
        // look at the kind before using the other fields.
        out.kind = ScaleLabel::Kind::Misread;
        return out;
    }
    out.kind = weight ? ScaleLabel::Kind::Weight : ScaleLabel::Kind::Amount;
    out.digits = value.toLongLong();
    out.decimals = layout->decimals;
    QString article = digitsAt(layout->mask, code, u'A');
    switch (layout->keyRule) {
    case ScaleLayout::KeyRule::AsIs:
        break;
    case ScaleLayout::KeyRule::NoLeadingZeros:
        // The last digit is kept even when it is a zero: 00042 becomes 42 and 00000 becomes 0,
        // never an empty key.
        while (article.size() > 1 && article.startsWith(u'0'))
            article.remove(0, 1);
        break;
    case ScaleLayout::KeyRule::Prefixed:
        article.prepend(layout->keyText);
        break;
    }
    out.articleKey = article;
    return out;
}

Money weighedAmount(std::int64_t weightDigits, int decimals, Money shownPricePerKg) {
    // The price is rounded to cents before the product, not after. A weight of 1.234 kg at 45.90
    // gives 1234 × 4590 / 1000 = 5664.06, so 5664 cents or 56.64.
    const std::int64_t cents = shownPricePerKg.roundedToCents().count() / 100;
    // weight × price has decimals + 2 decimals: one rounding, to the cent.
    const __int128 amountCents = roundDivEven(__int128(weightDigits) * cents, pow10i(decimals));
    return Money::fromScaled(static_cast<std::int64_t>(amountCents), 2);
}

std::optional<std::int64_t> impliedGrams(Money amount, Money shownPricePerKg) {
    const std::int64_t price = shownPricePerKg.roundedToCents().count() / 100;
    // Tested after rounding: a price above zero but under half a cent also comes to 0 cents and
    // would otherwise be the divisor below.
    if (price <= 0)
        return std::nullopt;
    const std::int64_t amountCents = amount.roundedToCents().count() / 100;
    // Cents over cents per kg gives kg, and the factor 1000 makes it grams: 56.64 at 45.90 is
    // 5664000 / 4590, rounded to 1234 g.
    return static_cast<std::int64_t>(roundDivEven(__int128(amountCents) * 1000, price));
}

} // namespace lz
