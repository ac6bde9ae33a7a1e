/*
 * Drives the search screen inside the kiosk window as a customer would: touches on the button, the
 * keys and the rows, typing on a physical keyboard, and scans. startSearching sets prepared
 * prices, builds the window, hooks its two callbacks and hands over an index of four articles, so
 * each test calls it first. The tests then follow three records: fake.looked for the codes looked
 * up, answered for the articles shown, and searches for how each search ended. The last test
 * repeats the layout checks over several screen sizes.
 */
#include "tests/kiosk/KioskFixture.h"

#include "search/OnScreenKeyboard.h"
#include "search/ResultRow.h"
#include "search/SearchScreen.h"

#include <QPushButton>
#include <QTest>

namespace lz::test {
namespace {

using search::SearchIndex;
using search::SearchScreen;

// The real kiosk window with the search switched on, its index made from a
// few articles, the lookups answered by the stand-in parts.
class SearchScreenTest : public KioskTest {
protected:
    // The window exists from create on, so the callbacks are hooked after it, and before start so
    // that no answer is missed. The index goes in last, once the search is switched on.
    void startSearching() {
        fake.results[QStringLiteral("A100")] = priced(100, "A100", "Café de olla", 116000);
        fake.results[QStringLiteral("B200")] = priced(200, "B200", "Café molido 400 g", 877500);
        // Asked by its short key 4016, the article answers with its own code, 7500300, the one the
        // index holds for it.
        fake.results[QStringLiteral("4016")] = priced(300, "7500300", "Manzana roja", 420000);
        create();
        window->services().scanAnswered = [this](const PriceResult& r, const ScanAnswer& a) {
            answered.push_back({r.Code, a.byName});
        };
        window->services().searchAnswered = [this](const SearchAnswer& a) {
            searches.push_back(a);
        };
        start();
        window->state().Buscar = true;
        // Shown by hand, since the switch above is set directly in the state.
        screen().bBuscar->setVisible(true);
        Catalogue c;
        c.articles = {{100, QString::fromUtf8("Café de olla"), "Bolsa", "A100"},
                      {200, QString::fromUtf8("Café molido 400 g"), "Paquete", "B200"},
                      {300, QString::fromUtf8("Manzana roja"), "Kilo", "7500300"},
                      {400, QString::fromUtf8("Jabón de tocador"), "Pieza", "D400"}};
        c.shortKeys = {{"4016", 300}};
        search().setIndex(std::make_shared<const SearchIndex>(std::move(c)));
    }
    // The count is the price in ten-thousandths: 116000 shows as 11.60.
    static PriceResult priced(std::int32_t id, const char* code, const char* name,
                              std::int64_t count) {
        PriceResult r = article(QString::fromLatin1(code), QString::fromUtf8(name),
                                QStringLiteral("Pieza"), count);
        r.ArticleID = id;
        return r;
    }
    SearchScreen& search() { return window->searchScreen(); }
    // A missing key or row fails here instead of being clicked through a null pointer. The failure
    // returns from this helper alone, and the test goes on.
    void touch(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Keys are found by the text on them, so letters are given in capitals, as in CAF, and a space
    // goes to the key named Espacio.
    void touchKeys(const QString& keys) {
        for (QChar c : keys)
            touch(search().keyboard().key(c == u' ' ? QStringLiteral("Espacio") : QString(c)));
    }
    QStringList rowNames() const {
        QStringList out;
        for (search::ResultRow* r : window->searchScreen().shownRows())
            out << r->name();
        return out;
    }

    struct Answered {
        QString code;
        bool byName;
    };
    // Filled by the callbacks, which may come after the touch or scan that caused them, so tests
    // wait for an entry before reading the last one.
    std::vector<Answered> answered;
    std::vector<SearchAnswer> searches;
};

// Goes the whole way: open, type, wait for the prices, narrow the list and choose. The article
// chosen must appear as a scan would show it, but marked as found by name.
TEST_F(SearchScreenTest, TouchingAResultShowsItAsAScanFoundByName) {
    startSearching();
    touch(screen().bBuscar);
    ASSERT_TRUE(search().isOpen());
    EXPECT_FALSE(window->tImagen().isEnabled()) << "the slideshow waits";
    touchKeys(QStringLiteral("CAF"));
    EXPECT_EQ(rowNames(), (QStringList{QString::fromUtf8("Café de olla"),
                                       QString::fromUtf8("Café molido 400 g")}));
    EXPECT_TRUE(search().priceTimer().isActive());
    EXPECT_EQ(search().priceTimer().interval(), SearchScreen::PricePauseMs);
    // The prices once typing pauses: the scans' own prices, none asked before.
    EXPECT_TRUE(fake.looked.isEmpty());
    // Prices come from the event loop once the pause timer has run out, so the wait has to be
    // longer than that pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search().shownRows()[0]->price().isEmpty(); }, 3000));
    EXPECT_EQ(search().shownRows()[0]->price(), "11.60");
    EXPECT_EQ(search().shownRows()[1]->price(), "87.75");
    touchKeys(QStringLiteral(" MOL"));
    EXPECT_EQ(rowNames(), QStringList{QString::fromUtf8("Café molido 400 g")});

    // Drops the lookups made to price the list, so that the next check sees just the one caused by
    // the touch. The row's price is not reused: B200 is looked up again.
    fake.looked.clear();
    touch(search().shownRows()[0]);
    EXPECT_FALSE(search().isOpen());
    EXPECT_EQ(fake.looked, QStringList{"B200"});
    EXPECT_EQ(text(screen().vArt), QString::fromUtf8("Café molido 400 g"));
    EXPECT_EQ(text(screen().vPrecio), "87.75");
    EXPECT_TRUE(window->tImagen().isEnabled()) << "the idle countdown runs again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.empty(); }, 2000));
    EXPECT_EQ(answered.back().code, "B200");
    EXPECT_TRUE(answered.back().byName);
    // Choosing a result closes the search and reports it once, with the text as typed, the number
    // of results at that moment and the id chosen.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].typed, "CAF MOL");
    EXPECT_EQ(searches[0].results, 1);
    EXPECT_EQ(searches[0].chosenId, 200);
}

// Both keyboards write into the same text. Digits typed one by one stay a search and are not taken
// for a scan, so nothing is looked up.
TEST_F(SearchScreenTest, ShortKeysEraseAndThePhysicalKeyboardTypeIntoIt) {
    startSearching();
    touch(screen().bBuscar);
    type(QStringLiteral("4016"));
    EXPECT_EQ(search().typed(), "4016");
    EXPECT_EQ(rowNames(), QStringList{"Manzana roja"});
    // Leaves 401, which merely starts the key 4016, so the row goes.
    touch(search().keyboard().key(QStringLiteral("Borrar")));
    EXPECT_TRUE(rowNames().isEmpty());
    // Three backspaces clear the 401 that is left before the new word is typed.
    type(QString::fromUtf8("\b\b\bjab\xc3\xb3n"));
    EXPECT_EQ(search().typed(), QString::fromUtf8("jab\xc3\xb3n"));
    EXPECT_EQ(rowNames(), QStringList{QString::fromUtf8("Jabón de tocador")});
    EXPECT_TRUE(fake.looked.isEmpty()) << "typing prices nothing until it pauses";
}

// Two scans with the search open: conf is swallowed, with no dialog, no text and no lookup, and
// the search stays open. A real code closes it and shows the article.
TEST_F(SearchScreenTest, AScannersCodeIsPricedAsAScanButConfOpensNothing) {
    startSearching();
    touch(screen().bBuscar);
    scan(QStringLiteral("conf"));
    EXPECT_TRUE(search().isOpen());
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(search().typed(), "");
    EXPECT_TRUE(fake.looked.isEmpty());

    scan(QStringLiteral("A100"));
    EXPECT_FALSE(search().isOpen());
    EXPECT_EQ(fake.looked, QStringList{"A100"});
    EXPECT_EQ(text(screen().vArt), QString::fromUtf8("Café de olla"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.empty(); }, 2000));
    EXPECT_FALSE(answered.back().byName);
    EXPECT_TRUE(searches.empty()) << "a scan is no search";
}

// Each way of leaving without a choice must close the screen, report one search with chosenId 0,
// and let the slideshow's timer run again.
TEST_F(SearchScreenTest, IdleTimeCloseAndTheSlideshowEndItAsGivenUp) {
    startSearching();
    const struct {
        const char* name;
        std::function<void()> end;
    } ways[] = {
        {"idle", [&] { search().idleTimer().setInterval(1); }},
        {"close_key", [&] { touch(search().keyboard().key(QStringLiteral("Cerrar"))); }},
        {"slideshow", [&] { window->tImagenTimer(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Emptied at each turn, so that the count of one below belongs to this way of ending.
        searches.clear();
        touch(screen().bBuscar);
        ASSERT_TRUE(search().isOpen());
        EXPECT_TRUE(search().idleTimer().isActive());
        EXPECT_EQ(search().idleTimer().interval(), 30000);
        type(QStringLiteral("zz"));
        way.end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !search().isOpen(); }, 2000));
        // Puts back what the idle case shortened; otherwise the next turn would fail its check for
        // 30000.
        search().idleTimer().setInterval(SearchScreen::IdleMs);
        ASSERT_EQ(searches.size(), 1u);
        EXPECT_EQ(searches[0].typed, "zz");
        EXPECT_EQ(searches[0].results, 0);
        EXPECT_EQ(searches[0].chosenId, 0);
        EXPECT_TRUE(window->tImagen().isEnabled());
    }
    EXPECT_TRUE(fake.looked.isEmpty());
}

// The button is still visible here, so it is the state read at the touch that keeps the search
// shut.
TEST_F(SearchScreenTest, TheButtonDoesNothingWhileTheSearchIsOff) {
    startSearching();
    window->state().Buscar = false;
    touch(screen().bBuscar);
    EXPECT_FALSE(search().isOpen());
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores, as 1366x768 is.
struct Size {
    const char* name;
    int width, height;
};

class SearchScreenSizes : public SearchScreenTest, public ::testing::WithParamInterface<Size> {};

// 9 mm at the density of a 15" screen of 1366 x 768.
constexpr int FingerPixels = 36;

// Checks the result screen first, then opens the search over it, because the button has to be
// touched in the place the new size gave it.
TEST_P(SearchScreenSizes, KeysFitAFingerAndTheButtonStandsClearOfTheResult) {
    startSearching();
    const Size& size = GetParam();
    window->setGeometry(0, 0, size.width, size.height);
    // The new size may take effect late, and geometry read before that would belong to the old
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == size.width; }, 2000));
    const KioskScreen& s = screen();
    const QRect client = window->rect();
    EXPECT_TRUE(client.contains(s.bBuscar->geometry()));
    EXPECT_GE(s.bBuscar->height(), FingerPixels);
    for (QWidget* other :
         std::initializer_list<QWidget*>{s.vArt, s.vPrecio, s.vUnidad, s.vOferta, s.vDescuento,
                                         s.vAcumulados, s.vTotal, s.vFoto, s.bCerrar})
        EXPECT_FALSE(s.bBuscar->geometry().intersects(other->geometry()))
            << other->objectName().toStdString();

