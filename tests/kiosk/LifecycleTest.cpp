/*
 * Checks the kiosk window's life from construction to exit: its designed look, the start sequence,
 * the pause after a failed load, and the ways out. Most tests call create() or start(), then read
 * the order of recorded outside calls in fake.calls and the recorded messages in boxes. Timers are
 * fired by hand and the throttle's clock is a local variable, so these steps need no real waiting.
 * ArchivoConfig and the operator throttle are reached outside the window object, so a test that
 * sets a path or a clock must think of what runs after it.
 */
#include "tests/kiosk/KioskFixture.h"
#include "tests/kiosk/StartSequenceFixture.h"

#include <cstdlib>

#include "kiosk/OperatorGate.h"
#include "platform/Error.h"
#include "screen/Application.h"
#include "settings/ArchivoConfig.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace lz::test {
namespace {

using LifecycleTest = KioskTest;

// Only create() runs here, so the values are those from before any settings load. A change to the
// design has to be repeated in these tables.
TEST_F(LifecycleTest, TheWindowIsBuiltAsDesigned) {
    TfMain& w = create();
    EXPECT_EQ(QStringLiteral("Lumbrazetal de precios"), w.windowTitle());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(QSize(761, 536), w.size());
    EXPECT_EQ(QColor(Qt::white), w.palette().color(QPalette::Window));
    EXPECT_EQ(11, w.font().pixelSize());

    // The rows stand in the order inOrder() gives the labels, because the loop below matches them
    // by position and not by name.
    const struct {
        const char* name;
        QRect bounds;
        const char* family;
        int pixels;
        const char* text;
        int shadow;
        bool visible;
    } labels[] = {
        {"vArt", {48, 93, 569, 92}, "Arial", 37, "Descripción", 2, true},
        {"vPrecio", {278, 303, 205, 113}, "Arial", 96, "0.00", 2, true},
        {"vUnidad", {318, 467, 126, 42}, "Arial", 35, "Unidad", 2, true},
        {"vClave", {10, 18, 3, 13}, "Tahoma", 11, "", 0, false},
        {"vOferta", {277, 252, 207, 45}, "Arial", 37, "* OFERTA *", 2, false},
        {"lbQuelvara",
         {310, 17, 141, 15},
         "Arial Rounded MT Bold",
         13,
         "www.lumbrazetal.example",
         0,
         true},
        {"vDescuento", {310, 416, 156, 35}, "Arial", 29, "Descuento", 2, true},
        {"vTotal", {640, 66, 100, 42}, "Arial", 35, "Suma", 0, true},
        {"vAcumulados", {649, 18, 91, 40}, "Arial", 35, "Suma", 0, true},
        {"bCerrar", {368, 0, 100, 100}, "Tahoma", 11, "", 0, true},
    };
    const QList<QWidget*> elements = w.elements().inOrder();
    ASSERT_EQ(15, elements.size());
    for (QWidget* e : elements)
        EXPECT_EQ(&w, e->parentWidget());
    // The first two of the 15 elements and the last three are not in the table: row 0, vArt, is
    // element 2, and row 9, bCerrar, is element 11. A new element placed among them shifts this
    // offset.
    for (int i = 0; i < 10; ++i) {
        const auto& l = labels[i];
        SCOPED_TRACE(l.name);
        auto* label = qobject_cast<ShadowLabel*>(elements[i + 2]);
        ASSERT_NE(nullptr, label);
        if (label == w.elements().lbQuelvara) {
            // Widened about its designed centre to its text, in whatever face stands in.
            const QRect r = label->geometry();
            // Halving whole numbers can move a centre by one pixel, hence the tolerance. The
            // designed centre is 310 + 141 / 2 = 380.
            EXPECT_LE(std::abs(r.x() + r.width() / 2 - (l.bounds.x() + l.bounds.width() / 2)), 1);
            EXPECT_EQ(l.bounds.y(), r.y());
            EXPECT_EQ(l.bounds.height(), r.height());
            EXPECT_GE(r.width(), l.bounds.width());
            EXPECT_TRUE(label->rect().contains(label->inkRect()));
        } else {
            EXPECT_EQ(l.bounds, label->geometry());
        }
        // family() gives the name that was asked for, not the face found for it, so this holds on
        // a machine without these fonts.
        EXPECT_EQ(QString::fromLatin1(l.family), label->font().family());
        EXPECT_EQ(l.pixels, label->font().pixelSize());
        EXPECT_EQ(QString::fromUtf8(l.text), label->text());
        EXPECT_EQ(l.shadow, label->shadowSize());
        EXPECT_TRUE(label->transparent());
        // isHidden() reports the element's own setting, while isVisible() would also be false for
        // every child of a window that is not on screen.
        EXPECT_EQ(l.visible, !label->isHidden());
    }
    EXPECT_EQ(QColor(Qt::red), w.elements().vOferta->textColor());
    EXPECT_TRUE(w.elements().vAcumulados->alignment() & Qt::AlignRight);
    EXPECT_TRUE(w.elements().vTotal->alignment() & Qt::AlignRight);
    EXPECT_TRUE(w.elements().vArt->wordWrap());
    // The bottom-right corner of the designed window: 761 - 33 = 728 and 536 - 33 = 503.
    EXPECT_EQ(QRect(728, 503, 33, 33), w.elements().bSavePos->geometry());
    EXPECT_TRUE(w.elements().bSavePos->isHidden());
    EXPECT_EQ(Qt::NoFocus, w.elements().bSavePos->focusPolicy());
    EXPECT_EQ(QRect(0, 0, 761, 536), w.elements().Imagen->geometry());
    EXPECT_TRUE(w.elements().Imagen->stretch() && w.elements().Imagen->proportional());
    EXPECT_FALSE(w.elements().ImagenFdo->stretch());
    // The background picture lets mouse events through, which also makes childAt() pass over it.
    EXPECT_TRUE(w.elements().ImagenFdo->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The slideshow picture lies in front of every other element.
    EXPECT_EQ(w.elements().Imagen, w.childAt(400, 300));

    // The rows hold references to the window's own timers, so the loop reads their present state.
    // Of the four, only tBackground runs from construction; tEntrada and tImagen are switched on
    // during the start, before the settings load.
    const struct {
        const char* name;
        WindowTimer& timer;
        int interval;
        bool enabled;
    } timers[] = {{"tEntrada", w.tEntrada(), 250, false}, // it ticks while paused: coarse
                  {"tImagen", w.tImagen(), 1000, false},
                  {"tBackground", w.tBackground(), 5000, true},
                  {"tCuenta", w.tCuenta(), 5000, false}};
    for (const auto& t : timers) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.interval, t.timer.interval());
        EXPECT_EQ(t.enabled, t.timer.isEnabled());
    }
    const KioskState& s = w.state();
    EXPECT_TRUE(s.PrimeraVez);
    EXPECT_FALSE(s.Configurado);
    EXPECT_FALSE(s.VerificaForeground);
    EXPECT_EQ(6000, s.TiempoProtector);
    EXPECT_EQ(0, s.ErrorDB);
    EXPECT_FALSE(w.display().MostrarDescr);
    // Construction may read the placement but must not load settings or touch the database; those
    // calls belong to the start sequence.
    EXPECT_EQ(QStringList{"ReadControlPlacement"}, fake.calls);
}

