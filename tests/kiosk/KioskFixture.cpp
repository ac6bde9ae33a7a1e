/*
 * Builds the kiosk window with services replaced by lambdas that note calls in FakeParts and
 * answer from it, and drives it with key events. create wires the services, start shows the window
 * and waits for its start sequence, and startOnCompany does both with the window's own lookup kept
 * and a database attached during the settings load. Tests may change the answers in FakeParts
 * after create, since the lambdas read them at each call, but realDatabase must be set before it.
 */
#include "tests/kiosk/KioskFixture.h"

#include "kiosk/OperatorGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace lz::test {

TfMain& KioskTest::create() {
    QApplication::setQuitOnLastWindowClosed(false);
    // A new kiosk starts with the settings file as it is when first asked,
    // and no wait left by an earlier one's wrong passwords.
    forgetStartingSettings();
    operatorThrottle() = SecretThrottle();
    FakeParts& f = fake;
    // The services hold references to this w, since the window member is not assigned until the
    // constructor has returned. The fixture declares fake before window, so it outlives the window
    // that calls into it.
    window = std::make_unique<TfMain>([this, &f](TfMain& w, KioskServices& s) {
        s.createSetupDialog = dialog.factory();
        s.CargaConfig = [&f, &w] {
            f.calls << QStringLiteral("CargaConfig");
            // The hook runs before loadOk is read, so it can still change the outcome.
            if (f.loadHook)
                f.loadHook();
            if (f.loadOk)
                w.state().Configurado = true;
            return f.loadOk;
        };
        s.CheckMicrosipVersion = [&f] {
            f.calls << QStringLiteral("CheckMicrosipVersion");
            return f.versionOk;
        };
        s.Reconectar = [&f, &w] {
            f.calls << QStringLiteral("Reconectar");
            if (f.realDatabase)
                w.companyDatabase().fbDatabase.open();
            return true;
        };
        if (!f.realDatabase) {
            s.InstallDiscountProcedure = [&f] {
                f.calls << QStringLiteral("InstallDiscountProcedure");
            };
            s.LookupPrice = [&f](const QString& code) {
                // Noted before any answer is chosen, so codes that are not found count too.
                f.looked << code;
                if (f.lookup)
                    return f.lookup(code);
                return f.results.value(code, notFound(code));
            };
            s.closeCompanyDatabase = [&f] { f.calls << QStringLiteral("closeCompanyDatabase"); };
            s.companyDatabaseAttached = [&f] { return f.attached; };
            s.closeConnections = [&f] { f.calls << QStringLiteral("closeConnections"); };
        }
        // The real placement file and preview, the file in the test's own folder.
        w.placement().setPathResolver([this] { return placementFile(); });
        s.ReadControlPlacement = [&f, &w] {
            f.calls << QStringLiteral("ReadControlPlacement");
            w.placement().ReadControlPlacement();
        };
        s.WriteControlPlacement = [&f, &w] {
            f.calls << QStringLiteral("WriteControlPlacement");
            w.placement().WriteControlPlacement();
        };
        s.ShowLayoutPreview = [&f, &w] {
            f.calls << QStringLiteral("ShowLayoutPreview");
            ShowLayoutPreview(w.elements(), w.state());
        };
        s.showSplash = [&f] { f.calls << QStringLiteral("showSplash"); };
        s.terminate = [&f] { f.calls << QStringLiteral("terminate"); };
        s.restart = [&f] { f.calls << QStringLiteral("restart"); };
    });
    window->display().setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return *window;
}

TfMain& KioskTest::start() {
    if (!window)
        create();
    window->show();
    // A start that takes over five seconds fails the test but still returns the window.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->state().PrimeraVez; }, 5000));
    return *window;
}

void KioskTest::startOnCompany(const QString& database, const QStringList& params,
                               const std::function<void(TfMain&)>& adjust) {
    fake.realDatabase = true;
    TfMain& w = create();
    if (adjust)
        adjust(w);
    // database and params are copied because the hook runs later, inside start. It is set after
    // adjust and replaces a loadHook set there.
    fake.loadHook = [&w, database, params] {
        CompanyDatabase& db = w.companyDatabase();
        db.fbDatabase.setDatabaseName(database);
        db.fbDatabase.params() = params;
        db.fbDatabase.open();
        w.pricingContext() = {1, 1, 1};
    };
    start();
    ASSERT_TRUE(w.state().VerificaForeground);
    w.display().resetRunningSum();
}

void KioskTest::type(const QString& text) {
    for (QChar c : text) {
        // Qt's key codes for digits and capital letters equal their ASCII codes, so a becomes
        // 0x41, Key_A. Other characters, such as ñ or a hyphen, go as Key_unknown and are carried
        // by the event's text alone.
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode()
                                                                  : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window.get(), &press);
        EXPECT_TRUE(press.isAccepted());
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window.get(), &release);
    }
}

void KioskTest::enter() {
    QTest::keyClick(window.get(), Qt::Key_Return);
}

std::filesystem::path KioskTest::placementFile() const {
    return std::filesystem::path(
        placementDir.filePath(QStringLiteral("lumbrazetal.ini")).toStdU16String());
}

QStringList KioskTest::boxTexts() const {
    QStringList texts;
    for (const auto& b : boxes.boxes())
        texts << b.text;
    return texts;
}

} // namespace lz::test
