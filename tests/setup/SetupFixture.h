#pragma once

#include "tests/kiosk/KioskFixture.h"

#include "fixture/Fixture.h"
#include "kiosk/OperatorGate.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "setup/LookupBox.h"
#include "setup/TfConecta.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>

namespace lz::test {

// The setup dialog over a real kiosk window (not shown), with discovery, the
// pickers and the shell answered here, and the settings file in a temporary
// folder.
class SetupTest : public KioskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ArchivoConfig = folder.filePath("LumbrazetalConfig.ini");
        create();
        EmpresaActual = QStringLiteral("sin cambiar");
        // A first run until settings() writes a file; no wait left by an earlier test.
        forgetStartingSettings();
        rememberStartingSettings();
        operatorThrottle() = SecretThrottle();
    }
    void TearDown() override {
        dialog.reset();
        ArchivoConfig.clear();
        forgetStartingSettings();
    }

    // One connection named "Local" with the given base, unless connections are set.
    void offer(const QString& base) {
        found.connections = {{QStringLiteral("Local"), TConn{base}}};
    }

    // The settings file: the [Lumbrazetal] keys given, user name and password in
    // clear. Saved on the first connection offered unless more names a DBM.
    void settings(const QString& user, const QString& password, const QString& more = {}) {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Before more, which may open sections of its own.
        QString saved;
        if (!more.contains("DBM=") && !found.connections.empty())
            saved = "DBM=" + metadataDatabasePath(found.connections.front().conn.DB) + "\r\n";
        f.write(("[Lumbrazetal]\r\nUsuario=" + encodeBase64(user) +
                 "\r\npassw=" + encodeBase64(password) + "\r\n" + saved + more)
                    .toUtf8());
        f.close();
        // The kiosk starts with these settings.
        rememberStartingSettings();
    }

    SetupServices services() {
        SetupServices s;
        s.discover = [this] { return found; };
        s.chooseFolder = [this](QWidget*, const QString& title, const QString& start) {
            asked << "folder:" + title + ":" + start;
            return pick;
        };
        s.chooseFile = [this](QWidget*, const QString& start) {
            asked << "file:" + start;
            return pick;
        };
        s.chooseColour = [this](QWidget*, const QColor& start) -> std::optional<QColor> {
            asked << "colour:" + start.name();
            return colourPick;
        };
        s.openAddress = [this](const QString& address) { asked << "open:" + address; };
        s.chooseReportPeriod = [this](QWidget*, QDate from, QDate to, QDate) {
            asked << "period:" + from.toString(Qt::ISODate) + ":" + to.toString(Qt::ISODate);
            if (periodCancelled)
                return std::optional<std::pair<QDate, QDate>>();
            return periodPick ? periodPick : std::optional{std::pair{from, to}};
        };
        s.journalFolder = [this] { return std::filesystem::path(journalFolder.toStdU16String()); };
        return s;
    }

    // Makes the dialog, shows it and runs its opening steps.
    TfConecta& open() {
        dialog = std::make_unique<TfConecta>(*window, services());
        dialog->show();
        dialog->FormShow();
        return *dialog;
    }

    // The operator types the password and presses "&Conectar".
    static void signIn(TfConecta& d, const QString& password) {
        d.configurationPage->vPass->setText(password);
        QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    }
    // Opens the dialog and signs in as its operator would (typing the user
    // name too where one is given: a first run has none stored).
    TfConecta& openSignedIn(const QString& password, const QString& user = {}) {
        TfConecta& d = open();
        if (!user.isEmpty())
            d.configurationPage->vUsuario->setText(user);
        signIn(d, password);
        return d;
    }

    // The company database the dialog browses on.
    db::Connection& company() { return dialog->configurationPage->companyDatabase().fbDatabase; }
    bool told(const QString& text) const { return boxTexts().contains(text); }

    QTemporaryDir folder;
    DiscoveryResult found;
    std::optional<QString> pick;
    std::optional<QColor> colourPick;
    // The report's days the operator picks; those proposed when empty.
    std::optional<std::pair<QDate, QDate>> periodPick;
    bool periodCancelled = false;
    QStringList asked;
    // Where the report button reads the journal and writes its page.
    QString journalFolder = folder.path();
    std::unique_ptr<TfConecta> dialog;
};

} // namespace lz::test