TEST_F(LifecycleTest, TheStartSequenceLoadsChecksInstallsThenRunsAndMaximises) {
    TfMain& w = create();
    const QPoint centredAt = w.geometry().center();
    // The hook runs in the middle of the settings load. Both timers already run by then, and
    // VerificaForeground is still false, which keeps their ticks without effect until the sequence
    // is through.
    fake.loadHook = [&] {
        EXPECT_TRUE(w.tEntrada().isEnabled());
        EXPECT_TRUE(w.tImagen().isEnabled());
        EXPECT_FALSE(w.state().VerificaForeground);
    };
    start();
    EXPECT_EQ(QStringList({"ReadControlPlacement", "showSplash", "CargaConfig",
                           "CheckMicrosipVersion", "InstallDiscountProcedure"}),
              fake.calls);
    EXPECT_TRUE(w.state().VerificaForeground);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The exit zone comes in front of the slideshow picture, in the top-right corner.
    EXPECT_EQ(w.elements().bCerrar, w.childAt(700, 50));
    EXPECT_EQ(w.elements().ImagenFdo->geometry().center(), w.rect().center());
    EXPECT_EQ(centredAt, w.geometry().center());

    // The start leaves the window at its designed size. The first tick of tEntrada while running
    // makes it cover the whole screen and switches the timer off, so it happens once.
    w.tEntrada().fire();
    EXPECT_FALSE(w.tEntrada().isEnabled());
    const QRect full = w.screen()->geometry();
    EXPECT_EQ(full, w.geometry());
    // Elements that fill or hug the edges follow the new size.
    EXPECT_EQ(QRect(QPoint(0, 0), full.size()), w.elements().Imagen->geometry());
    EXPECT_EQ(QPoint(full.width() - 100, 0), w.elements().bCerrar->pos());
    EXPECT_EQ(QPoint(full.width() - 33, full.height() - 33), w.elements().bSavePos->pos());

    // A later activation starts nothing again.
    fake.calls.clear();
    // Activation is tried both ways, by the direct call and by the event Qt sends, since either
    // could set off the sequence a second time.
    w.FormActivate();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_TRUE(fake.calls.isEmpty());
}

