/*
 * Checks how amounts, weights and plain counts are turned into Spanish words. Tables feed
 * moneyWords, weightWords and numberWords, and countWords is checked directly at the end. The rows
 * sit where the grammar changes: one, twenty-one, an exact hundred, thousands, round millions, and
 * parts that are zero.
 */
#include "speech/SpokenNumbers.h"

#include <gtest/gtest.h>

namespace lz::speech {
namespace {

// Takes whole cents and scales them to Money's count, a ten-thousandth of a peso: 8775 becomes
// 877500, or 87.75. An amount finer than a cent has to use Money::fromCount itself.
Money pesos(std::int64_t cents) {
    return Money::fromCount(cents * 100);
}

TEST(SpokenNumbers, MoneyReadsAsASpanishSpeakerSaysIt) {
    // "Cien" is for exactly 100, and 101 turns to "ciento un". "De" follows only a round million,
    // so 1,500,000 goes without it. Zero cents are left out unless the whole amount is zero. The
    // count 134850 is 13.485 pesos and must be said with 48 centavos, so that half cent does not
    // round up.
    const struct {
        const char* name;
        Money amount;
        const char* words;
    } cases[] = {
        {"one peso", pesos(100), "un peso"},
        {"twenty-one", pesos(2100), "veintiún pesos"},
        {"thirty-one", pesos(3100), "treinta y un pesos"},
        {"a hundred", pesos(10000), "cien pesos"},
        {"a hundred and one", pesos(10100), "ciento un pesos"},
        {"five hundred", pesos(50000), "quinientos pesos"},
        {"a thousand", pesos(100000), "mil pesos"},
        {"twenty-one thousand", pesos(2100000), "veintiún mil pesos"},
        {"a hundred and one thousand", pesos(10100000), "ciento un mil pesos"},
        {"a million", pesos(100000000), "un millón de pesos"},
        {"two millions", pesos(200000000), "dos millones de pesos"},
        {"a million and a half", pesos(150000000), "un millón quinientos mil pesos"},
        {"the coffee", pesos(8775), "ochenta y siete pesos con setenta y cinco centavos"},
        {"its normal price", pesos(10324), "ciento tres pesos con veinticuatro centavos"},
        {"the apples", pesos(5183), "cincuenta y un pesos con ochenta y tres centavos"},
        {"no cents said", pesos(4200), "cuarenta y dos pesos"},
        {"one cent", pesos(101), "un peso con un centavo"},
        {"cents alone", pesos(50), "cincuenta centavos"},
        {"nothing", pesos(0), "cero pesos"},
        {"sixteen and twenty-two", pesos(1622), "dieciséis pesos con veintidós centavos"},
        {"rounded as the screen shows it", Money::fromCount(134850),
         "trece pesos con cuarenta y ocho centavos"},
        {"below nothing", pesos(-1500), "menos quince pesos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.words), moneyWords(c.amount));
    }
}

TEST(SpokenNumbers, WeightsAndCounts) {
    // Grams split into kilos and a rest: 1234 is one kilo and 234 g. A part that is zero is
    // dropped, as in 2000, but 0 must still say "cero gramos".
    const struct {
        const char* name;
        std::int64_t grams;
        const char* words;
    } weights[] = {
        {"the apples' label", 1234, "un kilo doscientos treinta y cuatro gramos"},
        {"grams alone", 305, "trescientos cinco gramos"},
        {"whole kilos", 2000, "dos kilos"},
        {"one kilo one gram", 1001, "un kilo un gramo"},
        {"twenty-one grams", 21, "veintiún gramos"},
        {"nothing", 0, "cero gramos"},
    };
    for (const auto& w : weights) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(QString::fromUtf8(w.words), weightWords(w.grams));
    }
    // With beforeNoun a final "uno" shortens to "un". In front of "mil" and "millones" it shortens
    // even without the flag, as 201000 and 21000000 show, while 1001 still ends in "uno".
    const struct {
        std::uint64_t n;
        bool beforeNoun;
        const char* words;
    } numbers[] = {
        {1, false, "uno"},
        {21, false, "veintiuno"},
        {1, true, "un"},
        {15, false, "quince"},
        {29, false, "veintinueve"},
        {99, false, "noventa y nueve"},
        {200, false, "doscientos"},
        {777, false, "setecientos setenta y siete"},
        {201000, false, "doscientos un mil"},
        {1001, false, "mil uno"},
        {21000000, false, "veintiún millones"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.n);
        EXPECT_EQ(QString::fromUtf8(n.words), numberWords(n.n, n.beforeNoun));
    }
    // Only a count of one takes the singular noun, and a round million puts "de" before the noun
    // here too.
    EXPECT_EQ(QStringLiteral("un artículo"), countWords(1, "artículo", "artículos"));
    EXPECT_EQ(QStringLiteral("tres artículos"), countWords(3, "artículo", "artículos"));
    EXPECT_EQ(QStringLiteral("un millón de puntos"), countWords(1000000, "punto", "puntos"));
}

} // namespace
} // namespace lz::speech
