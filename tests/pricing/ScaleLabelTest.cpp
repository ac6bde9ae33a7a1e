#include "pricing/ScaleLabel.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace lz;

namespace {

using Kind = ScaleLabel::Kind;

ScaleLayouts layoutsOf(const QMap<QString, QString>& keys) {
    return readScaleLayouts([&](const QString& key) -> std::optional<QString> {
        if (!keys.contains(key))
            return std::nullopt;
        return keys.value(key);
    });
}

// Five layouts of the kinds shops print: an amount after a 1-digit prefix, a
// weight with its verifier after 20, a weight in hundredths of a kg, an
// amount of 4 digits with its verifier, a weight of 4 digits without one.
const ScaleLayouts Shop = layoutsOf({
    {"Etiqueta1", "2AAAAAAIIIIIC"},
    {"Etiqueta2", "20AAAAVPPPPPC"},
    {"Decimales2", "3"},
    {"Clave2", "tal cual"},
    {"Etiqueta3", "21AAAAAPPPPPC"},
    {"Decimales3", "2"},
    {"Clave3", "sin ceros"},
    {"Etiqueta4", "22AAAAAVIIIIC"},
    {"Clave4", "+B"},
    {"Etiqueta5", "24AAAAAAPPPPC"},
});

} // namespace

TEST(ScaleLabel, TheVerifierDigitIsGs1sForFourAndFiveDigits) {
    // The worked examples of GS1's General Specifications.
    EXPECT_EQ(priceVerifierDigit(u"2875"), 9);
    EXPECT_EQ(priceVerifierDigit(u"14685"), 6);
    EXPECT_EQ(priceVerifierDigit(u"123"), -1);
    EXPECT_EQ(eanCheckDigit(u"750100000000"), 5);
}

