/*
 * Scans codes into a kiosk window backed by a fake lookup and checks what the customer then sees:
 * the article's texts, the running list of amounts (the tape), the total and the offer mark. A
 * test stores prepared results in the fake by code, scans, and reads the labels back together with
 * the display's article count and sum. Count and sum carry over from scan to scan, so the order of
 * scans matters, and a test that loops over cases resets them first. The two can move apart: the
 * tape starts by the count, while its amounts come from articles that were priced.
 */
#include "tests/kiosk/KioskFixture.h"

#include "kiosk/CustomerNotice.h"

namespace lz::test {
namespace {

// Ends the lines of the tape and of the total. Where it follows a bare literal it is wrapped as
// QString(CR), so that the join is made on a QString.
const QChar CR(13);

// The rule under the tape, made of en dashes. Its length follows the total line without its CR: "=
// 35.44" has 7 characters and so 7 dashes, "= 1,235.44" has 10.
QString dashes(int n) {
    return QString(n, QChar(0x2013));
}

class ResultDisplayTest : public KioskTest {
protected:
    // Amounts are in ten-thousandths of a unit: 104400 shows as 10.44, 250000 as 25.00 and
    // 12000000 as 1,200.00. The three articles are in place before the window starts; tests add
    // others later, since the fake is asked at scan time.
    void SetUp() override {
        fake.results[QStringLiteral("750100")] =
            article(QStringLiteral("750100"), QStringLiteral("Jabón de tocador"),
                    QStringLiteral("PIEZA"), 104400);
        fake.results[QStringLiteral("750200")] =
            article(QStringLiteral("750200"), QStringLiteral("Café molido"), QStringLiteral("KILO"),
                    250000);
        fake.results[QStringLiteral("750300")] =
            article(QStringLiteral("750300"), QStringLiteral("Licuadora"), QStringLiteral("PIEZA"),
                    12000000);
        start();
    }
};

// The first article shows its price but leaves tape and total empty. The second writes both lines
// at once, so the first amount must have been kept in the meantime; from then on the list is
// written again with one more line and a rule fitted to the new total.
TEST_F(ResultDisplayTest, ThreeScansWriteTheTapeFromTheSecondArticleOn) {
    const struct {
        const char* code;
        const char* price;
        QString list;
        QString total;
    } steps[] = {
        {"750100", "10.44", QString(), QString()},
        {"750200", "25.00", "+ 10.44" + QString(CR) + "+ 25.00" + CR + dashes(7) + CR,
         "= 35.44" + QString(CR)},
        {"750300", "1,200.00",
         "+ 10.44" + QString(CR) + "+ 25.00" + CR + "+ 1,200.00" + CR + dashes(10) + CR,
         "= 1,235.44" + QString(CR)},
    };
    // As right after an idle reset.
    window->display().resetRunningSum();
    // Follows the number of scans, because the count must rise with the first article too,
    // although nothing is on the tape yet.
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        scan(QString::fromLatin1(s.code));
        ++n;
        EXPECT_EQ(QString::fromUtf8(s.price), text(screen().vPrecio));
        EXPECT_EQ(s.list, text(screen().vAcumulados));
        EXPECT_EQ(s.total, text(screen().vTotal));
        EXPECT_EQ(n, window->display().CantArticulos);
        EXPECT_FALSE(screen().Imagen->isVisible());
        EXPECT_FALSE(screen().lbQuelvara->isVisible());
    }
    EXPECT_EQ(QStringLiteral("Licuadora"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("PIEZA"), text(screen().vUnidad));
    // 104400 + 250000 + 12000000 = 12354400, the sum behind the text "= 1,235.44".
    EXPECT_EQ(Money::fromCount(12354400), window->display().Total);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// An unknown code replaces the article's texts but is no article. The count stays at 1, so 750200
// is still the second article and the tape shows 10.44 and 25.00 with no gap or extra line.
TEST_F(ResultDisplayTest, NotFoundBetweenTwoArticlesLeavesCountSumAndListAlone) {
    scan(QStringLiteral("750100"));
    scan(QStringLiteral("000000"));
    EXPECT_EQ(QStringLiteral("* No encontrado *"), text(screen().vArt));
    EXPECT_EQ(QString(), text(screen().vPrecio));
    EXPECT_EQ(QString(), text(screen().vUnidad));
    EXPECT_EQ(QString(), text(screen().vDescuento));
    EXPECT_FALSE(screen().vOferta->isVisible());
    EXPECT_EQ(1, window->display().CantArticulos);
    scan(QStringLiteral("750200"));
    EXPECT_EQ(2, window->display().CantArticulos);
    EXPECT_EQ("+ 10.44" + QString(CR) + "+ 25.00" + CR + dashes(7) + CR,
              text(screen().vAcumulados));
    EXPECT_EQ("= 35.44" + QString(CR), text(screen().vTotal));
    // The unknown code did reach the lookup; it was not dropped before it.
    EXPECT_EQ(QStringList({"750100", "000000", "750200"}), fake.looked);
}

TEST_F(ResultDisplayTest, ACustomerKeyShowsTheNameAndPoints) {
    scan(QStringLiteral("750100"));
    // A customer's result is a not-found one with points attached, so the points must be looked at
    // before the not-found text is chosen. Name, points and unit word then take the places of
    // description, price and unit, and the count stays at 1.
    PriceResult customer = notFound(QStringLiteral("C-0042"));
    customer.Points = CustomerPoints{QStringLiteral("Refugio Muñoz"), QStringLiteral("1,250")};
    fake.results[QStringLiteral("C-0042")] = customer;
    scan(QStringLiteral("C-0042"));
    EXPECT_EQ(QStringLiteral("Cliente: Refugio Muñoz"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("1,250"), text(screen().vPrecio));
    EXPECT_EQ(QStringLiteral("puntos"), text(screen().vUnidad));
    EXPECT_EQ(QString(), text(screen().vDescuento));
    EXPECT_FALSE(screen().vOferta->isVisible());
    EXPECT_EQ(1, window->display().CantArticulos);
}

TEST_F(ResultDisplayTest, AnOfferShowsItsNoticeAndTheNormalPriceUntilAnArticleWithout) {
    // 895000 is the price to pay (89.50) and 1190000 the normal one (119.00); the last argument
    // marks the offer.
    fake.results[QStringLiteral("OFERTA")] =
        article(QStringLiteral("OFERTA"), QStringLiteral("Aceite de oliva"),
                QStringLiteral("LITRO"), 895000, 1190000, true);
    scan(QStringLiteral("OFERTA"));
    EXPECT_TRUE(screen().vOferta->isVisible());
    EXPECT_EQ(QStringLiteral("119.00"), text(screen().vDescuento));
    EXPECT_EQ(QStringLiteral("89.50"), text(screen().vPrecio));
    // An article without an offer must clear the mark and the normal price itself, or they would
    // stand beside its own 10.44. The total is then 89.50 + 10.44 = 99.94; with the normal price
    // it would be 129.44.
    scan(QStringLiteral("750100"));
    EXPECT_FALSE(screen().vOferta->isVisible());
    EXPECT_EQ(QString(), text(screen().vDescuento));
    // The tape carries what was paid, not the normal price.
    EXPECT_EQ("= 99.94" + QString(CR), text(screen().vTotal));
}

// The description goes before the plus sign of its own line. The rule keeps its 7 dashes, since it
// is measured on the total "= 35.44" and not on the longer lines above it.
TEST_F(ResultDisplayTest, WithDescriptionsEachLineStartsWithTheArticle) {
    window->display().MostrarDescr = true;
    scan(QStringLiteral("750100"));
    scan(QStringLiteral("750200"));
    EXPECT_EQ("Jabón de tocador + 10.44" + QString(CR) + "Café molido + 25.00" + CR + dashes(7) +
                  CR,
              text(screen().vAcumulados));
}

// A failure counts as far as the lookup went, but the screen shows the
// customer's notice alone: none of the failed scan's texts beside an earlier
// scan's figures, no picture over it, and no box to take the next scan.
TEST_F(ResultDisplayTest, AFailureCountsTheStagesTheLookupCompletedAndShowsTheNoticeAlone) {
    // The count column includes the 1,200.00 article scanned first in each round. A failure before
    // the tax stage leaves it at 1; one at the discount, with the price already taxed, makes it 2.
    const struct {
        const char* name;
        LookupStage stage;
        bool found;
        int count;
    } cases[] = {
        {"before the key search", LookupStage::Started, false, 1},
        {"after the key search", LookupStage::KeySearched, true, 1},
        {"after the article", LookupStage::ArticleRead, true, 1},
        {"at the discount", LookupStage::PriceTaxed, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count and sum of one case would run on into the next.
        window->display().resetRunningSum();
        scan(QStringLiteral("750300"));
        // Shown by hand, so that its being hidden afterwards is the failed scan's doing.
        screen().Imagen->setVisible(true);
        PriceResult failed;
        failed.Code = QStringLiteral("PILA");
        failed.Stage = c.stage;
        failed.Found = c.found;
        // Description and unit are filled only from the stage at which the article has been read.
        // In those cases there are real texts that the notice has to keep off the screen.
        if (c.stage >= LookupStage::ArticleRead) {
            failed.Description = QStringLiteral("Pila alcalina");
            failed.Unit = QStringLiteral("PAQUETE");
        }
        // A price other than zero, so that adding it by mistake would move the total away from
        // 1,200.00.
        failed.FinalPrice = Money::fromCount(999999);
        failed.ErrorText = QStringLiteral("Procedimiento desconocido\rQUELVARA_GET_DSCTO_ART");
        fake.results[QStringLiteral("PILA")] = failed;
        scan(QStringLiteral("PILA"));

        EXPECT_EQ(UnavailableNotice, text(screen().vArt));
        for (ShadowLabel* figure : {screen().vUnidad, screen().vPrecio, screen().vDescuento})
            EXPECT_EQ(QString(), text(figure)) << figure->objectName().toStdString();
        EXPECT_FALSE(screen().vOferta->isVisible());
        EXPECT_EQ(c.count, window->display().CantArticulos);
        EXPECT_EQ(Money::fromUnits(1200), window->display().Total);
        // Empty even where the count reached 2: the failed scan writes no tape, and the first
        // article alone never had one.
        EXPECT_EQ(QString(), text(screen().vAcumulados));
        EXPECT_FALSE(screen().Imagen->isVisible());
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

// Each amount is rounded to two decimals before it is added, so that a customer adding up the tape
// gets the total shown. The exact sum here is 141.3460, which would round up to a cent more than
// the lines give.
TEST_F(ResultDisplayTest, TheTotalIsTheSumOfTheLinesAsShown) {
    // 87.7540 and 53.5920 show as 87.75 and 53.59; their exact sum would show 141.35.
    fake.results[QStringLiteral("CAFE")] =
        article(QStringLiteral("CAFE"), QStringLiteral("Café"), QStringLiteral("BOLSA"), 877540);
    fake.results[QStringLiteral("CHOC")] = article(
        QStringLiteral("CHOC"), QStringLiteral("Chocolate"), QStringLiteral("CAJA"), 535920);
    window->display().resetRunningSum();
    scan(QStringLiteral("CAFE"));
    scan(QStringLiteral("CHOC"));
    EXPECT_EQ("+ 87.75" + QString(CR) + "+ 53.59" + QString(CR) + dashes(8) + CR,
              text(screen().vAcumulados));
    EXPECT_EQ("= 141.34" + QString(CR), text(screen().vTotal));
}

// The failed article raises the count to 1 without adding an amount. The next article is therefore
// the second by count, and the tape opens with its single line, where a lone article would
// normally leave it empty.
TEST_F(ResultDisplayTest, AFailedDiscountCountsTheArticleSoTheTapeStartsOneEarly) {
    PriceResult failed = article(QStringLiteral("PILA"), QStringLiteral("Pila alcalina"),
                                 QStringLiteral("PAQUETE"), 0);
    failed.Stage = LookupStage::PriceTaxed;
    failed.ErrorText = QStringLiteral("sin descuento");
    fake.results[QStringLiteral("PILA")] = failed;
    window->display().resetRunningSum();
    scan(QStringLiteral("PILA"));
    scan(QStringLiteral("750100"));
    EXPECT_EQ(2, window->display().CantArticulos);
    EXPECT_EQ("+ 10.44" + QString(CR) + dashes(7) + CR, text(screen().vAcumulados));
    EXPECT_EQ("= 10.44" + QString(CR), text(screen().vTotal));
}

TEST_F(ResultDisplayTest, TheIdleTickClearsTheSumButWithoutPicturesKeepsTheLastResult) {
    scan(QStringLiteral("750100"));
    scan(QStringLiteral("750200"));
    // Runs the idle tick at once instead of waiting for the timer. Count, sum and the kept tape
    // lines go, while the last article's description and price stay on screen.
    window->tImagen().fire();
    EXPECT_EQ(0, window->display().CantArticulos);
    EXPECT_EQ(Money(), window->display().Total);
    EXPECT_EQ(QString(), window->display().ImportesAux);
    EXPECT_EQ(QString(), text(screen().vAcumulados));
    EXPECT_EQ(QString(), text(screen().vTotal));
    EXPECT_EQ(QStringLiteral("Café molido"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("25.00"), text(screen().vPrecio));
    // The timer goes on running after its tick.
    EXPECT_TRUE(window->tImagen().isEnabled());
    // After the tick this is a first article again, so the tape stays empty. Had the old lines
    // survived, it would show three amounts.
    scan(QStringLiteral("750300"));
    EXPECT_EQ(QString(), text(screen().vAcumulados));
    EXPECT_EQ(1, window->display().CantArticulos);
}

// Emptying the labels is separate from resetting the sum. The next scan writes the total from the
// kept amounts: 10.44 + 89.50 + 25.00 = 124.94.
TEST_F(ResultDisplayTest, ResetDisplayEmptiesTheElementsButKeepsTheSum) {
    scan(QStringLiteral("750100"));
    fake.results[QStringLiteral("OFERTA")] =
        article(QStringLiteral("OFERTA"), QStringLiteral("Aceite"), QStringLiteral("LITRO"), 895000,
                1190000, true);
    scan(QStringLiteral("OFERTA"));
    window->display().ResetDisplay(QStringLiteral("Bienvenido"));
    EXPECT_EQ(QStringLiteral("Bienvenido"), text(screen().vArt));
    for (ShadowLabel* l : {screen().vPrecio, screen().vUnidad, screen().vDescuento,
                           screen().vAcumulados, screen().vTotal})
        EXPECT_EQ(QString(), text(l));
    EXPECT_FALSE(screen().vOferta->isVisible());
    EXPECT_EQ(2, window->display().CantArticulos);
    scan(QStringLiteral("750200"));
    EXPECT_EQ("= 124.94" + QString(CR), text(screen().vTotal));
}

} // namespace
} // namespace lz::test
