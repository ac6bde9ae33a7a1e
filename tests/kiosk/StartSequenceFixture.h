/*
 * Starts the whole kiosk window on a temporary database and settings file, so a test can follow a
 * real start from settings load to first scan. The database is built once per suite and shared,
 * while the settings folder, message boxes and recorded calls are new for each test. A test writes
 * its settings first, then calls start(), then reads the window, the boxes and the calls. Restart,
 * termination and the setup dialog go through replaceable hooks, which keep the test process alive
 * and leave a trace to check.
 */
#pragma once

#include "tests/kiosk/FakeSetupDialog.h"
#include "tests/kiosk/KioskFixture.h"

#include "fixture/Fixture.h"
#include "screen/Application.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace lz::test {
using namespace lz::fixture;

// What the program logs while it lives.
class LogCapture {
public:
    // Qt takes a plain function as its handler, so the lambda can capture nothing and reaches the
    // lines through a static pointer. That allows one capture at a time.
    LogCapture() {
        s_lines = &m_lines;
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (s_lines)
                    s_lines->append(text);
            });
    }
    // The old handler goes back first, so no later message is sent to lines about to be destroyed.
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    bool has(const QString& text) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const QString& l) { return l.contains(text); });
    }
    QString all() const { return m_lines.join('\n'); }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// The kiosk window with its real settings load, connection manager, version
// check and procedure install, started on a stand-in Microsip installation
// and a settings file in a temporary folder.
class StartSequence : public ::testing::Test {
protected:
    // Creates the installation, through a server when access has a prefix.
    static void createStore(const Access& access = {}) {
        installation = new QTemporaryDir;
        base = createInstallation(installation->path(), access, {"TIENDA"});
        Session s(base + "TIENDA.fdb", access);
        // Price 10 less the policy's 10 percent is 9, and 16 percent on top gives 10.44, the price
        // the tests expect after scanning 750.
        addArticle(s, {1, QString::fromUtf8("Café de olla"), "Bolsa", "10", {"750"}, {"16"}});
        Policy p;
        p.percent = "10";
        p.articleId = 1;
        addPolicy(s, p);
    }
    static void SetUpTestSuite() { createStore(); }
    static void TearDownTestSuite() { delete installation; }

    // The settings file's text; %BASE% stands for the installation folder.
    void writeSettings(QString text) {
        text.replace("%BASE%", base);
        QFile f(folder.filePath("LumbrazetalConfig.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // %BASE% stays in the text until writeSettings replaces it. Keys a test appends fall under
    // [Lumbrazetal] until it adds another section header.
    static QString standardSettings(const QString& prefix = {}, const QString& password = {}) {
        return "[Lumbrazetal]\r\nEmpresa=TIENDA\r\nDB=" + prefix + "%BASE%TIENDA.fdb\r\nDBM=" + prefix +
               "%BASE%System/Metadatos.fdb\r\nUsuario=" + encodeBase64("SYSDBA") +
               "\r\npassw=" + encodeBase64(password) + "\r\nPrecio=Precio de lista\r\nClienteID=1\r\n";
    }

    TfMain& start() {
        // Tests destroy one window and start another, which must not end the application.
        QApplication::setQuitOnLastWindowClosed(false);
        const QString path = folder.filePath("LumbrazetalConfig.ini");
        window = std::make_unique<TfMain>([this, path](TfMain& w, KioskServices& s) {
            w.settingsLoad().setPathResolver([path] { ArchivoConfig = path; });
            s.ReadControlPlacement = [] {};
            s.WriteControlPlacement = [] {};
            s.showSplash = [] {};
            s.createSetupDialog = dialog.factory();
            s.terminate = [this] {
                calls << "terminate";
                app::terminate();
            };
            // Read while the services are set up, so a test sets realRestart before start();
            // startAnother is looked up only when called.
            if (!realRestart)
                s.restart = [this] { calls << "restart"; };
            s.startAnotherInstance = [this] {
                calls << "start another";
                return startAnother();
            };
        });
        // Fixes the decimal point, so prices compare equal whatever the machine's locale.
        window->display().setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->state().PrimeraVez; }, 5000));
        return *window;
    }
    void scan(const QString& code) {
        QTest::keyClicks(window.get(), code);
        QTest::keyClick(window.get(), Qt::Key_Return);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : boxes.boxes())
            texts << b.text;
        return texts;
    }

    SetupDialogScript dialog;
    static inline QTemporaryDir* installation = nullptr;
    static inline QString base;
    // Clears the termination request a test may have raised, which would otherwise carry over into
    // the next one.
    void TearDown() override { app::cancelTerminate(); }

    QTemporaryDir folder;
    RecordingMessageService boxes;
    ScopedMessageService useBoxes{boxes};
    std::unique_ptr<TfMain> window;
    QStringList calls;
    // The window's own restart, handing over to startAnother.
    bool realRestart = false;
    std::function<bool()> startAnother = [] { return true; };
};

} // namespace lz::test