TEST(ScaleLabel, LabelsAreReadByTheirLayout) {
    ASSERT_TRUE(Shop.problems.isEmpty()) << Shop.problems.join('\n').toStdString();
    struct Case {
        const char* code;
        Kind kind;
        const char* key;
        std::int64_t digits;
        int decimals;
        int layout;
    };
    const Case cases[] = {
        // 2 + article 300123 + amount 045.67.
        {"2300123045673", Kind::Amount, "300123", 4567, 2, 1},
        // 20 wins over 2: article 0042 as it stands, verifier 1, 1.234 kg.
        {"2000421012345", Kind::Weight, "0042", 1234, 3, 2},
        // 21: 1.50 kg in hundredths, the key without its zeros.
        {"2100077001509", Kind::Weight, "77", 150, 2, 3},
        // 22: 28.75 with its verifier 9, the key after a fixed text.
        {"2212345928750", Kind::Amount, "B12345", 2875, 2, 4},
        // 24: 1.234 kg in 4 digits, no verifier.
        {"2400050012349", Kind::Weight, "000500", 1234, 3, 5},
        // Zero weight is a label; what it costs is for the display.
        {"2000420000008", Kind::Weight, "0042", 0, 3, 2},
        // A wrong EAN check digit, a wrong verifier (its check digit right).
        {"2300123045672", Kind::Misread, "", 0, 0, 1},
        {"2000422012344", Kind::Misread, "", 0, 0, 2},
        // Not 13 digits, or another prefix: any code.
        {"200012304567", Kind::NotALabel, "", 0, 0, 0},
        {"7501000000005", Kind::NotALabel, "", 0, 0, 0},
        {"20004210123X5", Kind::NotALabel, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScaleLabel l = readScaleLabel(QString::fromLatin1(c.code), Shop.layouts);
        EXPECT_EQ(l.kind, c.kind) << c.code;
        EXPECT_EQ(l.articleKey, QString::fromLatin1(c.key)) << c.code;
        EXPECT_EQ(l.digits, c.digits) << c.code;
        EXPECT_EQ(l.decimals, c.decimals) << c.code;
        EXPECT_EQ(l.layout, c.layout) << c.code;
    }
    // A 2-prefix code that no layout names is looked up as any code.
    const ScaleLayouts only20 = layoutsOf({{"Etiqueta1", "20AAAAVPPPPPC"}});
    EXPECT_EQ(readScaleLabel("2912345678906", only20.layouts).kind, Kind::NotALabel);
}

TEST(ScaleLabel, BadKeysAreRefusedNamingTheKey) {
    struct Case {
        QMap<QString, QString> keys;
        const char* named; // in the one problem
    };
    const Case cases[] = {
        {{{"Etiqueta1", "2AAAAAIIIIIC"}}, "Etiqueta1"},               // 12 characters
        {{{"Etiqueta2", "2PPPPPPIIIIIC"}}, "Etiqueta2"},              // no article
        {{{"Etiqueta3", "2AAAAAPPPIIIC"}}, "Etiqueta3"},              // weight and amount
        {{{"Etiqueta4", "2AAAAAAIIIIIV"}}, "Etiqueta4"},              // no check digit last
        {{{"Etiqueta5", "2AAAAAAAAAAAC"}}, "Etiqueta5"},              // no value
        {{{"Etiqueta6", "AAAAAAAIIIIIC"}}, "Etiqueta6"},              // no prefix
        {{{"Etiqueta7", "2AAAVAAIIIIIC"}}, "Etiqueta7"},              // verifier misplaced
        {{{"Etiqueta8", "2AAAIIIAAIIIC"}}, "Etiqueta8"},              // split runs
        {{{"Etiqueta9", "2AAAAAAIIIIIX"}}, "Etiqueta9"},              // a stranger letter
        {{{"Etiqueta1", "20AAAAVPPPPPC"}, {"Decimales1", "1"}}, "Decimales1"},
        {{{"Etiqueta1", "2AAAAAAIIIIIC"}, {"Decimales1", "3"}}, "Decimales1"},
        {{{"Etiqueta1", "2AAAAAAIIIIIC"}, {"Clave1", "sin cero"}}, "Clave1"},
        {{{"Etiqueta1", "2AAAAAAIIIIIC"}, {"Etiqueta2", "2AAAAAPPPPPPC"}}, "Etiqueta2"},
    };
    for (const Case& c : cases) {
        const ScaleLayouts r = layoutsOf(c.keys);
        ASSERT_EQ(r.problems.size(), 1) << c.named;
        EXPECT_TRUE(r.problems[0].contains(QString::fromLatin1(c.named) + " de [Basculas]"))
            << r.problems[0].toStdString();
        // The refused layout is left out, the others kept.
        EXPECT_EQ(r.layouts.size(), c.keys.count() > 1 && c.keys.contains("Etiqueta2") ? 1u : 0u)
            << c.named;
    }
}

TEST(ScaleLabel, AWeightCostsItsShownPricePerKgRoundedOnceToTheCent) {
    struct Case {
        std::int64_t weight;
        int decimals;
        std::int64_t pricePerKgCents;
        std::int64_t amountCents; // worked by hand
    };
    const Case cases[] = {
        {1234, 3, 4590, 5664},  // 1.234 × 45.90 = 56.6406
        {2500, 3, 1233, 3082},  // 30.825: the tie goes to the even cent
        {1500, 3, 1237, 1856},  // 18.555 → 18.56
        {305, 3, 1159, 353},    // 3.53495: rounded once, not to 3.5350 and then 3.54
        {150, 2, 8990, 13485},  // 1.50 × 89.90
        {0, 3, 4590, 0},        // zero weight costs nothing
        {1234, 3, 0, 0},        // an article priced 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(weighedAmount(c.weight, c.decimals, Money::fromScaled(c.pricePerKgCents, 2)),
                  Money::fromScaled(c.amountCents, 2))
            << c.weight << " × " << c.pricePerKgCents;
    // The price per kg as shown: 45.8950 shows as 45.90 and is charged so.
    EXPECT_EQ(weighedAmount(1000, 3, Money::fromScaled(458950, 4)), Money::fromScaled(4590, 2));
}

TEST(ScaleLabel, AnAmountImpliesAWeightAtTheShownPrice) {
    EXPECT_EQ(impliedGrams(Money::fromScaled(4567, 2), Money::fromScaled(8990, 2)), 508); // 0.50801
    EXPECT_EQ(impliedGrams(Money::fromScaled(2875, 2), Money::fromScaled(5750, 2)), 500);
    EXPECT_EQ(impliedGrams(Money::fromScaled(2875, 2), Money()), std::nullopt);
}
