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
        for (int i = 0; i < dialog->vEmpresas->count(); ++i)
            names << dialog->vEmpresas->itemText(i);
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
                if (d->locked() && d->vPass->text().isEmpty()) {
                    signIn(*d, "x");
                    return;
                }
                if (d->vEmpresas->count() == 0)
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
        const int i = d.vEmpresas->findText(name);
        d.vEmpresas->setCurrentIndex(i);
        emit d.vEmpresas->activated(i);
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

TEST_F(SetupDialog, IsTheDesignedWindowWithEveryChoiceAtItsFirstValue) {
    TfConecta& d = open();
    EXPECT_EQ("Quelvara Punto de Venta", d.windowTitle());
    EXPECT_EQ(QSize(410, 548), d.size());
    EXPECT_EQ(QSize(410, 548), d.minimumSize());
    EXPECT_EQ(QSize(410, 548), d.maximumSize());
    EXPECT_EQ(Qt::white, d.palette().color(QPalette::Window));
    EXPECT_EQ("Tahoma", d.font().family());
    EXPECT_EQ(QSize(140, 92), d.Image1->size());
    ASSERT_EQ(5, d.PageControl->count());
    EXPECT_EQ(QString::fromUtf8("Configuración"), d.PageControl->tabText(0));
    EXPECT_EQ(QString::fromUtf8("Diseño"), d.PageControl->tabText(1));
    EXPECT_EQ(QString::fromUtf8("Básculas"), d.PageControl->tabText(2));
    EXPECT_EQ(QString::fromUtf8("Fotos"), d.PageControl->tabText(3));
    EXPECT_EQ(QString::fromUtf8("Voz"), d.PageControl->tabText(4));
    EXPECT_EQ("&Guardar", d.bSave->text());
    EXPECT_EQ("Ca&ncelar", d.bCancel->text());
    EXPECT_EQ("&Conectar", d.bConecta->text());
    EXPECT_EQ(31, d.vUsuario->maxLength());
    EXPECT_EQ(31, d.vPass->maxLength());
    EXPECT_EQ(QLineEdit::Password, d.vPass->echoMode());
    EXPECT_EQ(12, d.vEmpresas->maxVisibleItems());
    EXPECT_EQ(" < Seleccione una lista de precios >", d.vPrecio->placeholderText());
    EXPECT_EQ(" < Seleccione el cliente eventual >", d.vCliente->placeholderText());
    EXPECT_EQ(d.vConexiones, d.vUsuario->nextInFocusChain());
    // The connection box's own line for typing comes between.
    EXPECT_EQ(d.vConexiones->lineEdit(), d.vConexiones->nextInFocusChain());
    EXPECT_EQ(d.vPass, d.vConexiones->lineEdit()->nextInFocusChain());

    const QStringList sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                               "20", "22", "24", "26", "28", "36", "48", "72"};
    for (const auto* row :
         {&d.designPage->vNombre, &d.designPage->vUnidad, &d.designPage->vPrecioFont,
          &d.designPage->vNormal, &d.designPage->vOferta, &d.designPage->vTotal}) {
        QStringList items;
        for (int i = 0; i < row->size->count(); ++i)
            items << row->size->itemText(i);
        EXPECT_EQ(sizes, items);
        EXPECT_EQ("11", row->size->currentText());
        EXPECT_TRUE(row->size->isEditable());
    }
    EXPECT_FALSE(d.designPage->chSuma->isChecked());
    EXPECT_TRUE(d.designPage->vMostrarDesc->isChecked());
    EXPECT_TRUE(d.designPage->chkPositionRunTime->isChecked());

    // Every label and heading the operator reads.
    QStringList texts;
    for (const QLabel* l : d.findChildren<QLabel*>())
        texts << l->text();
    for (const char* t :
         {"Nombre de usuario:", "Conexión:", "Contraseña:", "Empresa:", "Precio a mostrar:",
          "Cliente eventual:", "Imágenes", "Carpeta:", "Iniciar (seg):", "Cambio (seg):", "Fondo:",
          "Fuentes y color del texto", "Artículo:", "Unidad:", "Precio final:", "Precio normal:",
          "Aviso Oferta:", "Texto de los elementos", "Posición de los elementos"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(2, texts.count(QStringLiteral("Aviso Oferta:")));
}

TEST_F(SetupDialog, OpensSignedOutThenSignsInOnTheTypedPasswordAndTheStoredChoices) {
    settings("SYSDBA", "masterkey",
             "Conexion=local\r\nEmpresa=tienda\r\nPrecioID=2\r\nClienteID=3\r\n");
    // Which database each price list came from, in the order they were read.
    dialog = std::make_unique<TfConecta>(*window, services());
    QStringList readFrom;
    QObject::connect(&dialog->mPrecios, &QAbstractItemModel::rowsInserted, [&] {
        const QString db = company().databaseName();
        if (readFrom.isEmpty() || readFrom.last() != db)
            readFrom << db;
    });
    dialog->show();
    dialog->FormShow();
    TfConecta& d = *dialog;

    // The stored user name, an empty password, and nothing else to use.
    EXPECT_EQ("SYSDBA", d.vUsuario->text());
    EXPECT_EQ(QString(), d.vPass->text());
    EXPECT_EQ(d.vPass, d.focusWidget());
    EXPECT_TRUE(d.locked());
    EXPECT_FALSE(company().connected());
    EXPECT_FALSE(d.connections().fbMetadatos.connected());
    EXPECT_EQ(0, d.vEmpresas->count());
    EXPECT_FALSE(d.bConecta->isEnabled());
    EXPECT_FALSE(d.PageControl->isTabEnabled(1));
    EXPECT_FALSE(d.PageControl->isTabEnabled(2)); // «Básculas»
    EXPECT_FALSE(d.PageControl->isTabEnabled(3)); // «Fotos»
    EXPECT_FALSE(d.bReporte->isEnabled());

    signIn(d, "masterkey");
    EXPECT_FALSE(d.locked());
    EXPECT_TRUE(d.PageControl->isTabEnabled(1));
    EXPECT_TRUE(d.PageControl->isTabEnabled(2));
    EXPECT_TRUE(d.PageControl->isTabEnabled(3));
    EXPECT_TRUE(d.bReporte->isEnabled());
    EXPECT_EQ((QStringList{base + "ABARROTES.fdb", base + "TIENDA.fdb"}), readFrom);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ((QStringList{"ABARROTES", "TIENDA", "VACIA"}), companies());
    EXPECT_TRUE(d.vEmpresas->isEnabled());
    EXPECT_EQ("TIENDA", d.vEmpresas->currentText());
    EXPECT_EQ("TIENDA", EmpresaActual);
    EXPECT_TRUE(company().connected());
    EXPECT_FALSE(d.connections().fbConfig.connected());
    EXPECT_TRUE(d.connections().fbMetadatos.connected());
    EXPECT_TRUE(d.bConecta->isEnabled());
    EXPECT_EQ(d.tabConfiguracion, d.PageControl->currentWidget());

    const ConnectionChoice c = d.connectionChoice();
    EXPECT_EQ("Local", c.conexion);
    EXPECT_EQ("SYSDBA", c.usuario);
    EXPECT_EQ("masterkey", c.passw);
    EXPECT_EQ(base + "TIENDA.fdb", c.db);
    EXPECT_EQ(base + "System/Metadatos.fdb", c.dbm);
    EXPECT_EQ("Mayoreo", c.precio);
    EXPECT_EQ("2", c.precioId);
    EXPECT_EQ(QString::fromUtf8("3"), c.clienteId);
    EXPECT_EQ(QString::fromUtf8("Ñandú Abarrotes"), d.vCliente->currentText());
    // Every attach signs in with the Microsip role.
    EXPECT_EQ((QStringList{"lc_ctype=None", "user_name=SYSDBA", "password=masterkey",
                           "sql_role_name=USUARIO_MICROSIP"}),
              company().params());
}

// "conf" can be scanned by anyone: on a kiosk that has settings the dialog
// offers the sign-in alone, the stored password goes nowhere, and a sign-in
// left alone gives the kiosk back to the customers.
TEST_F(SetupDialog, OnAKioskSetUpEverythingWaitsForTheOperatorsSignIn) {
    settings("SYSDBA", "secreto", "Conexion=Local\r\n");
    window->state().Ran = true;
    TfConecta& d = open();
    ASSERT_TRUE(d.locked());
    QTest::mouseClick(d.Image1, Qt::LeftButton);
    d.bReporteClick();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(QDir(journalFolder).filePath("reporte-consultas.html")));
    // The scanner's Enter on an empty password connects nowhere.
    d.bConectaClick();
    EXPECT_FALSE(d.connections().fbConfig.connected());
    EXPECT_EQ(0, d.vEmpresas->count());

    // A connection typed in gets only what the operator types.
    QString typed = base;
    typed.chop(1);
    d.vConexiones->setEditText(typed);
    signIn(d, "otra");
    ASSERT_TRUE(d.signedIn());
    for (const db::Connection* c :
         {&d.connections().fbConfig, &d.connections().fbMetadatos, &company()}) {
        EXPECT_FALSE(c->params().join('|').contains("secreto"))
            << c->params().join('|').toStdString();
        EXPECT_TRUE(c->params().contains("password=otra")) << c->params().join('|').toStdString();
    }
    EXPECT_TRUE(d.PageControl->isTabEnabled(1));
    EXPECT_FALSE(d.signInIdle().isActive()) << "signed in, the dialog waits for the operator";
    dialog.reset();

    // Left alone: a box still open over it closes, then the dialog.
    TfConecta& alone = open();
    ASSERT_TRUE(alone.signInIdle().isActive());
    EXPECT_EQ(60000, alone.signInIdle().interval());
    QMessageBox box(QMessageBox::Critical, "Error", "sin servicio");
    box.show();
    alone.signInIdle().fire();
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(alone.isVisible());
    EXPECT_EQ(QDialog::Rejected, alone.result());
    EXPECT_FALSE(fake.calls.contains("terminate"));
    dialog.reset();

    // A kiosk that never ran has nothing to price meanwhile: its sign-in waits.
    window->state().Ran = false;
    EXPECT_FALSE(open().signInIdle().isActive());
}

