#include "tests/setup/SetupDialogFixture.h"

namespace lz::test {
namespace {

// The sign-in and connection page: user, connection, password, «Conectar», the
// companies and the lists.
class SignInPage : public SetupDialog {};

TEST_F(SignInPage, OpensSignedOutThenSignsInOnTheTypedPasswordAndTheStoredChoices) {
    settings("SYSDBA", "masterkey",
             "Conexion=local\r\nEmpresa=tienda\r\nPrecioID=2\r\nClienteID=3\r\n");
    // Which database each price list came from, in the order they were read.
    dialog = std::make_unique<TfConecta>(*window, services());
    QStringList readFrom;
    QObject::connect(&dialog->configurationPage->mPrecios, &QAbstractItemModel::rowsInserted, [&] {
        const QString db = company().databaseName();
        if (readFrom.isEmpty() || readFrom.last() != db)
            readFrom << db;
    });
    dialog->show();
    dialog->FormShow();
    TfConecta& d = *dialog;

    // The stored user name, an empty password, and nothing else to use.
    EXPECT_EQ("SYSDBA", d.configurationPage->vUsuario->text());
    EXPECT_EQ(QString(), d.configurationPage->vPass->text());
    EXPECT_EQ(d.configurationPage->vPass, d.focusWidget());
    EXPECT_TRUE(d.locked());
    EXPECT_FALSE(company().connected());
    EXPECT_FALSE(d.configurationPage->connections().fbMetadatos.connected());
    EXPECT_EQ(0, d.configurationPage->vEmpresas->count());
    EXPECT_FALSE(d.configurationPage->bConecta->isEnabled());
    // Every page but the sign-in's: «Diseño», «Básculas», «Fotos», «Búsqueda», «Voz».
    for (int tab = 1; tab < d.PageControl->count(); ++tab)
        EXPECT_FALSE(d.PageControl->isTabEnabled(tab)) << d.PageControl->tabText(tab).toStdString();
    EXPECT_FALSE(d.bReporte->isEnabled());
    EXPECT_FALSE(d.bSave->isEnabled());

    signIn(d, "masterkey");
    EXPECT_FALSE(d.locked());
    for (int tab = 1; tab < d.PageControl->count(); ++tab)
        EXPECT_TRUE(d.PageControl->isTabEnabled(tab)) << d.PageControl->tabText(tab).toStdString();
    EXPECT_TRUE(d.bReporte->isEnabled());
    EXPECT_TRUE(d.bSave->isEnabled());
    EXPECT_EQ((QStringList{base + "ABARROTES.fdb", base + "TIENDA.fdb"}), readFrom);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ((QStringList{"ABARROTES", "TIENDA", "VACIA"}), companies());
    EXPECT_TRUE(d.configurationPage->vEmpresas->isEnabled());
    EXPECT_EQ("TIENDA", d.configurationPage->vEmpresas->currentText());
    EXPECT_EQ("TIENDA", EmpresaActual);
    EXPECT_TRUE(company().connected());
    EXPECT_FALSE(d.configurationPage->connections().fbConfig.connected());
    EXPECT_TRUE(d.configurationPage->connections().fbMetadatos.connected());
    EXPECT_TRUE(d.configurationPage->bConecta->isEnabled());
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
    EXPECT_EQ(QString::fromUtf8("Ñandú Abarrotes"), d.configurationPage->vCliente->currentText());
    // Every attach signs in with the Microsip role.
    EXPECT_EQ((QStringList{"lc_ctype=None", "user_name=SYSDBA", "password=masterkey",
                           "sql_role_name=USUARIO_MICROSIP"}),
              company().params());
}

// "conf" can be scanned by anyone: on a kiosk that has settings the dialog
// offers the sign-in alone, the stored password goes nowhere, and a sign-in
// left alone gives the kiosk back to the customers.
TEST_F(SignInPage, OnAKioskSetUpEverythingWaitsForTheOperatorsSignIn) {
    settings("SYSDBA", "secreto", "Conexion=Local\r\n");
    window->state().Ran = true;
    TfConecta& d = open();
    ASSERT_TRUE(d.locked());
    QTest::mouseClick(d.Image1, Qt::LeftButton);
    d.bReporteClick();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(QDir(journalFolder).filePath("reporte-consultas.html")));
    // The scanner's Enter on an empty password connects nowhere.
    d.configurationPage->bConectaClick();
    EXPECT_FALSE(d.configurationPage->connections().fbConfig.connected());
    EXPECT_EQ(0, d.configurationPage->vEmpresas->count());