// A failed load ends the sequence: the editor opens once, the program is asked to end, and neither
// the version check nor the procedure's installation is reached.
TEST_F(LifecycleTest, WhenTheSettingsDoNotLoadTheEditorOpensAndNothingElseRuns) {
    fake.loadOk = false;
    fake.attached = false;
    start();
    EXPECT_EQ(QStringList({"ReadControlPlacement", "showSplash", "CargaConfig", "terminate"}),
              fake.calls);
    EXPECT_EQ(1, dialog.shown);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(QSize(761, 536), window->size());
}

// Unlike a failed load, a failed version check does not stop the sequence: the procedure is still
// installed after it and the kiosk ends up running.
TEST_F(LifecycleTest, AnIncompatibleMicrosipOpensTheEditorAndStartUpGoesOn) {
    fake.versionOk = false;
    start();
    EXPECT_EQ(QStringList({"ReadControlPlacement", "showSplash", "CargaConfig",
                           "CheckMicrosipVersion", "InstallDiscountProcedure"}),
              fake.calls);
    EXPECT_EQ(1, dialog.shown);
    EXPECT_TRUE(window->state().VerificaForeground);
}

TEST_F(LifecycleTest, AnErrorInTheLoadIsShownAndLeavesTheKioskPaused) {
    fake.loadHook = [] { throw Error("\"azulado\" no es un color válido"); };
    start();
    // The error's text reaches the box unchanged, accents and quotation marks included.
    EXPECT_EQ(QStringList{"\"azulado\" no es un color válido"}, boxTexts());
    EXPECT_EQ(0x1010u, boxes.boxes()[0].flags);
    EXPECT_FALSE(fake.calls.contains("CheckMicrosipVersion"));
    EXPECT_FALSE(window->state().VerificaForeground);
    // Paused: the maximise, the keeper and the slideshow stand still.
    window->tEntrada().fire();
    // Still enabled after a tick while paused: the maximise is put off, not lost. When the kiosk
    // runs, the same tick switches the timer off.
    EXPECT_TRUE(window->tEntrada().isEnabled());
    EXPECT_EQ(QSize(761, 536), window->size());
    window->tImagen().fire();
    EXPECT_TRUE(window->elements().lbQuelvara->isVisibleTo(window.get()));
    // A first change due after a few milliseconds (SegsEntre=3) ticks coarsely while paused.
    window->tImagen().setInterval(3);
    window->tImagen().fire();
    // Without this lower limit a paused kiosk would go on waking every 3 ms for nothing.
    EXPECT_GE(window->tImagen().interval(), TfMain::PausedImagenMs);
    EXPECT_TRUE(window->elements().lbQuelvara->isVisibleTo(window.get()));
}

TEST_F(LifecycleTest, TheExitZoneAsksAndClosesOnlyOnYes) {
    start();
    // The zone is 100 by 100 in the top-right corner, so at the designed width it covers x from
    // 661 to 760 and y from 0 to 99. These points hold only until tEntrada's tick maximises the
    // window.
    const QPoint corner(761 - 10, 10);
    // The click goes to whichever element lies in front at that point, so an element covering the
    // zone would make the test fail.
    auto clickAt = [&](QPoint p) {
        QWidget* target = window->childAt(p);
        ASSERT_NE(nullptr, target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), p));
    };
    // Just outside on each side: x = 651 is left of 661, and y = 110 is below 99.
    clickAt(QPoint(761 - 110, 10));
    clickAt(QPoint(761 - 10, 110));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    fake.calls.clear();
    clickAt(corner);
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QStringLiteral("¿Desea salir del sistema?"), boxes.boxes()[0].text);
    EXPECT_EQ(QStringLiteral("Salir"), boxes.boxes()[0].title);
    EXPECT_EQ(0x1124u, boxes.boxes()[0].flags);
    // The double answers No, the box's default.
    EXPECT_TRUE(window->isVisible());
    // After a No the kiosk is running as before, not left paused by the question.
    EXPECT_TRUE(window->state().VerificaForeground);
    EXPECT_TRUE(fake.calls.isEmpty());

    boxes.queueAnswer(mb::IdYes);
    clickAt(corner);
    EXPECT_FALSE(window->isVisible());
    // The window closes the normal way; it was never laid out for a screen, so
    // there is no arrangement of its elements to keep.
    EXPECT_EQ(QStringList({"closeConnections"}), fake.calls);
}