    touch(s.bBuscar);
    ASSERT_TRUE(search().isOpen());
    EXPECT_EQ(search().geometry(), client);
    EXPECT_GE(search().rowsThatFit(), 4);
    // The keyboard's place is measured in the search screen, which covers the window from its
    // corner, so it can be compared with client. The keys' places are measured within the
    // keyboard, hence the rectangle starting at zero for them.
    const QRect keyboard = search().keyboard().geometry();
    for (QPushButton* key : search().keyboard().keys()) {
        SCOPED_TRACE(key->text().toStdString());
        EXPECT_GE(key->width(), FingerPixels);
        EXPECT_GE(key->height(), FingerPixels);
        EXPECT_TRUE(QRect(QPoint(), keyboard.size()).contains(key->geometry()));
    }
    EXPECT_TRUE(client.contains(keyboard));
    // Two of the four names match, so the loop below has rows to measure.
    touchKeys(QStringLiteral("CAFE"));
    for (search::ResultRow* row : search().shownRows())
        EXPECT_FALSE(row->geometry().intersects(keyboard));
}

// One run for each size, upright and wide, with the size as the name shown when it fails.
INSTANTIATE_TEST_SUITE_P(Screens, SearchScreenSizes,
                         ::testing::Values(Size{"1920x1080", 1920, 1080},
                                           Size{"1366x768", 1366, 768}, Size{"1280x800", 1280, 800},
                                           Size{"1024x768", 1024, 768},
                                           Size{"1080x1920", 1080, 1920},
                                           // 1920 x 1080 at a device-pixel ratio of 1.5.
                                           Size{"1280x720", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lz::test