TEST_F(SetupDialog, ListsAreOrderedByNameCutToFiftyAndStartEmpty) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
    TfConecta& d = openSignedIn("x");
    EXPECT_EQ((QStringList{LongList.left(50), "Mayoreo", "Precio de lista"}), names(d.mPrecios));
    // In Spanish order: Ñ between N and O.
    EXPECT_EQ((QStringList{QString::fromUtf8("Ñandú Abarrotes"), LongCustomer.left(50),
                           QString::fromUtf8("Público en general")}),
              names(d.mClientes));
    // Absent PrecioID and ClienteID leave both boxes empty.
    EXPECT_EQ("-1", d.vPrecio->value());
    EXPECT_EQ("-1", d.vCliente->value());
    EXPECT_EQ(QString(), d.vPrecio->currentText());

    d.vPrecio->setCurrentIndex(0);
    d.vCliente->setCurrentIndex(0);
    EXPECT_EQ("3", d.vPrecio->value());
    // Saved as the company names it, so that the next start finds it by that name.
    EXPECT_EQ(LongList, d.connectionChoice().precio);
    EXPECT_EQ("3", d.vCliente->value());
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d.result());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SetupDialog, TheOpeningStopsShortWhereTheStoredChoicesFindNothing) {
    struct Case {
        const char* what;
        std::vector<ConnectionEntry> connections;
        QString user, password, more;
        bool conecta;          // bConecta enabled once the password is typed
        QStringList companies; // listed
        QString attached;      // company database attached, or empty
        int prices;            // rows of mPrecios
        QString told = {};     // part of the one box the sign-in shows, if any
    };
    const std::vector<ConnectionEntry> local = {{"Local", TConn{base}}};
    const Case cases[] = {
        {"no connection discovered", {}, "SYSDBA", "x", "", false, {}, {}, 0},
        {"a stored connection that matches no entry",
         local,
         "SYSDBA",
         "x",
         "Conexion=Servidor\r\n",
         false,
         {},
         {},
         0},
        {"no stored sign-in", local, "", "", "", false, {}, {}, 0},
        {"a user name of blanks", local, "  \r\n ", "x", "", false, {}, {}, 0},
        // Microsip's role is not this user's.
        {"a user without the role", local, "CAJERO", "x", "", true, {}, {}, 0, "no permission"},
        {"a stored company that no longer exists",
         local,
         "SYSDBA",
         "x",
         "Empresa=CERRADA\r\nPrecioID=1\r\n",
         true,
         {"ABARROTES", "TIENDA", "VACIA"},
         "ABARROTES.fdb",
         0},
        {"a company with no price list",
         local,
         "SYSDBA",
         "x",
         "Empresa=VACIA\r\nPrecioID=1\r\nClienteID=1\r\n",
         true,
         {"ABARROTES", "TIENDA", "VACIA"},
         "VACIA.fdb",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        found.connections = c.connections;
        settings(c.user, c.password, c.more);
        window->connections().closeAll();
        boxes.clear();
        TfConecta& d = open();
        d.vPass->setText(c.password);
        EXPECT_EQ(c.conecta, d.bConecta->isEnabled());
        if (d.bConecta->isEnabled())
            QTest::mouseClick(d.bConecta, Qt::LeftButton);
        EXPECT_EQ(c.companies, companies());
        EXPECT_EQ(!c.companies.isEmpty(), d.vEmpresas->isEnabled());
        EXPECT_EQ(!c.attached.isEmpty(), company().connected());
        if (!c.attached.isEmpty()) {
            EXPECT_EQ(base + c.attached, company().databaseName());
        }
        EXPECT_EQ(c.prices, d.mPrecios.rowCount());
        EXPECT_EQ("-1", d.vPrecio->value());
        if (c.told.isEmpty()) {
            EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
        } else {
            ASSERT_EQ(1, boxes.boxes().size());
            EXPECT_TRUE(boxTexts()[0].contains(c.told)) << boxTexts()[0].toStdString();
            EXPECT_FALSE(d.connecting());
        }

        // Reading the companies or not, the configuration database is let go.
        EXPECT_FALSE(d.connections().fbConfig.connected());

        // Guardar tells what is missing first, and the dialog stays open.
        boxes.clear();
        QTest::mouseClick(d.bSave, Qt::LeftButton);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_EQ(c.attached.isEmpty() ? "Debe conectarse a una base de datos."
                                       : "Debe seleccionar una lista de precios",
                  boxes.boxes()[0].text);
        EXPECT_EQ("Aviso del sistema", boxes.boxes()[0].title);
        EXPECT_EQ(0x1040u, boxes.boxes()[0].flags);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(0, d.result());
    }
}

TEST_F(SetupDialog, LeavingWithoutASaveLeavesTheKioskPricingOnTheStoredCompany) {
    const QString stored = "Conexion=Local\r\nEmpresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n";
    settings("SYSDBA", "x", stored);
    startOnCompany(base + "TIENDA.fdb", Access{}.params());
    const auto choose = [](TfConecta& d) {
        pickCompany(d, "ABARROTES");
        d.vPrecio->setValue("1");
        d.vCliente->setValue("1");
    };
    // A refused save shows its box and leaves the dialog up (or shows it
    // again); the operator then cancels.
    const auto cancelOnceRefused = [this](TfConecta& d) {
        auto* poll = new QTimer(&d);
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, &d, [this, poll, d = &d] {
            if (!d->isVisible() || boxes.boxes().isEmpty())
                return;
            poll->stop();
            QTest::mouseClick(d->bCancel, Qt::LeftButton);
        });
        poll->start();
    };
    struct Case {
        const char* what;
        std::function<void(TfConecta&)> leave;
        QString more = {}; // further lines of the settings file
        bool refused = false;
    };
    const Case cases[] = {
        {"Cancelar", [](TfConecta& d) { QTest::mouseClick(d.bCancel, Qt::LeftButton); }},
        {"Esc", [](TfConecta& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the close box", [](TfConecta& d) { d.close(); }},
        {"a write the system refuses",
         [&](TfConecta& d) {
             QFile::remove(ArchivoConfig);
             QDir().mkdir(ArchivoConfig);
             cancelOnceRefused(d);
             QTest::mouseClick(d.bSave, Qt::LeftButton);
         },
         {},
         true},
        {"a seconds text that is no number",
         [&](TfConecta& d) {
             cancelOnceRefused(d);
             QTest::mouseClick(d.bSave, Qt::LeftButton);
         },
         "[Imagenes]\r\nSegsIniciar=ocho\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(ArchivoConfig).removeRecursively();
        settings("SYSDBA", "x", stored + c.more);
        errors.clear();
        boxes.clear();
        const bool ended = edit([&](TfConecta& d) {
            choose(d);
            EXPECT_EQ("ABARROTES", EmpresaActual);
            EXPECT_TRUE(d.companyDatabase().fbDatabase.connected());
            c.leave(d);
        });
        EXPECT_TRUE(ended) << errors.join('|').toStdString();
        EXPECT_EQ(c.refused, !boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_FALSE(fake.calls.contains("restart"));

        EXPECT_EQ(base + "TIENDA.fdb", window->companyDatabase().fbDatabase.databaseName());
        const PricingContext& pricing = window->pricingContext();
        EXPECT_EQ(1, pricing.PrecioID);
        EXPECT_EQ(1, pricing.ClienteID);
        EXPECT_EQ(1, pricing.MonedaID);
        boxes.clear();
        scan("7501");
        EXPECT_EQ("Arroz", text(screen().vArt));
        EXPECT_EQ("10.00", text(screen().vPrecio));
        EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    }
}

TEST_F(SetupDialog, APriceListNamedBeyondFiftyIsFoundAgainAtTheNextStart) {
    settings("SYSDBA", "x", "Conexion=Local\r\nEmpresa=TIENDA\r\n");
    ASSERT_TRUE(edit([](TfConecta& d) {
        d.vPrecio->setValue("3");
        d.vCliente->setValue("1");
        EXPECT_EQ(LongList.left(50), d.vPrecio->currentText());
        QTest::mouseClick(d.bSave, Qt::LeftButton);
    }));
    ASSERT_TRUE(fake.calls.contains("restart"));

    // The next start loads what was saved; the fake dialog would open only
    // when the list or the customer is not found.
    window->services().createSetupDialog = KioskTest::dialog.factory();
    window->settingsLoad().setPathResolver([] {});
    EXPECT_TRUE(window->settingsLoad().CargaConfig());
    EXPECT_EQ(0, KioskTest::dialog.shown);
    EXPECT_EQ(3, window->pricingContext().PrecioID);
    EXPECT_EQ(1, window->pricingContext().ClienteID);
}

TEST_F(SetupDialog, TheConnectButtonNeedsAUserAPasswordAndAConnection) {
    settings("", "");
    TfConecta& d = open();
    struct Case {
        QString user, password;
        int entry;
        bool enabled;
    };
    const Case cases[] = {
        {"SYSDBA", "x", 0, true}, {" SYSDBA ", " ", 0, true}, {"   ", "x", 0, false},
        {"\r\n", "x", 0, false},  {"SYSDBA", "", 0, false},   {"SYSDBA", "x", -1, false},
    };
    for (const Case& c : cases) {
        d.vConexiones->setCurrentIndex(c.entry);
        d.vUsuario->setText(c.user);
        d.vPass->setText(c.password);
        EXPECT_EQ(c.enabled, d.bConecta->isEnabled())
            << "[" << c.user.toStdString() << "] [" << c.password.toStdString() << "] " << c.entry;
    }
}

TEST_F(SetupDialog, AnyChangeToTheSignInDetachesTheCompany) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n");
    found.connections.push_back({"Otra", TConn{base}});
    TfConecta& d = open();
    const std::function<void()> changes[] = {
        [&] { typeInto(d.vPass, "y"); },
        [&] { typeInto(d.vUsuario, "z"); },
        // The operator's pick of a connection, even the same one.
        [&] { emit d.vConexiones->activated(1); },
    };
    for (const auto& change : changes) {
        d.vUsuario->setText("SYSDBA");
        d.vPass->setText("x");
        QTest::mouseClick(d.bConecta, Qt::LeftButton);
        d.vPrecio->setValue("1");
        d.vCliente->setValue("1");
        ASSERT_TRUE(company().connected());
        change();
        EXPECT_FALSE(company().connected());
        // A company picked now is not attached on the sign-in before the change.
        emit d.vEmpresas->activated(0);
        EXPECT_FALSE(company().connected());
        d.vPrecio->setValue("1");
        d.vCliente->setValue("1");
        boxes.clear();
        QTest::mouseClick(d.bSave, Qt::LeftButton);
        EXPECT_EQ(QStringList{"Debe conectarse a una base de datos."}, boxTexts());
        EXPECT_EQ(0, d.result());
    }
    // Once "&Conectar" has signed in with the changed texts, those are saved.
    d.vPass->setText("nueva");
    QTest::mouseClick(d.bConecta, Qt::LeftButton);
    d.vPrecio->setValue("1");
    d.vCliente->setValue("1");
    boxes.clear();
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d.result());
    EXPECT_EQ("nueva", d.connectionChoice().passw);
    // An entry selected from code is no change of the operator's.
    QTest::mouseClick(d.bConecta, Qt::LeftButton);
    d.vConexiones->setCurrentIndex(0);
    EXPECT_TRUE(company().connected());
}

TEST_F(SetupDialog, SignInTextsKeepSpanishLettersQuotesAndThirtyOneCharacters) {
    settings("", "");
    TfConecta& d = open();
    const QString user = QString::fromUtf8(" Peña \"O'Neil\" del Río  Ñuñoa xyz"); // 35 characters
    const QString password = QString::fromUtf8("contraseña'\"ñ  con blancos y más de 31");
    typeInto(d.vUsuario, user);
    typeInto(d.vPass, password);
    EXPECT_EQ(user.left(31), d.vUsuario->text());
    EXPECT_EQ(password.left(31), d.vPass->text());
    QTest::mouseClick(d.bConecta, Qt::LeftButton);
    // As typed for the companies, without blanks for the metadata.
    ConnectionManager& c = d.connections();
    EXPECT_TRUE(c.fbConfig.params().contains("user_name=" + user.left(31)));
    EXPECT_TRUE(c.fbConfig.params().contains("password=" + password.left(31)));
    QString userid = user.left(31);
    userid.remove(' ');
    EXPECT_TRUE(c.fbMetadatos.params().contains("user_name=" + userid));
    EXPECT_EQ(user.left(31), d.connectionChoice().usuario);
    EXPECT_EQ(password.left(31), d.connectionChoice().passw);

    // Microsip's own user with a password of quotes and blanks lists the companies.
    const QString quoted = QStringLiteral("o'Neil \"x\" y");
    d.vUsuario->setText("SYSDBA");
    d.vPass->setText(quoted);
    boxes.clear();
    QTest::mouseClick(d.bConecta, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(3, d.vEmpresas->count());
    EXPECT_TRUE(company().params().contains("password=" + quoted));
}

TEST_F(SetupDialog, EnterMovesThroughTheSignInAndShowsItsTab) {
    settings("", "");
    TfConecta& d = open();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const struct {
        QWidget* from;
        QWidget* to;
    } steps[] = {{d.vUsuario, d.vConexiones}, {d.vConexiones, d.vPass}, {d.vPass, d.bConecta}};
    typeInto(d.vUsuario, "SYSDBA");
    typeInto(d.vPass, "x");
    for (const auto& s : steps) {
        d.PageControl->setCurrentWidget(d.tabDiseno);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(s.from, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(s.to, QApplication::focusWidget());
        EXPECT_EQ(d.tabConfiguracion, d.PageControl->currentWidget());
    }
    EXPECT_EQ("SYSDBA", d.vUsuario->text());
    EXPECT_EQ("x", d.vPass->text());
    // Enter on the focused button connects.
    QTest::keyClick(d.bConecta, Qt::Key_Return);
    EXPECT_EQ(3, d.vEmpresas->count());
}

TEST_F(SetupDialog, SumatoriaEnablesItsRowAndTheDescriptionSwitch) {
    TfConecta& d = open();
    for (bool on : {true, false, true}) {
        d.designPage->chSuma->setChecked(on);
        for (QWidget* w : {static_cast<QWidget*>(d.designPage->vTotal.face),
                           static_cast<QWidget*>(d.designPage->vTotal.size),
                           static_cast<QWidget*>(d.designPage->vTotal.colour),
                           static_cast<QWidget*>(d.designPage->vMostrarDesc)})
            EXPECT_EQ(on, w->isEnabled()) << on;
        EXPECT_TRUE(d.designPage->vMostrarDesc->isChecked());
    }
}

TEST_F(SetupDialog, DesignValuesComeBackExactly) {
    TfConecta& d = open();
    DesignValues v;
    v.imagenes = QString::fromUtf8("C:\\Imágenes\\Año nuevo");
    v.fondo = "/srv/fondo.png";
    v.segsEntre = "08";
    v.segsIniciar = "12";
    v.textoOferta = QString::fromUtf8("¡Oferta! \"precio\" de 'hoy'");
    v.nom = {"Arial", "72", 0x00FF0000, {.bold = true}};
    v.uni = {"Face Not Installed Here", "13x", 0xFF000005, {.italic = true, .underline = true}};
    v.pre = {"DejaVu Sans", "", 0x1FFFFFFF, {.strikeOut = true}};
    v.tot = {"", " 20", 0x20000000, {}};
    v.nor = {"Liberation Serif", "36", 0x000000FF, {true, true, true, true}};
    v.oferta = {"Tahoma", "abc", 0x00123456, {}};
    v.moverElementos = false;
    v.mostrarSuma = true;
    v.mostrarDescr = false;
    v.voz = {true, true, QStringLiteral("VOZ1"), 35, 150, true};
    d.setDesign(v);
    EXPECT_EQ(v, d.design());
    EXPECT_EQ("08", d.designPage->vSegCambio->text());
    // A style is shown on the face box's own text.
    EXPECT_TRUE(d.designPage->vNombre.face->lineEdit()->font().bold());

    v.mostrarSuma = false;
    v.mostrarDescr = true;
    v.moverElementos = true;
    d.setDesign(v);
    EXPECT_EQ(v, d.design());
    EXPECT_FALSE(d.designPage->vTotal.face->isEnabled());

    // The operator's own changes come out as they are.
    d.designPage->vSegCambio->setValue(9);
    d.designPage->vNombre.size->setCurrentIndex(0);
    EXPECT_EQ("9", d.design().segsEntre);
    EXPECT_EQ("8", d.design().nom.size);
    EXPECT_EQ(v.nom.style, d.design().nom.style);
}

TEST_F(SetupDialog, GuardarPreviewsFiveRowsOnTheKioskElementsBeforeItsChecks) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
    TfConecta& d = openSignedIn("x");
    KioskScreen& s = screen();
    const QFont totalBefore = s.vTotal->font();
    const QFont offerBefore = s.vOferta->font();
    DesignValues v = d.design();
    v.nom = {"DejaVu Serif", "40", 0x000000FF, {.bold = true}};
    v.pre = {"DejaVu Sans", "90 pt", 0x00FF0000, {.italic = true}};
    v.uni = {"DejaVu Sans Mono", "30", 0x0000FF00, {.underline = true}};
    v.tot = {"DejaVu Sans", "18", 0x00000000, {}};
    v.nor = {"DejaVu Serif", "26", 0x00808080, {.strikeOut = true}};
    v.oferta = {"DejaVu Sans Mono", "50", 0x00FF00FF, {.bold = true}};
    d.setDesign(v);
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Debe seleccionar una lista de precios"}, boxTexts());
    EXPECT_EQ(d.vPrecio, QApplication::focusWidget() ? d.focusWidget() : d.vPrecio);

    const struct {
        ShadowLabel* label;
        FontRow row;
        QColor colour;
        int size;
    } previewed[] = {{s.vArt, v.nom, Qt::red, 40},
                     {s.vPrecio, v.pre, Qt::blue, 90},
                     {s.vUnidad, v.uni, Qt::green, 30},
                     {s.vAcumulados, v.tot, Qt::black, 18},
                     {s.vDescuento, v.nor, QColor(128, 128, 128), 26}};
    for (const auto& p : previewed) {
        SCOPED_TRACE(p.row.face.toStdString());
        const QFont f = p.label->font();
        EXPECT_EQ(p.row.face, f.family());
        EXPECT_EQ(p.size, f.pointSize());
        EXPECT_EQ(p.colour, p.label->textColor());
        EXPECT_EQ(p.row.style.bold, f.bold());
        EXPECT_EQ(p.row.style.italic, f.italic());
        EXPECT_EQ(p.row.style.underline, f.underline());
        EXPECT_EQ(p.row.style.strikeOut, f.strikeOut());
    }
    EXPECT_EQ(totalBefore, s.vTotal->font());
    EXPECT_EQ(offerBefore, s.vOferta->font());

    d.vPrecio->setValue("1");
    boxes.clear();
    d.PageControl->setCurrentWidget(d.tabDiseno);
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Debe seleccionar un cliente"}, boxTexts());
    EXPECT_EQ(d.tabConfiguracion, d.PageControl->currentWidget());
    EXPECT_TRUE(d.isVisible());
}

// The dialog browses on connections of its own: how it is left says nothing of
// the kiosk's, and whether the program ends is the settings editor's to decide.
TEST_F(SetupDialog, LeavingTheDialogSetsTheKioskGoingAndNeverEndsTheProgramItself) {
    struct Case {
        const char* what;
        bool signedIn;
        std::function<void(TfConecta&)> leave;
    };
    const Case cases[] = {
        {"Cancelar, signed in", true,
         [](TfConecta& d) { QTest::mouseClick(d.bCancel, Qt::LeftButton); }},
        {"Cancelar, signed out", false,
         [](TfConecta& d) { QTest::mouseClick(d.bCancel, Qt::LeftButton); }},
        {"Esc, signed in", true, [](TfConecta& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Esc, signed out", false,
         [](TfConecta& d) { QTest::keyClick(d.vUsuario, Qt::Key_Escape); }},
        {"close box, signed in", true, [](TfConecta& d) { d.close(); }},
        {"close box, signed out", false, [](TfConecta& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
        window->tImagen().setEnabled(false);
        window->state().VerificaForeground = false;
        fake.calls.clear();
        TfConecta& d = open();
        if (c.signedIn)
            signIn(d, "x");
        ASSERT_EQ(c.signedIn, company().connected());
        c.leave(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(QDialog::Rejected, d.result());
        EXPECT_TRUE(window->tImagen().isEnabled());
        EXPECT_TRUE(window->state().VerificaForeground);
        EXPECT_FALSE(fake.calls.contains("terminate"));
    }
}

TEST_F(SetupDialog, ShownModallyItOpensByItselfAndOnlyGuardarSaves) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n");
    dialog = std::make_unique<TfConecta>(*window, services());
    QTimer::singleShot(0, [this] {
        // The opening has run once the dialog's loop turns.
        QTimer::singleShot(0, [this] {
            signIn(*dialog, "x");
            QTest::mouseClick(dialog->bSave, Qt::LeftButton);
        });
    });
    EXPECT_TRUE(dialog->showModal());
    EXPECT_EQ("TIENDA", EmpresaActual);

    dialog = std::make_unique<TfConecta>(*window, services());
    QTimer::singleShot(0, [this] { QTimer::singleShot(0, [this] { dialog->close(); }); });
    EXPECT_FALSE(dialog->showModal());
}

TEST_F(SetupDialog, PickersFillTheirBoxOnlyWhenConfirmed) {
    TfConecta& d = open();
    d.designPage->vImg->setText("/antes");
    d.designPage->vFondo->setText("/antes.png");
    pick.reset();
    QTest::mouseClick(d.designPage->vImgButton, Qt::LeftButton);
    QTest::mouseClick(d.designPage->vFondoButton, Qt::LeftButton);
    EXPECT_EQ("/antes", d.designPage->vImg->text());
    EXPECT_EQ("/antes.png", d.designPage->vFondo->text());
    pick = QString::fromUtf8("/fotos/Año");
    QTest::mouseClick(d.designPage->vImgButton, Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8("/fotos/Año"), d.designPage->vImg->text());
    pick = "/fondos/azul.jpg";
    QTest::mouseClick(d.designPage->vFondoButton, Qt::LeftButton);
    EXPECT_EQ("/fondos/azul.jpg", d.designPage->vFondo->text());
    EXPECT_EQ((QStringList{QString::fromUtf8("folder:Seleccione una carpeta con imágenes:/antes"),
                           "file:/antes.png",
                           QString::fromUtf8("folder:Seleccione una carpeta con imágenes:/antes"),
                           "file:/antes.png"}),
              asked);

    // The colour button starts its picker on its colour and keeps it when cancelled.
    asked.clear();
    d.designPage->vPrecioFont.colour->setColour(Color(0x000000FF));
    QTest::mouseClick(d.designPage->vPrecioFont.colour, Qt::LeftButton);
    EXPECT_EQ(Color(0x000000FF), d.designPage->vPrecioFont.colour->colour());
    colourPick = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(d.designPage->vPrecioFont.colour, Qt::LeftButton);
    EXPECT_EQ(Color(0x00563412), d.design().pre.colour);
    EXPECT_EQ((QStringList{"colour:#ff0000", "colour:#ff0000"}), asked);
}

TEST_F(SetupDialog, TheLogoShowsTheHandOverTheDialogAndOpensTheMakersAddress) {
    TfConecta& d = open();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(d.Image1, &enter);
    EXPECT_EQ(Qt::PointingHandCursor, d.cursor().shape());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.Image1, &leave);
    EXPECT_EQ(Qt::ArrowCursor, d.cursor().shape());
    QTest::mouseClick(d.Image1, Qt::LeftButton);
    EXPECT_EQ(QStringList{"open:" + MakerWebLink}, asked);
}

TEST_F(SetupDialog, TheReportButtonWritesTheManagersPageAndOpensIt) {
    const QDate today = localNow().date();
    QFile day(
        QDir(folder.path()).filePath(journalFileName(today.year(), today.month(), today.day())));
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write("\xEF\xBB\xBF" + journalHeader() + today.toString(Qt::ISODate).toLatin1() +
              ",10:00:00,7509999,no encontrado,,,,no\r\n");
    day.close();
    TfConecta& d = open();
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    const QString page = QDir(folder.path()).filePath("reporte-consultas.html");
    // The last 30 days are proposed.
    EXPECT_EQ((QStringList{"period:" + today.addDays(-29).toString(Qt::ISODate) + ":" +
                               today.toString(Qt::ISODate),
                           "open:" + QUrl::fromLocalFile(page).toString()}),
              asked);
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        written.readAll().contains("<td class=\"code\">7509999</td><td class=\"n\">1</td>"));

    // A folder where nothing can be written: the operator is told, nothing opens.
    asked.clear();
    journalFolder = folder.filePath("no-existe");
    dialog.reset();
    TfConecta& again = open();
    QTest::mouseClick(again.bReporte, Qt::LeftButton);
    EXPECT_FALSE(asked.join(' ').contains("open:"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_TRUE(boxes.boxes().back().text.startsWith("No se pudo escribir"));
}

// The operator picks the report's days; cancelling writes nothing.
TEST_F(SetupDialog, TheReportCoversTheDaysTheOperatorPicks) {
    const QDate today = localNow().date();
    const QDate picked = today.addDays(-40);
    QFile day(
        QDir(folder.path()).filePath(journalFileName(picked.year(), picked.month(), picked.day())));
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write("\xEF\xBB\xBF" + journalHeader() + picked.toString(Qt::ISODate).toLatin1() +
              ",10:00:00,7508888,no encontrado,,,,no\r\n");
    day.close();
    const QString page = QDir(folder.path()).filePath("reporte-consultas.html");
    periodPick = std::pair{picked, picked.addDays(1)};
    TfConecta& d = open();
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray html = written.readAll();
    EXPECT_TRUE(html.contains("<td class=\"code\">7508888</td>"));
    EXPECT_TRUE(html.contains("Del " + picked.toString("dd/MM/yyyy").toLatin1() + " al " +
                              picked.addDays(1).toString("dd/MM/yyyy").toLatin1()));
    written.close();

    QFile::remove(page);
    asked.clear();
    periodCancelled = true;
    QTest::mouseClick(d.bReporte, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("period:"));
    EXPECT_FALSE(QFile::exists(page));
}

// The real period dialog: the last 30 days proposed, the first day never past
// the last, no day after today.
TEST_F(SetupDialog, ThePeriodDialogKeepsItsDaysInOrder) {
    const QDate today(2026, 12, 14);
    ReportPeriodDialog p(nullptr, today.addDays(-29), today, today);
    EXPECT_EQ(p.from(), QDate(2026, 11, 15));
    EXPECT_EQ(p.to(), today);
    EXPECT_EQ(p.hasta->maximumDate(), today);
    p.desde->setDate(QDate(2026, 12, 10));
    p.hasta->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(p.from(), QDate(2026, 12, 1));
    EXPECT_EQ(p.to(), QDate(2026, 12, 1));
    p.hasta->setDate(QDate(2027, 1, 5));
    EXPECT_EQ(p.to(), today);
    QTimer::singleShot(0, &p, [&p] { QTest::mouseClick(p.aceptar, Qt::LeftButton); });
    EXPECT_EQ(p.exec(), QDialog::Accepted);
}

TEST_F(SetupDialog, AFailedDiscoveryIsToldAndTheOpeningGoesOn) {
    found.message =
        QString::fromUtf8("No fue posible cargar la configuración XML\rNo existe el archivo");
    found.userName = QStringLiteral("CAJERO");
    found.lastConnection = QStringLiteral("Segunda");
    found.connections.push_back({"Segunda", TConn{base}});
    TfConecta& d = open();
    ASSERT_GE(boxes.boxes().size(), 1);
    EXPECT_EQ(found.message, boxes.boxes()[0].text);
    EXPECT_EQ("Aviso del sistema", boxes.boxes()[0].title);
    EXPECT_EQ(0x1040u, boxes.boxes()[0].flags);
    // No settings file: Microsip's user name is replaced by the stored (empty) one,
    // and the stored connection "Local" wins over Microsip's last one.
    EXPECT_EQ(2, d.vConexiones->count());
    EXPECT_EQ("Local", d.vConexiones->currentText());
    EXPECT_EQ(QString(), d.vUsuario->text());
    EXPECT_EQ(d.vUsuario, d.focusWidget());
}

// A PC without Microsip lists no connection: the operator types one, which is
// composed and saved as a listed one would be; a wrong one is told and
// changes nothing.
TEST_F(SetupDialog, AConnectionTypedWhereMicrosipListsNoneConnectsAndIsSaved) {
    found.connections.clear();
    settings("SYSDBA", "x");
    TfConecta& d = open();
    EXPECT_EQ(0, d.vConexiones->count());
    d.vPass->setText("x");
    EXPECT_FALSE(d.bConecta->isEnabled());
    // The data folder as an operator types it, without its closing separator.
    QString folder = base;
    folder.chop(1);
    d.vConexiones->setFocus();
    typeInto(d.vConexiones, folder);
    ASSERT_EQ(folder, d.vConexiones->currentText());
    ASSERT_TRUE(d.bConecta->isEnabled());
    QTest::mouseClick(d.bConecta, Qt::LeftButton);
    EXPECT_EQ((QStringList{"ABARROTES", "TIENDA", "VACIA"}), companies());
    ASSERT_TRUE(company().connected());
    EXPECT_EQ(base + "ABARROTES.fdb", company().databaseName());
    EXPECT_EQ(base + "System/Metadatos.fdb", d.connections().fbMetadatos.databaseName());

    const char* const wrong[] = {"servidor",
                                 ":C:\\Datos",
                                 "servidor/puerto:C:\\Datos",
                                 "servidor/70000:C:\\Datos",
                                 "servidor:",
                                 "otro servidor:/datos",
                                 "  "};
    for (const char* typed : wrong) {
        SCOPED_TRACE(std::string("[") + typed + "]");
        boxes.clear();
        d.vConexiones->setEditText(QString::fromUtf8(typed));
        if (d.bConecta->isEnabled())
            QTest::mouseClick(d.bConecta, Qt::LeftButton);
        else
            QTest::keyClick(d.vConexiones->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_TRUE(boxes.boxes()[0].text.contains("servidor/3050:C:\\Microsip datos"))
            << boxes.boxes()[0].text.toStdString();
        // The companies listed on the last good connection stay.
        EXPECT_EQ(3, d.vEmpresas->count());
    }
    dialog.reset();

    // Saved, the typed connection comes back as typed at the next edit, where
    // the operator signs in through it; the file holds it as a listed one.
    boxes.clear();
    settings("SYSDBA", "x", "Conexion=" + folder + "\r\nEmpresa=TIENDA\r\n");
    ASSERT_TRUE(edit([&](TfConecta& again) {
        EXPECT_EQ(folder, again.vConexiones->currentText());
        again.vPrecio->setValue("1");
        again.vCliente->setValue("1");
        QTest::mouseClick(again.bSave, Qt::LeftButton);
    }));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    ASSERT_TRUE(fake.calls.contains("restart"));
    EXPECT_EQ(folder, readSettingValue(sectionLumbrazetal, "Conexion").value_or(QString()));
    EXPECT_EQ(base + "TIENDA.fdb", readSettingValue(sectionLumbrazetal, "DB").value_or(QString()));
    EXPECT_EQ(base + "System/Metadatos.fdb",
              readSettingValue(sectionLumbrazetal, "DBM").value_or(QString()));
}

} // namespace
} // namespace lz::test