// On a kiosk that has settings, anyone can touch the corner: only the stored
// password, typed again, ends it, and nothing typed never does.
TEST_F(LifecycleTest, TheExitZoneOfAKioskSetUpAsksForTheStoredPassword) {
    QTemporaryDir settingsDir;
    ArchivoConfig = settingsDir.filePath("LumbrazetalConfig.ini");
    // Clears the global path also when an ASSERT leaves the test early; otherwise later tests
    // would find a path into a deleted directory.
    struct Reset {
        ~Reset() { ArchivoConfig.clear(); }
    } reset;
    // The near misses show that the comparison is exact: an n for an ñ fails, and so does one
    // space too many at the end.
    const struct {
        const char* what;
        QByteArray stored;            // passw as the file keeps it, in clear
        std::optional<QString> typed; // nothing: Esc, or 30 s without a key
        bool ends;
    } cases[] = {
        {"Esc or left alone", "clave ñ", std::nullopt, false},
        {"a wrong password", "clave ñ", QStringLiteral("clave n"), false},
        {"a longer one", "clave ñ", QStringLiteral("clave ñ "), false},
        {"nothing typed, nothing stored", "", QString(), false},
        {"the stored password", "clave ñ", QStringLiteral("clave ñ"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The password is stored as the Base64 of its UTF-8 bytes, so the ñ has to survive both
        // encodings to match what is typed.
        f.write("[Lumbrazetal]\r\nUsuario=U1lTREJB\r\npassw=" +
                QByteArray::fromStdString(c.stored.toStdString()).toBase64() + "\r\n");
        f.close();
        start();
        // Clears what the start itself recorded, so that the counts below belong to the exit
        // attempt alone.
        boxes.clear();
        fake.calls.clear();
        boxes.queueSecret(c.typed);
        window->bCerrarClick();
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_EQ(QStringLiteral("Salir"), boxes.boxes()[0].title);
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("contraseña")));
        // A hidden window and closed connections must come together: a refused try changes
        // neither.
        EXPECT_EQ(c.ends, !window->isVisible());
        EXPECT_EQ(c.ends, fake.calls.contains("closeConnections"));
        // The next case needs a new window, started after its own settings file has been written.
        window.reset();
    }
}

