/*
 * Pins the exact Spanish sentences that spokenResult, spokenNotice and spokenPicture produce.
 * Small builders make the lookup results, and a table pairs each result with an optional running
 * sum and the private-audio flag. One loop then compares the whole text, so a change in wording,
 * order or punctuation fails the row it touches.
 */
#include "speech/SpokenAnswer.h"

#include "tests/support/PriceResults.h"

#include <gtest/gtest.h>

namespace lz::speech {
namespace {

// Money counts here are ten-thousandths of a peso: 877500 is 87.75, and the normal price 1032400
// is 103.24.
PriceResult coffee() {
    return test::article("7501000000005", "Café molido 400 g", "Pieza", 877500, 1032400, true);
}

// At 42.00 a kilo, 1234 g come to 51.828, which gives the 51.83 held here. The amount label keeps
// 51.83 but says 1250 g, which would cost 52.50, so its weight is expected with "aproximadamente".
PriceResult apples(bool byWeight) {
    PriceResult r = test::article("1031", "Manzana roja", "Kg", 420000);
    r.Scale = ScaleSale{byWeight, byWeight ? 1234 : 1250, Money::fromCount(518300),
                        Money::fromCount(518300)};
    return r;
}

// Built on a not-found result, so the points must take precedence over the lookup stage; otherwise
// the answer would be "No encontrado."
PriceResult customer() {
    PriceResult r = test::notFound("C0002");
    r.Points = CustomerPoints{QStringLiteral("María Pérez"), QStringLiteral("1250")};
    return r;
}

TEST(SpokenAnswer, EachAnswerIsSaidInTheOrderTheScreenGivesIt) {
    const struct {
        const char* name;
        PriceResult result;
        std::optional<SpokenSum> sum;
        bool privateAudio;
        const char* said;
    } cases[] = {
        {"an article on offer", coffee(), std::nullopt, false,
         "Café molido cuatrocientos gramos. ochenta y siete pesos con setenta y cinco centavos. "
         "Unidad: pieza. en oferta; precio normal: ciento tres pesos con veinticuatro centavos."},
        {"the running sum once it adds two", test::article("1", "Pan", "", 100000),
         SpokenSum{2, Money::fromCount(977500)}, false,
         "Pan. diez pesos. Total de dos artículos: noventa y siete pesos con setenta y cinco "
         "centavos."},
        {"a sum of one is not said", test::article("1", "Pan", "", 100000),
         SpokenSum{1, Money::fromCount(100000)}, false, "Pan. diez pesos."},
        {"a weight label", apples(true), std::nullopt, false,
         "Manzana roja. un kilo doscientos treinta y cuatro gramos: cincuenta y un pesos con "
         "ochenta y tres centavos, a cuarenta y dos pesos el kilo."},
        {"an amount label's weight is about", apples(false), std::nullopt, false,
         "Manzana roja. aproximadamente un kilo doscientos cincuenta gramos: cincuenta y un pesos "
         "con ochenta y tres centavos, a cuarenta y dos pesos el kilo."},
        {"a code not found", test::notFound("123"), std::nullopt, false, "No encontrado."},
        {"a customer's points stay on the screen", customer(), std::nullopt, false,
         "Tarjeta de cliente. Sus puntos se muestran en la pantalla."},
        {"a customer's points in private", customer(), std::nullopt, true,
         "Cliente: María Pérez. mil doscientos cincuenta puntos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.said), spokenResult(c.result, c.sum, c.privateAudio));
    }
    // The notice goes in without a full stop and must come out with one.
    EXPECT_EQ(QStringLiteral("Vuelva a escanear la etiqueta."),
              spokenNotice(QStringLiteral("Vuelva a escanear la etiqueta")));
    EXPECT_EQ(QStringLiteral("En la pantalla, la foto de Café molido cuatrocientos gramos."),
              spokenPicture(QStringLiteral("Café molido 400 g")));
}

} // namespace
} // namespace lz::speech
