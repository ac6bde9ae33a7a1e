#pragma once

#include "tests/setup/SetupFixture.h"

#include "tests/setup/InstallationTemplate.h"

#include "journal/ScanRecord.h"
#include "platform/Error.h"
#include "pricing/Clock.h"
#include "screen/Maker.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "setup/ColorButton.h"
#include "setup/FaceBox.h"
#include "setup/LookupBox.h"
#include "setup/ReportPeriodDialog.h"
#include "setup/SecondsBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace lz::test {
namespace {

using namespace lz::fixture;

const QString LongList =
    QString::fromUtf8("Lista de precios de mayoreo para la compañía del norte, vigente");
const QString LongCustomer =
    QString::fromUtf8("O'Higgins \"El Güero\" Muñoz y asociados, distribuidora del Bajío");

// An embedded installation with three companies: ABARROTES comes first in
// alphabetical order, TIENDA has long and Spanish names, VACIA no price list.
// The article "7501" costs 10.00 on TIENDA's list 1 and 20.00 on ABARROTES'.
class SetupDialog : public SetupTest {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        base = installationFromTemplate("three-companies", dir->path(), [](const QString& folder) {
            const QString b = createInstallation(folder, {}, {"TIENDA", "ABARROTES", "VACIA"});
            Session tienda(b + "TIENDA.fdb", {});
            tienda.exec("ALTER TABLE PRECIOS_EMPRESA ALTER NOMBRE TYPE VARCHAR(80)");
            tienda.exec("INSERT INTO PRECIOS_EMPRESA VALUES (3, ?)", {LongList});
            tienda.exec("INSERT INTO CLIENTES VALUES (2, ?, NULL)", {LongCustomer});
            tienda.exec("INSERT INTO CLIENTES VALUES (3, ?, NULL)",
                        {QString::fromUtf8("Ñandú Abarrotes")});
            addArticle(tienda, {900, "Arroz", "Kilo", "10.00", {"7501"}, {}});
            Session abarrotes(b + "ABARROTES.fdb", {});
            addArticle(abarrotes, {900, "Arroz", "Kilo", "20.00", {"7501"}, {}});
            Session vacia(b + "VACIA.fdb", {});
            vacia.exec("DELETE FROM PRECIOS_EMPRESA");
        });
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override {
        SetupTest::SetUp();
        offer(base);
    }

    QStringList companies() const {
        QStringList names;
        for (int i = 0; i < dialog->configurationPage->vEmpresas->count(); ++i)
            names << dialog->configurationPage->vEmpresas->itemText(i);
        return names;
    }
    static QStringList names(const LookupList& list) {
        QStringList out;
        for (int i = 0; i < list.rowCount(); ++i)
            out << list.nombre(i);
        return out;
    }
    // The settings editor opens the real dialog, and operate plays the
    // operator once it has signed in (with "x") and listed the companies. False when the edit
    // ended in an error.
    bool edit(const std::function<void(TfConecta&)>& operate) {
        window->services().createSetupDialog = [this,
                                                operate]() -> std::unique_ptr<lz::SetupDialog> {
            auto d = std::make_unique<TfConecta>(*window, services());
            auto* poll = new QTimer(d.get());
            poll->setInterval(0);
            QObject::connect(poll, &QTimer::timeout, d.get(), [poll, d = d.get(), operate] {
                if (!d->isVisible() || d->connecting())
                    return;
                // The operator signs in first, on a kiosk that has settings.
                if (d->locked() && d->configurationPage->vPass->text().isEmpty()) {
                    signIn(*d, "x");
                    return;
                }
                if (d->configurationPage->vEmpresas->count() == 0)
                    return;
                poll->stop();
                operate(*d);
            });
            poll->start();
            return d;
        };
        try {
            window->EditaConfig();
            return true;
        } catch (const Error& e) {
            errors << QString::fromUtf8(e.what());
            return false;
        }
    }
    static void pickCompany(TfConecta& d, const QString& name) {
        const int i = d.configurationPage->vEmpresas->findText(name);
        d.configurationPage->vEmpresas->setCurrentIndex(i);
        emit d.configurationPage->vEmpresas->activated(i);
    }

    QStringList errors;

    // Types text as key events with text, as a keyboard would (non-ASCII too).
    static void typeInto(QWidget* w, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
        }
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString base;
};

} // namespace
} // namespace lz::test