// Guessing at the corner or the sign-in gets slower and slower: two typing
// mistakes are free, then each try waits longer, and a right one starts over.
TEST(SecretThrottle, WaitsLongerAfterEachWrongTryFromTheThird) {
    std::chrono::milliseconds now{1'000'000};
    SecretThrottle t([&now] { return now; });
    const struct {
        const char* what;
        int failuresBefore;
        std::optional<int> wait;
    } cases[] = {
        {"first mistake", 1, std::nullopt},
        {"second mistake", 2, std::nullopt},
        {"third", 3, 5},
        {"fourth", 4, 30},
        {"fifth", 5, 300},
        {"and so on", 9, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the count back to zero, so failuresBefore is the exact number of mistakes in a row
        // although the cases share one throttle.
        t.succeeded();
        for (int i = 0; i < c.failuresBefore; ++i)
            t.failed();
        EXPECT_EQ(c.wait, t.secondsToWait());
        if (!c.wait)
            continue;
        // One millisecond before the end, 4999 ms into a wait of 5 s, the rest is rounded up to 1
        // and not down to 0. At exactly 5000 ms the wait is over, told by no value instead of a
        // zero.
        now += std::chrono::seconds(*c.wait) - std::chrono::milliseconds(1);
        EXPECT_EQ(1, t.secondsToWait());
        now += std::chrono::milliseconds(1);
        EXPECT_EQ(std::nullopt, t.secondsToWait());
    }
    // The last case left nine mistakes, so without the reset one more would mean a wait of 300 s.
    t.succeeded();
    t.failed();
    EXPECT_EQ(std::nullopt, t.secondsToWait()) << "a right one starts the count over";
}

// A kiosk set up: wrong passwords at the corner are logged without what was
// typed and make the next try wait; the settings it started with keep the
// lock also once the file is gone.
TEST_F(LifecycleTest, TheExitZoneWaitsAfterGuessesAndKeepsTheSettingsItStartedWith) {
    QTemporaryDir settingsDir;
    ArchivoConfig = settingsDir.filePath("LumbrazetalConfig.ini");
    struct Reset {
        ~Reset() { ArchivoConfig.clear(); }
    } reset;
    QFile f(ArchivoConfig);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Lumbrazetal]\r\nUsuario=U1lTREJB\r\npassw=" + QByteArray("clave").toBase64() +
            "\r\n");
    f.close();
    start();
    // Without settings the corner would ask the plain question and the rest of the test would
    // prove nothing about the password.
    ASSERT_TRUE(hasSettings());
    std::chrono::milliseconds now{0};
    // The clock stands still unless the test moves it, so the time the clicks take cannot use up
    // any of the wait.
    operatorThrottle().setClock([&now] { return now; });
    LogCapture log;
    // Removed by a local account while it runs: still no plain question.
    ASSERT_TRUE(QFile::remove(ArchivoConfig));
    // The guesses share the word "adivinado", so one search of the log finds any of them. The
    // third one starts the 5 s wait.
    for (const char* guess : {"uno-adivinado", "dos-adivinado", "tres-adivinado"}) {
        boxes.queueSecret(QString::fromLatin1(guess));
        window->bCerrarClick();
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(log.all().contains("adivinado")) << log.all().toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("contraseña equivocada (3 seguidas)")))
        << log.all().toStdString();
    boxes.clear();
    // The right password is ready, but during the wait the box only tells the time left and does
    // not take it.
    boxes.queueSecret(QStringLiteral("clave"));
    window->bCerrarClick();
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Espere 5 segundos")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    now += std::chrono::seconds(5);
    boxes.clear();
    // No password is queued again: clear() drops the recorded boxes, and the answer left over from
    // the refused click is used here.
    window->bCerrarClick();
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("contraseña")));
    EXPECT_FALSE(window->isVisible()) << "the password it started with";
}

// The window's own close (Alt+F4, a close message) is one more way out: it
// asks as the corner does. The program's own end closes without asking.
TEST_F(LifecycleTest, TheWindowsOwnCloseAsksAsTheCornerDoes) {
    start();
    window->close();
    // Lets queued events run, as the question need not have come up by the time close() returns.
    QTest::qWait(0);
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QStringLiteral("¿Desea salir del sistema?"), boxes.boxes()[0].text);
    EXPECT_TRUE(window->isVisible()) << "the box's default is No";
    EXPECT_FALSE(fake.calls.contains("closeConnections"));

    boxes.clear();
    boxes.queueAnswer(mb::IdYes);
    window->close();
    QTest::qWait(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(fake.calls.contains("closeConnections"));

    start();
    boxes.clear();
    // Once the program is ending, a question could hold up the end, so the same close() goes
    // through unasked.
    app::terminate();
    window->close();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(window->isVisible());
    // Takes back the request to end, which would otherwise carry over into tests run later in the
    // same process.
    app::cancelTerminate();
}

TEST_F(LifecycleTest, RestartHandsOverToANewInstance) {
    start();
    window->RestartThisApp();
    EXPECT_EQ(1, fake.calls.count("restart"));
}

TEST_F(LifecycleTest, TheKeeperAndTheCountdownTimerDoTheirOneThing) {
    start();
    // This timer is off after construction, so the test switches it on to show that one tick turns
    // it off again.
    window->tCuenta().setEnabled(true);
    window->tCuenta().fire();
    EXPECT_FALSE(window->tCuenta().isEnabled());
    QWidget other;
    other.show();
    other.activateWindow();
    QTest::qWait(20);
    window->tBackground().fire();
    // The window system activates windows in its own time, so the test waits up to 2 s instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 2000));
}

// Bringing the window forward may click it, which would end a drag the
// operator has under way.
TEST_F(LifecycleTest, TheKeeperLeavesTheWindowAloneWhileALabelIsDragged) {
    start();
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must really be in front first, or the checks below would say nothing about
    // the keeper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 2000));
    // The flag that pressing a movable label sets, set here directly so that no mouse grab is
    // needed.
    window->state().inReposition = true;
    window->tBackground().fire();
    // Gives a wrongly made activation request the chance to take effect before the test checks
    // that nothing changed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.isActiveWindow());
    EXPECT_FALSE(window->isActiveWindow());
}

} // namespace
} // namespace lz::test