    ConfigurationPage& p = *d.configurationPage;
    for (QWidget* w :
         std::initializer_list<QWidget*>{p.vConexiones, p.vEmpresas, p.vPrecio, p.vCliente})
        EXPECT_FALSE(w->isEnabled());

    // Whatever the connection box shows, the sign-in is checked on the
    // kiosk's own: these embedded databases check no password, so the stored
    // one decides, and a wrong one signs nothing in.
    QString typed = base;
    typed.chop(1);
    p.vConexiones->setEditText(typed);
    signIn(d, "otra");
    EXPECT_FALSE(d.signedIn());
    EXPECT_TRUE(d.locked());
    EXPECT_FALSE(d.PageControl->isTabEnabled(1));
    EXPECT_TRUE(told(QString::fromUtf8("El nombre de usuario o la contraseña no son válidos")))
        << boxTexts().join('|').toStdString();
    EXPECT_FALSE(p.connections().fbMetadatos.connected());

    // The stored one signs in; a connection typed then gets only what the operator types.
    signIn(d, "secreto");
    ASSERT_TRUE(d.signedIn());
    EXPECT_FALSE(d.locked());
    EXPECT_TRUE(p.vConexiones->isEnabled());
    EXPECT_TRUE(p.vEmpresas->isEnabled());
    p.vConexiones->setEditText(typed);
    signIn(d, "otra");
    ASSERT_TRUE(d.signedIn());
    for (const db::Connection* c :
         {&p.connections().fbConfig, &p.connections().fbMetadatos, &company()}) {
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

TEST_F(SignInPage, ListsAreOrderedByNameCutToFiftyAndStartEmpty) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\n");
    TfConecta& d = openSignedIn("x");
    EXPECT_EQ((QStringList{LongList.left(50), "Mayoreo", "Precio de lista"}),
              names(d.configurationPage->mPrecios));
    // In Spanish order: Ñ between N and O.
    EXPECT_EQ((QStringList{QString::fromUtf8("Ñandú Abarrotes"), LongCustomer.left(50),
                           QString::fromUtf8("Público en general")}),
              names(d.configurationPage->mClientes));
    // Absent PrecioID and ClienteID leave both boxes empty.
    EXPECT_EQ("-1", d.configurationPage->vPrecio->value());
    EXPECT_EQ("-1", d.configurationPage->vCliente->value());
    EXPECT_EQ(QString(), d.configurationPage->vPrecio->currentText());

    d.configurationPage->vPrecio->setCurrentIndex(0);
    d.configurationPage->vCliente->setCurrentIndex(0);
    EXPECT_EQ("3", d.configurationPage->vPrecio->value());
    // Saved as the company names it, so that the next start finds it by that name.
    EXPECT_EQ(LongList, d.connectionChoice().precio);
    EXPECT_EQ("3", d.configurationPage->vCliente->value());
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d.result());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SignInPage, TheOpeningStopsShortWhereTheStoredChoicesFindNothing) {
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
        // Settings that name no server: the stored sign-in is all there is.
        {"no connection discovered", {}, "SYSDBA", "x", "", true, {}, {}, 0},
        // The kiosk's own server signs in, listed by Microsip or not.
        {"a stored connection that matches no entry",
         local,
         "SYSDBA",
         "x",
         "Conexion=Servidor\r\n",
         true,
         {"ABARROTES", "TIENDA", "VACIA"},
         "ABARROTES.fdb",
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
        d.configurationPage->vPass->setText(c.password);
        EXPECT_EQ(c.conecta, d.configurationPage->bConecta->isEnabled());
        if (d.configurationPage->bConecta->isEnabled())
            QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
        EXPECT_EQ(c.companies, companies());
        EXPECT_EQ(!c.companies.isEmpty(), d.configurationPage->vEmpresas->isEnabled());
        EXPECT_EQ(!c.attached.isEmpty(), company().connected());
        if (!c.attached.isEmpty()) {
            EXPECT_EQ(base + c.attached, company().databaseName());
        }
        EXPECT_EQ(c.prices, d.configurationPage->mPrecios.rowCount());
        EXPECT_EQ("-1", d.configurationPage->vPrecio->value());
        if (c.told.isEmpty()) {
            EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
        } else {
            ASSERT_EQ(1, boxes.boxes().size());
            EXPECT_TRUE(boxTexts()[0].contains(c.told)) << boxTexts()[0].toStdString();
            EXPECT_FALSE(d.connecting());
        }

        // Reading the companies or not, the configuration database is let go.
        EXPECT_FALSE(d.configurationPage->connections().fbConfig.connected());

        // Signed out, nothing can be saved.
        if (d.locked()) {
            EXPECT_FALSE(d.bSave->isEnabled());
            continue;
        }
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

TEST_F(SignInPage, LeavingWithoutASaveLeavesTheKioskPricingOnTheStoredCompany) {
    const QString stored = "Conexion=Local\r\nEmpresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n";
    settings("SYSDBA", "x", stored);
    startOnCompany(base + "TIENDA.fdb", Access{}.params());
    const auto choose = [](TfConecta& d) {
        pickCompany(d, "ABARROTES");
        d.configurationPage->vPrecio->setValue("1");
        d.configurationPage->vCliente->setValue("1");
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
            EXPECT_TRUE(d.configurationPage->companyDatabase().fbDatabase.connected());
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

TEST_F(SignInPage, APriceListNamedBeyondFiftyIsFoundAgainAtTheNextStart) {
    settings("SYSDBA", "x", "Conexion=Local\r\nEmpresa=TIENDA\r\n");
    ASSERT_TRUE(edit([](TfConecta& d) {
        d.configurationPage->vPrecio->setValue("3");
        d.configurationPage->vCliente->setValue("1");
        EXPECT_EQ(LongList.left(50), d.configurationPage->vPrecio->currentText());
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

TEST_F(SignInPage, TheConnectButtonNeedsAUserAPasswordAndAConnection) {
    struct Case {
        QString user, password;
        int entry;
        bool enabled;
        bool locked = false; // on a kiosk that has settings
    };
    const Case cases[] = {
        {"SYSDBA", "x", 0, true},
        {" SYSDBA ", " ", 0, true},
        {"   ", "x", 0, false},
        {"\r\n", "x", 0, false},
        {"SYSDBA", "", 0, false},
        {"SYSDBA", "x", -1, false},
        // The kiosk's own connection signs in, whatever the box shows.
        {"SYSDBA", "x", -1, true, true},
        {"SYSDBA", "", -1, false, true},
    };
    for (const Case& c : cases) {
        if (c.locked)
            settings("", "");
        TfConecta& d = open();
        ASSERT_EQ(c.locked, d.locked());
        d.configurationPage->vConexiones->setCurrentIndex(c.entry);
        d.configurationPage->vUsuario->setText(c.user);
        d.configurationPage->vPass->setText(c.password);
        EXPECT_EQ(c.enabled, d.configurationPage->bConecta->isEnabled())
            << "[" << c.user.toStdString() << "] [" << c.password.toStdString() << "] " << c.entry
            << (c.locked ? " locked" : "");
    }
}

TEST_F(SignInPage, AnyChangeToTheSignInDetachesTheCompany) {
    settings("SYSDBA", "x", "Empresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n");
    found.connections.push_back({"Otra", TConn{base}});
    TfConecta& d = open();
    const std::function<void()> changes[] = {
        [&] { typeInto(d.configurationPage->vPass, "y"); },
        [&] { typeInto(d.configurationPage->vUsuario, "z"); },
        // The operator's pick of a connection, even the same one.
        [&] { emit d.configurationPage->vConexiones->activated(1); },
    };
    for (const auto& change : changes) {
        d.configurationPage->vUsuario->setText("SYSDBA");
        d.configurationPage->vPass->setText("x");
        QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
        d.configurationPage->vPrecio->setValue("1");
        d.configurationPage->vCliente->setValue("1");
        ASSERT_TRUE(company().connected());
        change();
        EXPECT_FALSE(company().connected());
        // A company picked now is not attached on the sign-in before the change.
        emit d.configurationPage->vEmpresas->activated(0);
        EXPECT_FALSE(company().connected());
        d.configurationPage->vPrecio->setValue("1");
        d.configurationPage->vCliente->setValue("1");
        boxes.clear();
        QTest::mouseClick(d.bSave, Qt::LeftButton);
        EXPECT_EQ(QStringList{"Debe conectarse a una base de datos."}, boxTexts());
        EXPECT_EQ(0, d.result());
    }
    // Once "&Conectar" has signed in with the changed texts, those are saved.
    d.configurationPage->vPass->setText("nueva");
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    d.configurationPage->vPrecio->setValue("1");
    d.configurationPage->vCliente->setValue("1");
    boxes.clear();
    QTest::mouseClick(d.bSave, Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d.result());
    EXPECT_EQ("nueva", d.connectionChoice().passw);
    // An entry selected from code is no change of the operator's.
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    d.configurationPage->vConexiones->setCurrentIndex(0);
    EXPECT_TRUE(company().connected());
}

TEST_F(SignInPage, SignInTextsKeepSpanishLettersQuotesAndThirtyOneCharacters) {
    // A first run: whatever is typed is tried.
    TfConecta& d = open();
    const QString user = QString::fromUtf8(" Peña \"O'Neil\" del Río  Ñuñoa xyz"); // 35 characters
    const QString password = QString::fromUtf8("contraseña'\"ñ  con blancos y más de 31");
    typeInto(d.configurationPage->vUsuario, user);
    typeInto(d.configurationPage->vPass, password);
    EXPECT_EQ(user.left(31), d.configurationPage->vUsuario->text());
    EXPECT_EQ(password.left(31), d.configurationPage->vPass->text());
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    // As typed for the companies, without blanks for the metadata.
    ConnectionManager& c = d.configurationPage->connections();
    EXPECT_TRUE(c.fbConfig.params().contains("user_name=" + user.left(31)));
    EXPECT_TRUE(c.fbConfig.params().contains("password=" + password.left(31)));
    QString userid = user.left(31);
    userid.remove(' ');
    EXPECT_TRUE(c.fbMetadatos.params().contains("user_name=" + userid));
    EXPECT_EQ(user.left(31), d.connectionChoice().usuario);
    EXPECT_EQ(password.left(31), d.connectionChoice().passw);

    // Microsip's own user with a password of quotes and blanks lists the companies.
    const QString quoted = QStringLiteral("o'Neil \"x\" y");
    d.configurationPage->vUsuario->setText("SYSDBA");
    d.configurationPage->vPass->setText(quoted);
    boxes.clear();
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(3, d.configurationPage->vEmpresas->count());
    EXPECT_TRUE(company().params().contains("password=" + quoted));
}

TEST_F(SignInPage, EnterMovesThroughTheSignInAndShowsItsTab) {
    TfConecta& d = open();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const struct {
        QWidget* from;
        QWidget* to;
    } steps[] = {{d.configurationPage->vUsuario, d.configurationPage->vConexiones},
                 {d.configurationPage->vConexiones, d.configurationPage->vPass},
                 {d.configurationPage->vPass, d.configurationPage->bConecta}};
    typeInto(d.configurationPage->vUsuario, "SYSDBA");
    typeInto(d.configurationPage->vPass, "x");
    for (const auto& s : steps) {
        d.PageControl->setCurrentWidget(d.tabDiseno);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(s.from, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(s.to, QApplication::focusWidget());
        EXPECT_EQ(d.tabConfiguracion, d.PageControl->currentWidget());
    }
    EXPECT_EQ("SYSDBA", d.configurationPage->vUsuario->text());
    EXPECT_EQ("x", d.configurationPage->vPass->text());
    // Enter on the focused button connects.
    QTest::keyClick(d.configurationPage->bConecta, Qt::Key_Return);
    EXPECT_EQ(3, d.configurationPage->vEmpresas->count());
}

TEST_F(SignInPage, AFailedDiscoveryIsToldAndTheOpeningGoesOn) {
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
    EXPECT_EQ(2, d.configurationPage->vConexiones->count());
    EXPECT_EQ("Local", d.configurationPage->vConexiones->currentText());
    EXPECT_EQ(QString(), d.configurationPage->vUsuario->text());
    EXPECT_EQ(d.configurationPage->vUsuario, d.focusWidget());
}

// A PC without Microsip lists no connection: the operator types one, which is
// composed and saved as a listed one would be; a wrong one is told and
// changes nothing.
TEST_F(SignInPage, AConnectionTypedWhereMicrosipListsNoneConnectsAndIsSaved) {
    found.connections.clear();
    TfConecta& d = open();
    EXPECT_EQ(0, d.configurationPage->vConexiones->count());
    d.configurationPage->vUsuario->setText("SYSDBA");
    d.configurationPage->vPass->setText("x");
    EXPECT_FALSE(d.configurationPage->bConecta->isEnabled());
    // The data folder as an operator types it, without its closing separator.
    QString folder = base;
    folder.chop(1);
    d.configurationPage->vConexiones->setFocus();
    typeInto(d.configurationPage->vConexiones, folder);
    ASSERT_EQ(folder, d.configurationPage->vConexiones->currentText());
    ASSERT_TRUE(d.configurationPage->bConecta->isEnabled());
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    EXPECT_EQ((QStringList{"ABARROTES", "TIENDA", "VACIA"}), companies());
    ASSERT_TRUE(company().connected());
    EXPECT_EQ(base + "ABARROTES.fdb", company().databaseName());
    EXPECT_EQ(base + "System/Metadatos.fdb",
              d.configurationPage->connections().fbMetadatos.databaseName());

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
        d.configurationPage->vConexiones->setEditText(QString::fromUtf8(typed));
        if (d.configurationPage->bConecta->isEnabled())
            QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
        else
            QTest::keyClick(d.configurationPage->vConexiones->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_TRUE(boxes.boxes()[0].text.contains("servidor/3050:C:\\Microsip datos"))
            << boxes.boxes()[0].text.toStdString();
        // The companies listed on the last good connection stay.
        EXPECT_EQ(3, d.configurationPage->vEmpresas->count());
    }
    dialog.reset();

    // Saved, the typed connection comes back as typed at the next edit, where
    // the operator signs in through it; the file holds it as a listed one.
    boxes.clear();
    settings("SYSDBA", "x",
             "Conexion=" + folder + "\r\nEmpresa=TIENDA\r\nDB=" + base + "TIENDA.fdb\r\n");
    ASSERT_TRUE(edit([&](TfConecta& again) {
        EXPECT_EQ(folder, again.configurationPage->vConexiones->currentText());
        again.configurationPage->vPrecio->setValue("1");
        again.configurationPage->vCliente->setValue("1");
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
